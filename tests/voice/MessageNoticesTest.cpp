// SPDX-License-Identifier: GPL-3.0-or-later
// The owner of a mailbox is called about the messages left in it: which messages one notice call
// plays, what happens when nobody is to be called or the owner does not answer, and that a
// message left before the program ended is still notified after it starts again.
#include "voice/VoiceRig.h"

#include "voice/OutboundCalls.h"

#include <functional>
#include <string>

namespace {

// The owner's number. Tests compare it with what channel 0 dials.
const QString Owner = QStringLiteral("13700000000");

// Turns notices on for the mailbox and sets the number to call.
void wantsNotices(VoiceRig& v, int boxId, const QString& number)
{
    v.t.data.exec(QStringLiteral("update speech_box set msg_flag=1, receive_nbr=? where box_id=?"),
                  {number, boxId});
}

// Collects the second space-separated field of every "startDial" entry in channel 0's log: the
// numbers dialled, in order.
QStringList dialled(const VoiceRig& v)
{
    QStringList numbers;
    for (const QString& call : v.t.box.callLog(0))
        if (call.startsWith(QLatin1String("startDial ")))
            numbers << call.section(QLatin1Char(' '), 1, 1);
    return numbers;
}

// Runs until line 0 dials a notice; false when it does not within two notice ticks.
bool noticeDialled(VoiceRig& v)
{
    // The state is checked before time is run, so a line that is already dialling returns true at
    // once. Otherwise time runs in poll-sized steps up to two notice intervals.
    for (int ms = 0; ms <= 2 * OutboundCalls::NoticeIntervalMs; ms += LineEngine::PollIntervalMs) {
        if (v.line().LineState == DiallingNotice)
            return true;
        v.t.run(LineEngine::PollIntervalMs);
    }
    return false;
}

// The owner answers a notice call being dialled.
void ownerAnswers(VoiceRig& v)
{
    // After 3000 ms of dialling the line must be waiting for an answer. The remote answer is then
    // seen within one poll, and the line starts playing messages.
    v.t.run(3000);
    ASSERT_EQ(v.line().LineState, NoticeDialled);
    v.t.box.remoteAnswer(0);
    v.t.run(LineEngine::PollIntervalMs);
    ASSERT_EQ(v.line().LineState, PlayingMessages);
}

// Reads the notified flag of the given call row. Tests expect 0 before a notice and 1 after one.
int notified(const VoiceRig& v, int callId)
{
    return v.t.data.scalar(QStringLiteral("select notified from call_info where call_id=?"), {callId})
        .toInt();
}

struct Start
{
    std::string name;
    // When true, the engine is restarted after the message is left and before any notice tick, so
    // the notice must come from what was stored.
    bool restartBeforeTick;
};

class NoticeOfAMessage : public ::testing::TestWithParam<Start>
{
};

TEST_P(NoticeOfAMessage, CallsTheOwnerAndPlaysIt)
{
    VoiceRig v;
    v.mailboxLine();
    // The receive number is padded with spaces. The dialled "0" + Owner shows that they are
    // trimmed and that prenbr is put in front.
    wantsNotices(v, VoiceRig::BoxId, QStringLiteral(" ") + Owner + QStringLiteral(" "));
    v.greetedByMailbox();
    v.startMessage();
    v.t.run(3000);
    v.t.box.remoteHangUp(0);
    v.t.run(LineEngine::PollIntervalMs);
    ASSERT_EQ(v.line().LineState, Idle);
    ASSERT_EQ(notified(v, 1), 0);
    if (GetParam().restartBeforeTick)
        v.t.restart(); // nothing of the first run is shut down
    // Set on the engine in use after any restart, so that it applies to the dialling that follows.
    v.t.engine->settings().prenbr = QStringLiteral("0");

    ASSERT_TRUE(noticeDialled(v));
    EXPECT_EQ(dialled(v), QStringList({"0" + Owner}));
    // The message is marked notified as soon as the notice is dialled.
    EXPECT_EQ(notified(v, 1), 1);
    ownerAnswers(v);
    EXPECT_TRUE(v.playsNext(QStringLiteral("1")));
    v.t.run(3000 + LineEngine::PollIntervalMs);
    EXPECT_EQ(v.line().LineState, Idle);
    const QStringList rows = v.t.rows();
    ASSERT_EQ(rows.size(), 2);
    // The notice call is stored as call 2, with type 1, status 1, the owner's number and no
    // recording.
    EXPECT_TRUE(rows[1].startsWith("2 type=1 status=1 tel=" + Owner + " ")) << rows[1].toStdString();
    EXPECT_TRUE(rows[1].contains(" rec=0 ")) << "a notice call is not recorded";

    v.t.run(3 * OutboundCalls::NoticeIntervalMs);
    EXPECT_EQ(dialled(v).size(), 1) << "a message is notified once";
}

INSTANTIATE_TEST_SUITE_P(, NoticeOfAMessage,
                         ::testing::Values(Start{"WhileTheProgramRuns", false}, Start{"AfterARestart", true}),
                         [](const auto& info) { return info.param.name; });

// Messages of 2000 ms and 1000 ms are played in the order they were left, within one answered
// call. Only one number is dialled, and both messages end up notified.
TEST(MessageNotices, TwoMessagesOfOneMailboxPlayInOneCallInTheOrderLeft)
{
    VoiceRig v;
    v.mailboxLine();
    wantsNotices(v, VoiceRig::BoxId, Owner);
    v.addMessage(1, 2000);
    v.addMessage(2, 1000);
    ASSERT_TRUE(noticeDialled(v));
    ownerAnswers(v);
    EXPECT_TRUE(v.playsNext(QStringLiteral("m1")));
    EXPECT_TRUE(v.playsNext(QStringLiteral("m2")));
    v.t.run(2000);
    EXPECT_EQ(v.line().LineState, Idle);
    v.t.run(3 * OutboundCalls::NoticeIntervalMs);
    EXPECT_EQ(dialled(v), QStringList({Owner}));
    EXPECT_EQ(notified(v, 1) + notified(v, 2), 2);
}

TEST(MessageNotices, TwoMailboxesOnOneLineMakeTwoCalls)
{
    VoiceRig v;
    v.mailboxLine();
    wantsNotices(v, VoiceRig::BoxId, Owner);
    v.t.data.exec(
        QStringLiteral("insert into speech_box(box_id,box_name,part_no,ring_num,box_type,file_id,"
                       "receive_nbr,msg_flag,line_no) values(2,'后厨','8002',2,0,1,'13600000000',1,1)"));
    v.addMessage(1);
    v.t.prompt(QStringLiteral("wavefile/k2.wav"), 1000);
    v.t.data.exec(
        QStringLiteral("insert into call_info(call_id,call_type,status,box_id,rec_file,if_record,line_no,"
                       "start_time) values(2,2,0,2,'wavefile/k2.wav',1,1,'2026-12-01 10:01:00')"));
    // Call ids 1 and 2 are taken by the inserted rows, so new calls must start at 3.
    v.t.engine->setNextCallId(3);

    ASSERT_TRUE(noticeDialled(v));
    ownerAnswers(v);
    EXPECT_TRUE(v.playsNext(QStringLiteral("m1")));
    v.t.run(3000);
    ASSERT_EQ(v.line().LineState, Idle);
    // The first call plays only mailbox 1's message. k2 waits for its own call to 13600000000.
    EXPECT_EQ(v.played().filter("k2").size(), 0);

    ASSERT_TRUE(noticeDialled(v));
    ownerAnswers(v);
    EXPECT_TRUE(v.playsNext(QStringLiteral("k2")));
    EXPECT_EQ(dialled(v), QStringList({Owner, "13600000000"}));
}

struct Untold
{
    std::string name;
    std::function<void(VoiceRig&)> setUp;
    // Also left unset when the dialled list is empty.
    std::function<void(VoiceRig&)> whenDialled; // not run when nothing is dialled
    QStringList dialled;
};

void PrintTo(const Untold& u, std::ostream* os)
{
    *os << u.name;
}

class UntoldMessage : public ::testing::TestWithParam<Untold>
{
};

// Whatever became of the notice, the message is not notified a second time.
TEST_P(UntoldMessage, IsNotTriedAgain)
{
    const Untold& u = GetParam();
    VoiceRig v;
    v.mailboxLine();
    u.setUp(v);
    v.addMessage(1);
    v.t.run(OutboundCalls::NoticeIntervalMs + LineEngine::PollIntervalMs);
    if (!u.dialled.isEmpty()) {
        ASSERT_EQ(v.line().LineState, DiallingNotice);
        u.whenDialled(v);
    }
    v.t.run(3 * OutboundCalls::NoticeIntervalMs);
    EXPECT_EQ(v.line().LineState, Idle);
    EXPECT_EQ(dialled(v), u.dialled);
    EXPECT_EQ(notified(v, 1), 1);
    EXPECT_EQ(v.t.stamped.stamps.filter("offHook").size(), 1) << v.t.stamped.stamps.join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    , UntoldMessage,
    ::testing::Values(Untold{"OwnerDoesNotWantIt", [](VoiceRig&) {}, {}, {}},
                      Untold{"NoNumberToCall",
                             [](VoiceRig& v) { v.t.data.exec("update speech_box set msg_flag=1"); },
                             {},
                             {}},
                      Untold{"OwnerBusy",
                             [](VoiceRig& v) { wantsNotices(v, VoiceRig::BoxId, Owner); },
                             [](VoiceRig& v) {
                                 v.t.run(3000);
                                 v.t.box.busy(0);
                                 v.t.run(LineEngine::PollIntervalMs);
                             },
                             {Owner}},
                      Untold{"OwnerDoesNotAnswer",
                             [](VoiceRig& v) { wantsNotices(v, VoiceRig::BoxId, Owner); },
                             [](VoiceRig& v) { v.t.run(LineEngine::IdleLimitMs + 4000); },
                             {Owner}}),
    [](const auto& info) { return info.param.name; });

TEST(MessageNotices, SeizesAndReleasesTheLineWhenNobodyIsToBeCalled)
{
    VoiceRig v;
    v.mailboxLine();
    v.addMessage(1);
    v.t.run(OutboundCalls::NoticeIntervalMs);
    // Stamps are clock times in ms. Even with no notice wanted, the message tick seizes the line
    // and releases it 400 ms later, without dialling.
    EXPECT_EQ(v.t.stamped.stamps, QStringList({"60000 offHook", "60400 hangUp"}));
}

} // namespace
