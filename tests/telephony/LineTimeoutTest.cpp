// SPDX-License-Identifier: GPL-3.0-or-later
// The busy tone and the two time-outs of the automatic services: a minute without a key, twenty
// minutes of voice message.
#include "telephony/EngineRig.h"

#include <gtest/gtest.h>

namespace {

const QString Caller = QStringLiteral("13812345678");

// A voice menu of one long welcome prompt that nobody answers.
class LongWelcome : public NullVoiceServices
{
public:
    QString prompt;
    void LoadMenuLevel(LineEngine& engine, int line, int, bool) override
    {
        LineRecord& r = engine.line(line);
        r.MenuNodes = {TSpeechLead{-999, "welcome", "", prompt, -1, 1, "", 0, ""}};
        r.PlayList = {prompt};
    }
};

} // namespace

TEST(LineTimeouts, BusyToneEndsTheCallExceptOnAnOutgoingHandsetCall)
{
    {
        SCOPED_TRACE("incoming, talking");
        EngineRig t;
        t.box.startCall(0, Caller);
        t.run(400);
        t.box.handsetOffHook(0);
        t.run(2200);
        t.box.busy(0); // the caller is gone, the exchange gives the busy tone
        t.run(200);
        EXPECT_EQ(t.states, std::vector<LineStateCode>({Idle, Ringing, Talking, Idle}));
        EXPECT_EQ(t.rows(), QStringList({"1 type=0 status=1 tel=" + Caller +
                                         " cust=-999/未知 loc=未知 rec=wavefile/1.wav dur=2 line=1"}));
    }
    {
        SCOPED_TRACE("outgoing on the handset");
        EngineRig t;
        t.box.handsetOffHook(0);
        t.run(200);
        t.box.ringBack(0, QStringLiteral("88001234"));
        t.run(200);
        t.box.busy(0); // the handset still has to be put down
        t.run(200);
        EXPECT_EQ(t.line().LineState, LineStateCode::RingBack);
        EXPECT_TRUE(t.rows().isEmpty());
        t.box.handsetOnHook(0);
        t.run(200);
        EXPECT_EQ(t.rows(),
                  QStringList({"1 type=1 status=0 tel=88001234 cust=-999/未知 loc=未知 rec=0 dur=0 line=1"}));
    }
}

TEST(LineTimeouts, VoiceMenuWithoutAKeyForAMinuteEndsTheCall)
{
    LongWelcome menu;
    EngineRig t(1, &menu);
    menu.prompt = t.prompt("welcome.wav", 120000);
    t.line().SpeechMode = 1;
    t.box.startCall(0, Caller);
    t.run(400); // the box answers with the welcome at the first poll, 0.2 s
    ASSERT_EQ(t.line().LineState, LineStateCode::PlayingPrompt);
    t.run(LineEngine::IdleLimitMs - 600);
    EXPECT_EQ(t.line().LineState, LineStateCode::PlayingPrompt);
    t.box.dtmf(0, QStringLiteral("9")); // a key starts the minute again
    t.run(LineEngine::IdleLimitMs - 200);
    EXPECT_EQ(t.line().LineState, LineStateCode::PlayingPrompt);
    t.run(400);
    EXPECT_EQ(t.line().LineState, LineStateCode::Idle);
    EXPECT_EQ(t.rows(), QStringList({"1 type=0 status=0 tel=" + Caller +
                                     " cust=-999/未知 loc=未知 rec=0 dur=119 line=1"}));
}

TEST(LineTimeouts, VoiceMessageEndsAfterTwentyMinutesNotAfterAMinute)
{
    EngineRig t;
    t.line().AutoRecord = 0;
    t.box.startCall(0, Caller);
    t.run(400);
    // What the mailbox does when the caller starts speaking.
    t.box.offHook(0);
    t.line().LineState = LineStateCode::RecordingMessage;
    t.line().VoiceStep = 5;
    t.line().StateTicks = 0;
    t.line().IdleTicks = 0;
    t.run(LineEngine::MessageLimitMs - 400);
    EXPECT_EQ(t.line().LineState, LineStateCode::RecordingMessage);
    t.run(400);
    EXPECT_EQ(t.line().LineState, LineStateCode::Idle);
    EXPECT_EQ(t.rows().size(), 1);
}
