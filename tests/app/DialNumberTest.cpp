// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DialNumber.h"
#include "LineEngineRig.h"

#include <gtest/gtest.h>

namespace {

TEST(DialNumber, Refusals)
{
    EXPECT_EQ(DialNumber(nullptr, 0, "88880001"), "没有空闲的线路, 无法外拨");

    LineEngineRig rig;
    EXPECT_EQ(DialNumber(rig.engine.get(), 0, " 12 "), "无效号码");

    // Only the current line dials: when it is busy but another line is free, it says so.
    rig.engine->line(0).LineState = 3;
    EXPECT_EQ(DialNumber(rig.engine.get(), 0, "88880001"), "线路[1]正忙");
    rig.engine->line(1).LineState = 5;
    EXPECT_EQ(DialNumber(rig.engine.get(), 0, "88880001"), "没有空闲线路");

    rig.engine->line(0).LineState = 0;
    EXPECT_EQ(DialNumber(rig.engine.get(), 0, "88880001"), "请先拿起话筒");
    EXPECT_EQ(rig.engine->line(0).LineState, 0);
}

TEST(DialNumber, DialsOnTheCurrentLineWithThePrefix)
{
    LineEngineRig rig("9");
    rig.box.setHeadset(1, true);
    rig.engine->line(0).LineState = 3;
    EXPECT_EQ(DialNumber(rig.engine.get(), 1, "88880001"), "");
    EXPECT_EQ(rig.engine->line(1).LineState, 12);
    EXPECT_TRUE(rig.box.callLog(1).contains("startDial 988880001 mode=0"));

    // A line waiting after a call (state 11) counts as free too.
    LineEngineRig after;
    after.engine->line(0).LineState = 11;
    after.engine->line(1).LineState = 3;
    EXPECT_EQ(DialNumber(after.engine.get(), 0, "88880002"), "");
    EXPECT_EQ(after.engine->line(0).LineState, 12);
}

} // namespace
