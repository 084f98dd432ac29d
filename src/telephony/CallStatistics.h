// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// Call volumes of a range of days: by day, call type, status and line, and the talking time by
// call type, by status and by line. Every statement reads the days `start` to `end` (both
// included) as the half-open range from `start` 00:00 to the day after `end` 00:00.
namespace CallStatistics {

struct GridRow
{
    QString day; // "yyyy-MM-dd"
    int call_type = 0;
    int status = 0;
    int line_no = 0;
    qint64 call_times = 0;
    qint64 call_dur = 0;
    double avg_dur = 0; // call_dur / call_times, not rounded
};

// One slice of a pie: the group's code and its talking time.
struct Share
{
    int code = 0;
    qint64 call_dur = 0;
};

struct Result
{
    QList<GridRow> grid; // newest day first
    QList<Share> byType;
    QList<Share> byStatus;
    QList<Share> byLine;
};

// The grid's statement, and the three shares summed from its groups (the same sums the three
// grouped statements over the range give, without reading the range three times more); empty
// with the engine's text on failure.
std::optional<Result> collect(const QSqlDatabase& db, const QDate& start, const QDate& end, QString* error = nullptr);

// Texts of the grid and its footers.
QString typeText(int callType);                // 0 "来电", otherwise "呼出"
QString statusText(int callType, int status);  // "呼出" where typeText is, else "已接" / "未接"
QString statusSliceText(int status);           // the status pie's labels: "未接" 0, "已接" 1, "拒接" 2
QString averageText(double value);             // the grid's "##.##": 12.5, 12.35, 12, "" for 0
// The footer's average: the value written out and cut two digits after the decimal point, no
// rounding ("12.34" for 12.345, "12.5", "12").
QString cutAverageText(double value);
// The footers: "总呼叫次数＝…", "总通话时长数＝…", "平均呼叫时长＝…" (the mean of the rows' averages).
struct Footers
{
    QString callTimes;
    QString callDur;
    QString average;
};
Footers footers(const QList<GridRow>& rows);

} // namespace CallStatistics
