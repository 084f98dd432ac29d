// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/CallStatistics.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

// The grid and the footer format one average in two ways. averageText rounds to two decimals,
// drops trailing zeros and the leading zero (0.5 gives ".5"), and shows zero as empty.
// cutAverageText cuts instead of rounding (12.999 gives "12.99"), keeps the leading zero, and
// shows zero as "0".
TEST(CallStatistics, AverageTexts)
{
    const QList<QPair<double, QString>> grid = {
        {12.5, "12.5"}, {12.346, "12.35"}, {12, "12"}, {0, ""}, {0.5, ".5"}};
    for (const auto& [value, text] : grid)
        EXPECT_EQ(CallStatistics::averageText(value), text) << value;
    const QList<QPair<double, QString>> footer = {{12.5, "12.5"},    {12.345, "12.34"}, {12, "12"},
                                                  {12.999, "12.99"}, {0.00001, "0.00"}, {0, "0"}};
    for (const auto& [value, text] : footer)
        EXPECT_EQ(CallStatistics::cutAverageText(value), text) << value;
}

// Types 1 and 2 both give the outgoing text in both columns, whatever the status. For incoming
// calls, status 1 and status 2 share one text here, unlike callStatusText in the caller lookup
// tests.
TEST(CallStatistics, StatusTextAgreesWithTheTypeColumn)
{
    const struct
    {
        int type, status;
        const char* typeText;
        const char* statusText;
    } rows[] = {{0, 0, "来电", "未接"}, {0, 1, "来电", "已接"}, {0, 2, "来电", "已接"},
                {1, 0, "呼出", "呼出"}, {1, 1, "呼出", "呼出"}, {2, 1, "呼出", "呼出"}};
    for (const auto& r : rows) {
        EXPECT_EQ(CallStatistics::typeText(r.type), QString::fromUtf8(r.typeText)) << r.type;
        EXPECT_EQ(CallStatistics::statusText(r.type, r.status), QString::fromUtf8(r.statusText))
            << r.type << r.status;
    }
}

// Calls 1 and 7 sit one second outside the two days, so the range takes whole days from the first
// day's midnight up to, but not including, the midnight after the last day.
TEST(CallStatistics, GroupsTheHalfOpenRangeAndAveragesInFloatingPoint)
{
    TempDataFolder folder;
    const auto call = [&](int id, const char* start, int type, int status, int line, int dur) {
        folder.exec("insert into call_info(call_id, start_time, call_type, status, line_no, call_dur) "
                    "values(?, ?, ?, ?, ?, ?)",
                    {id, QString::fromUtf8(start), type, status, line, dur});
    };
    call(1, "2026-03-01 23:59:59", 0, 1, 1, 1000); // before the range
    call(2, "2026-03-02 00:00:00", 0, 1, 1, 10);
    call(3, "2026-03-02 18:00:00", 0, 1, 1, 15);
    call(4, "2026-03-02 19:00:00", 1, 1, 2, 40);
    call(5, "2026-03-03 09:00:00", 0, 0, 1, 0);
    call(6, "2026-03-03 23:59:59", 0, 2, 2, 5);
    call(7, "2026-03-04 00:00:00", 0, 1, 1, 1000); // after the range
    QString error;
    const auto result = CallStatistics::collect(folder.db(), QDate(2026, 3, 2), QDate(2026, 3, 3), &error);
    ASSERT_TRUE(result.has_value()) << error.toStdString();
    QStringList rows;
    for (const auto& r : result->grid)
        rows << QStringLiteral("%1 %2 %3 L%4 x%5 %6s avg%7")
                    .arg(r.day, CallStatistics::typeText(r.call_type),
                         CallStatistics::statusText(r.call_type, r.status))
                    .arg(r.line_no)
                    .arg(r.call_times)
                    .arg(r.call_dur)
                    .arg(CallStatistics::averageText(r.avg_dur));
    // Newest day first, then type, status and line. Calls 2 and 3 share day, type, status and
    // line, so they merge into one row: 2 calls, 10 + 15 = 25 s, average 12.5.
    EXPECT_EQ(rows, (QStringList{"2026-03-03 来电 未接 L1 x1 0s avg", "2026-03-03 来电 已接 L2 x1 5s avg5",
                                 "2026-03-02 来电 已接 L1 x2 25s avg12.5",
                                 "2026-03-02 呼出 呼出 L2 x1 40s avg40"}));
    const auto f = CallStatistics::footers(result->grid);
    EXPECT_EQ(f.callTimes, "总呼叫次数＝5");
    EXPECT_EQ(f.callDur, "总通话时长数＝70");
    // The footer averages the four grid averages, not 70 s over 5 calls (which would be 14), and
    // the third decimal is cut rather than rounded.
    EXPECT_EQ(f.average, "平均呼叫时长＝14.37"); // (0 + 5 + 12.5 + 40) / 4 = 14.375, cut
    const auto shares = [](const QList<CallStatistics::Share>& list) {
        QStringList out;
        for (const auto& s : list)
            out << QStringLiteral("%1:%2").arg(s.code).arg(s.call_dur);
        return out.join(' ');
    };
    EXPECT_EQ(shares(result->byType), "0:30 1:40");
    EXPECT_EQ(shares(result->byStatus), "0:0 1:65 2:5");
    EXPECT_EQ(shares(result->byLine), "1:25 2:45");
}
