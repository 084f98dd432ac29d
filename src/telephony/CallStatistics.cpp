// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/CallStatistics.h"

#include "common/DateText.h"
#include "data/SqlUtil.h"

#include <QMap>
#include <QSqlQuery>
#include <cmath>

namespace CallStatistics {

namespace {

const QString Range = QStringLiteral(" from call_info where start_time>=? and start_time<? ");

// The talking time of the grid's groups summed by one of their keys, in key order. The grid
// already holds every (day, type, status, line) group, so the pies need no statement of their own.
QList<Share> sharesBy(const QList<GridRow>& grid, int GridRow::*key)
{
    QMap<int, qint64> sums;
    for (const GridRow& row : grid)
        sums[row.*key] += row.call_dur;
    QList<Share> list;
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        list << Share{it.key(), it.value()};
    return list;
}

// `value` written out in full, without an exponent and without trailing zeros.
QString plainNumber(double value)
{
    QString text = QString::number(value, 'g', 15);
    if (text.contains(u'e')) {
        text = QString::number(value, 'f', 15);
        while (text.contains(u'.') && (text.endsWith(u'0') || text.endsWith(u'.')))
            text.chop(1);
    }
    return text;
}

} // namespace

std::optional<Result> collect(const QSqlDatabase& db, const QDate& start, const QDate& end, QString* error)
{
    const DateText::DayRange range = DateText::dayRange(start, end);
    const QVariantList bounds{range.from, range.to};
    Result result;
    // The average is worked out in floating point: 25 seconds over 2 calls is 12.5, not 12.
    QSqlQuery q = Sql::select(
        db,
        QStringLiteral(
            "select substr(start_time,1,10) as day, call_type, status, line_no, count(*) as call_times, "
            "sum(call_dur) as call_dur, sum(call_dur)*1.0/count(*) as avg_dur") +
            Range +
            QStringLiteral("group by substr(start_time,1,10), call_type, status, line_no "
                           "order by substr(start_time,1,10) desc, call_type, status, line_no"),
        bounds, error);
    if (!q.isActive())
        return std::nullopt;
    while (q.next()) {
        GridRow row;
        row.day = q.value(0).toString();
        row.call_type = q.value(1).toInt();
        row.status = q.value(2).toInt();
        row.line_no = q.value(3).toInt();
        row.call_times = q.value(4).toLongLong();
        row.call_dur = q.value(5).toLongLong();
        row.avg_dur = q.value(6).toDouble();
        result.grid << row;
    }
    result.byType = sharesBy(result.grid, &GridRow::call_type);
    result.byStatus = sharesBy(result.grid, &GridRow::status);
    result.byLine = sharesBy(result.grid, &GridRow::line_no);
    return result;
}

QString typeText(int callType)
{
    return callType == 0 ? QStringLiteral("来电") : QStringLiteral("呼出");
}

QString statusText(int callType, int status)
{
    // Every row the type column calls "呼出" is an outgoing row here, message rows included, so
    // the two columns never disagree.
    if (callType != 0)
        return QStringLiteral("呼出");
    return status != 0 ? QStringLiteral("已接") : QStringLiteral("未接");
}

QString statusSliceText(int status)
{
    switch (status) {
    case 0:
        return QStringLiteral("未接");
    case 1:
        return QStringLiteral("已接");
    case 2:
        return QStringLiteral("拒接");
    default:
        return QString::number(status);
    }
}

QString averageText(double value)
{
    // "##.##": at most two decimals, rounded; no zero that says nothing (not even before the
    // point, so 0.5 is ".5" and 0 is empty).
    QString text = QString::number(value, 'f', 2);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    if (text.startsWith(QStringLiteral("0.")))
        text.remove(0, 1);
    else if (text.startsWith(QStringLiteral("-0.")))
        text.remove(1, 1);
    if (text == QStringLiteral("0") || text == QStringLiteral("-0"))
        return QString();
    return text;
}

QString cutAverageText(double value)
{
    QString text = plainNumber(value);
    const qsizetype point = text.indexOf(u'.');
    if (point >= 0)
        text.truncate(point + 3);
    return text;
}

Footers footers(const QList<GridRow>& rows)
{
    qint64 times = 0, dur = 0;
    double averages = 0;
    for (const GridRow& r : rows) {
        times += r.call_times;
        dur += r.call_dur;
        averages += r.avg_dur;
    }
    Footers f;
    f.callTimes = QStringLiteral("总呼叫次数＝") + QString::number(times);
    f.callDur = QStringLiteral("总通话时长数＝") + QString::number(dur);
    f.average = QStringLiteral("平均呼叫时长＝") +
                (rows.isEmpty() ? QString() : cutAverageText(averages / rows.size()));
    return f;
}

} // namespace CallStatistics
