// SPDX-License-Identifier: GPL-3.0-or-later
// A call's window comes up with the box's first report: each pass takes every event a line has
// queued, and a box that can tell when it has events wakes the engine between polls.
#include "telephony/EngineRig.h"

#include "telephony/SimControlServer.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {
const QString Caller = QStringLiteral("13812345678");
} // namespace

TEST(EventWake, OnePollTakesTheRingAndTheNumber)
{
    EngineRig t;
    t.box.startCall(0, Caller);
    t.clock.advance(LineEngine::PollIntervalMs);
    EXPECT_EQ(t.line().LineState, Ringing);
    EXPECT_EQ(t.line().PhoneNumber, Caller);
    EXPECT_TRUE(t.views[0]->visible);
    EXPECT_EQ(t.views[0]->caption, "来电号码" + Caller + "...");
}

TEST(EventWake, ControlSocketWakesTheEngineAtOnce)
{
    EngineRig t(2);
    SimControlServer control(t.box);
    // Line 1 plays a prompt: its time-outs count 200 ms ticks, which a wake-up must not add to.
    t.line(1).LineState = PlayingPrompt;

    EXPECT_EQ(control.execute("call 0 " + Caller).left(2), "ok");
    QCoreApplication::processEvents(); // no time passes
    EXPECT_EQ(t.line(0).LineState, Ringing);
    EXPECT_EQ(t.line(0).PhoneNumber, Caller);
    EXPECT_TRUE(t.views[0]->visible);
    EXPECT_EQ(t.line(1).IdleTicks, 0);

    // A burst of requests is one wake-up, and a box polled only waits for the tick.
    control.execute("dtmf 0 123");
    control.execute("offhook 0");
    QCoreApplication::processEvents();
    EXPECT_EQ(t.line(0).LineState, Talking);
    EXPECT_EQ(t.box.pendingEvents(0), 0);

    t.engine->stop();
    control.execute("onhook 0");
    QCoreApplication::processEvents();
    EXPECT_EQ(t.line(0).LineState, Talking);
}
