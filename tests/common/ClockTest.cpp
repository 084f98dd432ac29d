// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/Clock.h"

#include <gtest/gtest.h>
#include <vector>

TEST(VirtualClock, FiresTimersInTimeOrderAndPauseMovesTimeOnly)
{
    VirtualClock clock;
    std::vector<QString> fired;
    clock.startTimer(200, [&] { fired.push_back(QString("poll@%1").arg(clock.elapsedMs())); });
    const auto once = clock.startTimer(500, [&] { fired.push_back(QString("half@%1").arg(clock.elapsedMs())); });
    // Over these 600 ms the 200 ms timer fires at 200, 400 and 600 and the 500 ms timer at 500,
    // each reading the clock at its due time.
    clock.advance(600);
    clock.stopTimer(once);
    clock.pause(400); // no timer fires during a blocking pause
    EXPECT_EQ(clock.elapsedMs(), 1000);
    const std::vector<QString> expected{"poll@200", "poll@400", "half@500", "poll@600"};
    EXPECT_EQ(fired, expected);
    clock.advance(1); // the overdue poll (800) fires at once, then time moves on
    EXPECT_EQ(fired.back(), "poll@1000");
}

TEST(VirtualClock, TimerMayStopItselfFromItsCallback)
{
    VirtualClock clock;
    int count = 0;
    Clock::TimerId id = 0;
    // The callback reads id by reference and first runs inside advance, after the assignment, so
    // it stops the right timer on its third run at 300 ms.
    id = clock.startTimer(100, [&] {
        if (++count == 3)
            clock.stopTimer(id);
    });
    clock.advance(1000);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(clock.activeTimers(), 0);
}
