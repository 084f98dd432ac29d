// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/DateText.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <algorithm>

namespace DateText {

namespace {

// Midnight written directly from the date: going through QDateTime would move the bound when
// a daylight-saving change skips midnight.
QString midnightText(QDate day)
{
    if (!day.isValid())
        return QString();
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

} // namespace

QString toDbText(const QDateTime& moment)
{
    if (!moment.isValid())
        return QString();
    return moment.toLocalTime().toString(QLatin1String(DbFormat));
}

QDateTime fromDbText(const QString& text)
{
    // QDateTime::fromString accepts a one-digit field where two are expected; the stored form is
    // fixed-width, so check the width first.
    if (text.size() != 19)
        return QDateTime();
    return QDateTime::fromString(text, QLatin1String(DbFormat));
}

QDateTime fromAnyText(const QString& text)
{
    const QString t = text.trimmed();
    const QDateTime stored = fromDbText(t);
    if (stored.isValid())
        return stored;
    // Julian day numbers count from noon; SQLite reads the number as the text it stands for.
    bool number = false;
    const double julian = t.toDouble(&number);
    if (number && julian >= 0 && julian < 5373484.5) {
        const qint64 ms = qRound64((julian - 2440587.5) * 86400000.0);
        const QDateTime utc = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
        return QDateTime(utc.date(), utc.time());
    }
    static const QRegularExpression form(QStringLiteral(
        R"(^(?:(\d{4})-(\d{2})-(\d{2}))?(?:(?:^|[ T])(\d{1,2}):(\d{2})(?::(\d{2})(?:\.(\d+))?)?)?\s*(Z|z|[+-]\d{2}:\d{2})?$)"));
    const QRegularExpressionMatch m = form.match(t);
    if (t.isEmpty() || !m.hasMatch() || (m.captured(1).isEmpty() && m.captured(4).isEmpty()))
        return QDateTime();
    const QDate date = m.captured(1).isEmpty()
                           ? QDate(2000, 1, 1)
                           : QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const int ms =
        m.captured(7).isEmpty() ? 0 : qRound((QStringLiteral("0.") + m.captured(7)).toDouble() * 1000);
    const QTime time = m.captured(4).isEmpty() ? QTime(0, 0)
                                               : QTime(m.captured(4).toInt(), m.captured(5).toInt(),
                                                       m.captured(6).toInt(), std::min(ms, 999));
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    const QString zone = m.captured(8);
    if (zone.isEmpty())
        return QDateTime(date, time);
    const int offset =
        zone.compare(QLatin1String("Z"), Qt::CaseInsensitive) == 0
            ? 0
            : (zone.mid(1, 2).toInt() * 3600 + zone.mid(4, 2).toInt() * 60) * (zone.at(0) == u'-' ? -1 : 1);
    return QDateTime(date, time, QTimeZone(offset)).toLocalTime();
}

DayRange dayRange(QDate first, QDate last)
{
    return DayRange{midnightText(first), midnightText(last.isValid() ? last.addDays(1) : last)};
}

} // namespace DateText
