// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DialNumber.h"
#include "LineEngineRig.h"

#include <gtest/gtest.h>

namespace {

TEST(DialNumber, RefusesWithoutLinesAndShortNumbers)
{
    // With a null engine the call is refused with the no-free-line message before the number is
    // looked at, so no rig is needed for this case.
    EXPECT_EQ(DialNumber(nullptr, 0, "88880001"), "没有空闲的线路, 无法外拨");

    LineEngineRig rig;
    EXPECT_EQ(DialNumber(rig.engine.get(), 0, " 12 "), "无效号码");
    EXPECT_EQ(rig.engine->line(0).LineState, LineStateCode::Idle);
}

// Lines 0 and 1 in the given states (a headset on every line whose `headset` flag is set); the
// number is dialled from `currentLine`.
struct DialCase
{
    // Used as the test name suffix by the name generator passed to INSTANTIATE_TEST_SUITE_P, so it
    // must be a valid, unique identifier.
    const char* name;
    LineStateCode state0, state1;
    bool headset0, headset1;
    // May lie outside 0..1 (-1 and 7 below) to cover a current line that does not exist.
    int currentLine;
    const char* message; // what the user is told; empty when dialling started
    int dialledLine;     // -1: no line dials
};

class DialNumberCases : public testing::TestWithParam<DialCase>
{
};

TEST_P(DialNumberCases, DialsOnTheCurrentLineOrTheFirstIdleOne)
{
    const DialCase& c = GetParam();
    // The rig's dial prefix "9" is put in front of the number, which is why the call log is
    // searched for "startDial 988880001".
    LineEngineRig rig("9");
    rig.engine->line(0).LineState = c.state0;
    rig.engine->line(1).LineState = c.state1;
    rig.box.setHeadset(0, c.headset0);
    rig.box.setHeadset(1, c.headset1);

    EXPECT_EQ(DialNumber(rig.engine.get(), c.currentLine, "88880001"), QString::fromUtf8(c.message));
    for (int line = 0; line < 2; ++line) {
        // A line counts as dialled only if the simulated box logged this exact start with the
        // prefix and mode=0; at most one line may match, and none when dialledLine is -1.
        const bool dialled = rig.box.callLog(line).contains("startDial 988880001 mode=0");
        EXPECT_EQ(dialled, line == c.dialledLine) << "line " << line;
        if (line == c.dialledLine) {
            EXPECT_EQ(rig.engine->line(line).LineState, LineStateCode::Dialling);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, DialNumberCases,
    testing::Values(
        DialCase{"CurrentIdle", LineStateCode::Idle, LineStateCode::Idle, true, true, 1, "", 1},
        DialCase{"CurrentBusyOtherIdle", LineStateCode::Talking, LineStateCode::Idle, false, true, 0, "", 1},
        DialCase{"CurrentBusyOtherWaitingAfterACall", LineStateCode::RecordingMessage, LineStateCode::OffHook,
                 false, false, 0, "", 1},
        DialCase{"CurrentWaitingAfterACall", LineStateCode::OffHook, LineStateCode::Idle, false, true, 0, "",
                 0},
        DialCase{"NoCurrentLineYet", LineStateCode::Talking, LineStateCode::Idle, false, true, -1, "", 1},
        DialCase{"CurrentBeyondTheLines", LineStateCode::Idle, LineStateCode::Idle, true, true, 7, "", 0},
        DialCase{"AllBusy", LineStateCode::Talking, LineStateCode::RecordingMessage, true, true, 0,
                 "没有空闲线路", -1},
        DialCase{"CurrentIdleWithoutHandset", LineStateCode::Idle, LineStateCode::Idle, false, true, 0,
                 "请先拿起话筒", -1}),
    [](const testing::TestParamInfo<DialCase>& info) { return std::string(info.param.name); });

} // namespace
