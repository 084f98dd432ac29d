// SPDX-License-Identifier: GPL-3.0-or-later
// Whole calls on voice-menu and mailbox lines, from the first ring to the stored row: what the
// caller hears, which keys do what, and what call_info and the recordings folder hold afterwards.
#include "voice/VoiceRig.h"

#include "common/TextCodec.h"

#include <QFile>
#include <functional>
#include <string>

namespace {

using Rig = VoiceRig;

// Each visited node's name enters the remark prefixed by this character, for example
// "\r菜品\r返回\r营业时间".
const QString Cr = QStringLiteral("\r");

// Node types as the menu editor stores them.
enum
{
    // Passed as the node-type argument of addNode. Type 4 is not used by these journeys.
    Information = 1,
    Transfer = 2,
    Back = 3,
    SubMenu = 5,
};

// prepare and check may be left empty, because the test calls them only if set; call is always
// run.
struct Journey
{
    std::string name;
    std::function<void(Rig&)> prepare;
    std::function<void(Rig&)> call;
    // "type status rec box remark" of each row, in id order.
    QStringList rows;
    std::function<void(Rig&)> check;
};

// Lets gtest print a journey by its name, because the std::function members have no printer.
void PrintTo(const Journey& j, std::ostream* os)
{
    *os << j.name;
}

// A first menu level of its own beside the shipped "9": "1" says the opening hours, "2" opens the
// dishes, whose "0" goes back and "1" tells today's special.
void shopMenu(Rig& v)
{
    // Parent -999 marks a first-level node. Nodes 21 and 22 name node 2 as their parent, which
    // makes them the dishes submenu.
    v.line().SpeechMode = 1;
    v.addNode(1, -999, Information, "营业时间", "1", v.addPrompt("hours_key"), v.addPrompt("hours", 2000));
    v.addNode(2, -999, SubMenu, "菜品", "2", v.addPrompt("dishes_key"), 0, 1);
    v.addNode(21, 2, Information, "今日特价", "1", v.addPrompt("special_key"), v.addPrompt("special", 2000));
    v.addNode(22, 2, Back, "返回", "0", v.addPrompt("back_key"));
}

void mailboxLine(Rig& v)
{
    v.mailboxLine();
}

void mailboxForListedCallers(Rig& v)
{
    // The argument 1 limits the mailbox to callers on a list: in the journeys, an unlisted caller
    // is left ringing and a listed one hears its own greeting.
    v.mailboxLine(1);
}

// From the mailbox menu to the owner's menu: "2", the mailbox number and the PIN.
void logIn(Rig& v, const QString& numberKeys, const QString& pinKeys)
{
    // Each step asserts the prompt that should follow. A failed ASSERT returns only from logIn,
    // and the journey goes on with the failure recorded.
    v.press(QStringLiteral("2"));
    ASSERT_TRUE(v.playsNext("enter_box_number"));
    v.press(numberKeys);
    ASSERT_TRUE(v.playsNext("enter_password"));
    v.press(pinKeys);
}

std::vector<Journey> journeys()
{
    return {
        {"VoiceMenuSubMenuBackAndInformation",
         shopMenu,
         [](Rig& v) {
             v.t.box.startCall(0, Rig::Caller);
             ASSERT_TRUE(v.playsNext("welcome"));
             // A key pressed during the welcome is ignored, so the menu starts with its usual key
             // prompts.
             v.press("5"); // the welcome takes no keys
             ASSERT_TRUE(v.playsNext("hours_key"));
             ASSERT_TRUE(v.playsNext("dishes_key"));
             v.press("2");
             ASSERT_TRUE(v.playsNext("back_key"));
             ASSERT_TRUE(v.playsNext("special_key"));
             // A key with no node changes nothing. "0" then returns from the dishes to the first
             // level, which restarts at hours_key.
             v.press("7"); // no node
             v.press("0");
             ASSERT_TRUE(v.playsNext("hours_key"));
             v.press("1");
             ASSERT_TRUE(v.playsNext("hours"));
             // A ten-second pause with no key makes the information node say its content again.
             v.t.run(10000); // said again after the pause
             v.t.box.remoteHangUp(0);
             v.t.run(200);
         },
         {"1 type=0 status=0 rec= box=0 remark=" + Cr + "菜品" + Cr + "返回" + Cr + "营业时间"},
         [](Rig& v) {
             // The remark holds the nodes chosen in order: the dishes, back, then the hours. The
             // key with no node and the ignored welcome key add nothing.
             EXPECT_EQ(v.played().mid(0, 7), QStringList({"welcome", "hours_key", "dishes_key", "back_key",
                                                          "special_key", "hours_key", "hours"}));
             EXPECT_GE(v.played().count("hours"), 2); // information is said again until a key comes
             EXPECT_EQ(v.line().LineState, Idle);
         }},

        {"MessageOnVoiceMenuEndsWithHash",
         [](Rig& v) {
             shopMenu(v);
             // The PIN is stored hashed. The journey PinStoredInTheClearNeverOpensTheMailbox shows
             // that a clear PIN is refused.
             v.addMailbox(PasswordHash::hash("1234"));
         },
         [](Rig& v) {
             v.t.box.startCall(0, Rig::Caller);
             ASSERT_TRUE(v.playsNext("hours_key"));
             // "9" is the shipped first-level entry for the message system, which offers leaving a
             // message.
             v.press("9");
             ASSERT_TRUE(v.playsNext("menu_leave_message"));
             v.startMessage();
             v.t.run(5000);
             v.press("#");
         },
         {"1 type=2 status=0 rec=wavefile/1.wav box=1 remark=" + Cr + "转留言系统" + Cr + "留言"},
         [](Rig& v) {
             EXPECT_EQ(v.line().LineState, Idle);
             EXPECT_FALSE(v.t.box.isBoxOffHook(0));
             // The recording is checked only to within 200 ms of 5200 ms, the five seconds of
             // speech plus the time around the start and the "#".
             EXPECT_NEAR(v.recordedMs("wavefile/1.wav"), 5200, 200);
             // The message file must carry no read or write bits for group or others.
             const QFile::Permissions others =
                 QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
             EXPECT_FALSE(QFile::permissions(v.t.data.file("wavefile/1.wav")) & others);
             // The message leaves exactly one notice queued on the line, for box 1, pointing at
             // the new recording.
             ASSERT_EQ(v.line().PendingNotices.size(), 1);
             EXPECT_EQ(v.line().PendingNotices.first().box_id, 1);
             EXPECT_EQ(v.line().PendingNotices.first().messageFile, v.t.data.file("wavefile/1.wav"));
         }},

        {"MailboxAnswersAfterItsRingsAndKeepsAMessageTheCallerHangsUpOn",
         mailboxLine,
         [](Rig& v) {
             v.greetedByMailbox();
             v.startMessage();
             v.t.run(3000);
             v.t.box.remoteHangUp(0);
             v.t.run(200);
         },
         {"1 type=2 status=0 rec=wavefile/1.wav box=1 remark=" + Cr + "留言"},
         [](Rig& v) {
             // The second ring, not the first, brings the greeting.
             ASSERT_FALSE(v.t.stamped.stamps.isEmpty());
             // The first stamp is the box going off hook, and it comes no earlier than one ring
             // interval after the call starts.
             EXPECT_GE(v.t.stamped.stamps.first().section(' ', 0, 0).toInt(), SimVoiceBox::RingIntervalMs);
             EXPECT_EQ(v.t.stamped.stamps.first().section(' ', 1), "offHook");
             EXPECT_NEAR(v.recordedMs("wavefile/1.wav"), 3200, 200);
         }},

        {"MailboxOnlyForListedCallersLetsOthersRing",
         mailboxForListedCallers,
         [](Rig& v) {
             v.t.box.startCall(0, Rig::Caller);
             // Twelve seconds of ringing leave an unlisted caller ringing, with no greeting and no
             // recording. stopCall then logs an unanswered row for box 1.
             v.t.run(12000);
             EXPECT_EQ(v.line().LineState, Ringing);
             EXPECT_FALSE(v.line().MailboxArmed);
             v.t.box.stopCall(0);
             v.t.run(200);
         },
         {"1 type=0 status=0 rec= box=1 remark="},
         [](Rig& v) {
             EXPECT_TRUE(v.played().isEmpty());
             EXPECT_TRUE(v.t.stamped.stamps.filter("offHook").isEmpty());
         }},

        {"ListedCallerHearsTheGreetingOfTheRule",
         [](Rig& v) {
             mailboxForListedCallers(v);
             // A rule with state 1 for this caller and box 1 gives the listed caller the rule's
             // own prompt instead of the mailbox greeting, and then the leave-message menu.
             v.t.data.exec("insert into speech_auto_cfg(tel,file_id,state,box_id) values(?,?,1,1)",
                           {Rig::Caller, v.addPrompt("for_regulars")});
         },
         [](Rig& v) {
             v.t.box.startCall(0, Rig::Caller);
             ASSERT_TRUE(v.playsNext("for_regulars"));
             ASSERT_TRUE(v.playsNext("menu_leave_message"));
             v.t.box.remoteHangUp(0);
             v.t.run(200);
         },
         {"1 type=0 status=0 rec= box=1 remark="},
         [](Rig& v) { EXPECT_FALSE(v.played().contains("mailbox_greeting")); }},

        {"OwnerMovesThroughMessagesNewestFirstAndMarksOneHeard",
         [](Rig& v) {
             mailboxLine(v);
             // Turns on debug.log, which the check reads afterwards.
             v.t.engine->settings().debug = 1;
             // Three messages. The newest, m13, is played first after login.
             for (int id : {11, 12, 13})
                 v.addMessage(id);
         },
         [](Rig& v) {
             v.greetedByMailbox();
             // "*" discards what was typed so far, so "9*8001#" gives box 8001 and "5*1234#" gives
             // PIN 1234.
             logIn(v, "9*8001#", "5*1234#"); // "*" starts each entry again
             ASSERT_TRUE(v.playsNext("m13"));
             ASSERT_TRUE(v.playsNext("playback_next")); // the playback menu after the message
             // Each step is a key and the message it brings, starting from m13 in the order m13,
             // m12, m11. Key 1 goes to the next (older) message and wraps from m11 to m13, key 3
             // goes back and wraps from m13 to m11, key 5 jumps to m13, key 4 jumps to m11, and
             // key 2 replays.
             for (const char* step : {"1m12", "1m11", "1m13", "3m11", "3m12", "5m13", "4m11", "2m11"}) {
                 v.press(QString(QLatin1Char(step[0])));
                 ASSERT_TRUE(v.playsNext(QString::fromLatin1(step + 1))) << step;
             }
             // Only m11, the message playing when "6" is pressed, gets status=1 in its row.
             v.press("6"); // marks m11 heard and says the menu again
             ASSERT_TRUE(v.playsNext("playback_next"));
             v.t.box.remoteHangUp(0);
             v.t.run(200);
         },
         {"11 type=2 status=1 rec=wavefile/m11.wav box=1 remark=",
          "12 type=2 status=0 rec=wavefile/m12.wav box=1 remark=",
          "13 type=2 status=0 rec=wavefile/m13.wav box=1 remark=",
          "14 type=0 status=0 rec= box=1 remark=" + Cr + "收听留言" + Cr + "下一条" + Cr + "下一条" + Cr +
              "下一条" + Cr + "上一条" + Cr + "上一条" + Cr + "第一条" + Cr + "最后一条" + Cr + "重听" + Cr +
              "标记为已听"},
         [](Rig& v) {
             // The PIN's keys never reach debug.log; the other keys do.
             QFile file(v.t.data.file("debug.log"));
             ASSERT_TRUE(file.open(QIODevice::ReadOnly));
             const QString log = TextCodec::decodeGbk(file.readAll()).text;
             // All seven keys of "5*1234#" are logged without their values. Keys 3 and 4 from the
             // playback steps appear with their values.
             EXPECT_EQ(log.count("收到DTMF(密码)"), 7);
             EXPECT_EQ(log.count("收到DTMF3"), 2);
             EXPECT_EQ(log.count("收到DTMF4"), 1);
             EXPECT_TRUE(v.line().EnteredPassword.isEmpty());
         }},

        {"EmptyNumberStillAsksForThePinAndNoNewMessageLeadsBack",
         mailboxLine,
         [](Rig& v) {
             v.greetedByMailbox();
             // An empty box number still leads to the PIN prompt before the caller is refused, and
             // the number typed is cleared.
             logIn(v, "#", "1234#");
             ASSERT_TRUE(v.playsNext("wrong_box_or_password"));
             EXPECT_TRUE(v.line().EnteredBoxNumber.isEmpty());
             v.press("8001#");
             ASSERT_TRUE(v.playsNext("enter_password"));
             v.press("1234#");
             // With no new message the owner is sent back to the mailbox menu, where "9" still
             // offers leaving a message.
             ASSERT_TRUE(v.playsNext("no_new_message"));
             ASSERT_TRUE(v.playsNext("back_to_mailbox_menu"));
             v.press("9");
             ASSERT_TRUE(v.playsNext("menu_leave_message"));
             v.t.box.remoteHangUp(0);
             v.t.run(200);
         },
         {"1 type=0 status=0 rec= box=1 remark=" + Cr + "收听留言" + Cr + "返回留言菜单"},
         {}},

        {"ThirdWrongPinEndsTheCall",
         mailboxLine,
         [](Rig& v) {
             v.greetedByMailbox();
             logIn(v, "8001#", "1111#");
             ASSERT_TRUE(v.playsNext("wrong_box_or_password"));
             v.press("8001#");
             ASSERT_TRUE(v.playsNext("enter_password"));
             v.press("4321#");
             ASSERT_TRUE(v.playsNext("wrong_box_or_password"));
             // After the second wrong PIN the call is still going and a prompt is playing.
             EXPECT_EQ(v.line().LineState, PlayingPrompt);
             v.press("8001#");
             ASSERT_TRUE(v.playsNext("enter_password"));
             // The third wrong PIN hangs up at once. No refusal is played, so enter_password stays
             // the last prompt.
             v.press("0000#");
         },
         {"1 type=0 status=0 rec= box=1 remark=" + Cr + "收听留言"},
         [](Rig& v) {
             EXPECT_EQ(v.line().LineState, Idle);
             EXPECT_FALSE(v.t.box.isBoxOffHook(0));
             EXPECT_EQ(v.played().last(), "enter_password");
         }},

        {"PinStoredInTheClearNeverOpensTheMailbox",
         [](Rig& v) {
             // Sets up the mailbox line directly instead of through the helper. The PIN stored as
             // plain text means even the right PIN fails, m5 is never played and the status line
             // says that no PIN is set.
             v.line().SpeechMode = 2;
             v.addMailbox("1234");
             v.addMessage(5);
         },
         [](Rig& v) {
             v.greetedByMailbox();
             logIn(v, "8001#", "1234#");
             ASSERT_TRUE(v.playsNext("wrong_box_or_password"));
             v.t.box.remoteHangUp(0);
             v.t.run(200);
         },
         {"5 type=2 status=0 rec=wavefile/m5.wav box=1 remark=",
          "6 type=0 status=0 rec= box=1 remark=" + Cr + "收听留言"},
         [](Rig& v) {
             EXPECT_FALSE(v.played().contains("m5"));
             EXPECT_TRUE(v.t.display.statusHistory.contains(
                 "语音信箱8001没有设置密码，不能用电话收听留言，请在语音信箱管理中设置密码"));
         }},

        {"OperatorWhoTakesTheCallGetsNoPromptsIntoTheTalk", mailboxLine,
         [](Rig& v) {
             v.greetedByMailbox();
             v.press("2");
             ASSERT_TRUE(v.playsNext("enter_box_number"));
             // Lifting the handset while enter_box_number plays puts the line into talk. Keys the
             // caller presses afterwards bring no further prompts, and the call is logged with
             // status=1 and a recording.
             v.t.box.handsetOffHook(0);
             v.t.run(200);
             ASSERT_EQ(v.line().LineState, Talking);
             v.press("8001#"); // keys the caller goes on pressing
             v.t.run(5000);
             EXPECT_EQ(v.line().LineState, Talking);
             EXPECT_EQ(v.played().last(), "enter_box_number");
             v.t.box.handsetOnHook(0);
             v.t.run(200);
         },
         {"1 type=0 status=1 rec=wavefile/1.wav box=1 remark=" + Cr + "收听留言"},
         {}},

        {"TransferDialsTheExtensionAndTalksWhenItAnswers",
         [](Rig& v) {
             shopMenu(v);
             // A first-level transfer node on key "0" to extension 801, added beside the shop
             // menu.
             v.addNode(3, -999, Transfer, "人工", "0", v.addPrompt("operator_key"), 0, 0, "801");
         },
         [](Rig& v) {
             v.t.box.startCall(0, Rig::Caller);
             ASSERT_TRUE(v.playsNext("operator_key"));
             v.press("0");
             v.t.run(1000);
             v.t.box.remoteAnswer(0);
             v.t.run(3000);
             EXPECT_EQ(v.line().LineState, Transferred);
             v.t.box.remoteHangUp(0);
             v.t.run(200);
         },
         {"1 type=0 status=1 rec=wavefile/1.wav box=0 remark=" + Cr + "人工"},
         [](Rig& v) {
             const QStringList calls = v.t.driverCalls();
             // The transfer flashes the line, then dials 801 after the flash, and only one dial is
             // stamped.
             const qsizetype flash = calls.indexOf("startFlash 200 mode=1");
             ASSERT_GE(flash, 0);
             EXPECT_TRUE(calls.mid(flash).contains("startDial 801 mode=0"));
             EXPECT_EQ(v.t.stamped.stamps.filter("startDial").size(), 1);
         }},
    };
}

class VoiceJourney : public ::testing::TestWithParam<Journey>
{
};

// Each journey runs on a fresh rig. Rows are compared before the optional check, so a check
// failure is reported in addition to any row mismatch.
TEST_P(VoiceJourney, Call)
{
    const Journey& j = GetParam();
    Rig v;
    if (j.prepare)
        j.prepare(v);
    j.call(v);
    EXPECT_EQ(v.rowSummaries(), j.rows);
    if (j.check)
        j.check(v);
}

// Test names are taken from each journey's name.
INSTANTIATE_TEST_SUITE_P(Journeys, VoiceJourney, ::testing::ValuesIn(journeys()),
                         [](const ::testing::TestParamInfo<Journey>& info) { return info.param.name; });

} // namespace
