// SPDX-License-Identifier: GPL-3.0-or-later
// However a voice message ends, it is stored as a message of its mailbox with the recording of
// what was said: the caller's "#" or hanging up (VoiceJourneyTest), a minute without keys, the
// length limit, the program closing and the program dying.
#include "voice/VoiceRig.h"

#include "telephony/CallRowStore.h"

#include <functional>
#include <string>

namespace {

struct Ending
{
    std::string name;
    std::function<void(VoiceRig&)> duringMessage;
    qint64 recordedMs;
    QString remarkAfter; // what follows the chosen node's name in the remark
};

void PrintTo(const Ending& e, std::ostream* os)
{
    *os << e.name;
}

std::vector<Ending> endings()
{
    return {
        {"MinuteWithoutKeys",
         [](VoiceRig& v) {
             v.t.run(LineEngine::IdleLimitMs - 400);
             EXPECT_EQ(v.line().LineState, RecordingMessage);
             v.t.run(400);
         },
         LineEngine::IdleLimitMs,
         {}},
        {"KeysNeverKeepItPastTheLengthLimit",
         [](VoiceRig& v) {
             for (int ms = 0; ms < LineEngine::MessageLimitMs + 60000 && v.line().LineState != Idle;
                  ms += 30000) {
                 v.press(QStringLiteral("1"));
                 v.t.run(30000 - LineEngine::PollIntervalMs);
             }
         },
         LineEngine::MessageLimitMs,
         {}},
        {"ProgramClosed",
         [](VoiceRig& v) {
             v.t.run(4000);
             v.t.engine->shutdown();
         },
         4000,
         {}},
        {"ProgramDied",
         [](VoiceRig& v) {
             v.t.run(6000);
             v.t.restart(); // nothing was shut down
             EXPECT_EQ(v.t.engine->storeRecoveredCalls(), 1);
         },
         6000, QStringLiteral("\r") + CallRowStore::CrashNote},
    };
}

class MessageEnding : public ::testing::TestWithParam<Ending>
{
};

TEST_P(MessageEnding, StoresTheMessageWithItsRecording)
{
    const Ending& e = GetParam();
    VoiceRig v;
    v.mailboxLine();
    v.greetedByMailbox();
    v.startMessage();
    e.duringMessage(v);
    EXPECT_EQ(v.line().LineState, Idle);
    EXPECT_EQ(v.rowSummaries(),
              QStringList({"1 type=2 status=0 rec=wavefile/1.wav box=1 remark=\r留言" + e.remarkAfter}));
    EXPECT_NEAR(v.recordedMs("wavefile/1.wav"), e.recordedMs, LineEngine::PollIntervalMs);
}

INSTANTIATE_TEST_SUITE_P(Endings, MessageEnding, ::testing::ValuesIn(endings()),
                         [](const ::testing::TestParamInfo<Ending>& info) { return info.param.name; });

} // namespace

// While the caller types the mailbox number the line waits for keys up to the length limit, not
// only a minute; then the call ends like any other.
TEST(MailboxNumberEntry, WaitsForKeysUpToTheLengthLimit)
{
    VoiceRig v;
    v.mailboxLine();
    v.greetedByMailbox();
    v.press(QStringLiteral("2"));
    ASSERT_TRUE(v.playsNext(QStringLiteral("enter_box_number")));
    v.press(QStringLiteral("80"));
    v.t.run(LineEngine::IdleLimitMs * 2);
    EXPECT_EQ(v.line().VoiceStep, VoiceSteps::BoxNumber);
    v.t.run(LineEngine::MessageLimitMs);
    EXPECT_EQ(v.line().LineState, Idle);
    EXPECT_EQ(v.rowSummaries(), QStringList({"1 type=0 status=0 rec= box=1 remark=\r收听留言"}));
}
