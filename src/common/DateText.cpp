// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/DateText.h"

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

DayRange dayRange(QDate first, QDate last)
{
    return DayRange{midnightText(first), midnightText(last.isValid() ? last.addDays(1) : last)};
}

} // namespace DateText
