// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/EngineRig.h"

#include "common/TextCodec.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Eleven digits with no prefix, so no scenario strips or locates it unless it sets that up.
const QString Caller = QStringLiteral("13812345678");

// One call (or a few) replayed from a script, with what the line went through, what the driver
// was told and what call_info holds afterwards.
struct Scenario
{
    // Also the gtest name of the case, through the generator given to INSTANTIATE_TEST_SUITE_P.
    std::string name;
    std::function<void(EngineRig&)> prepare; // settings, line fields, database rows
    std::function<void(EngineRig&)> script;
    // Every state the line went through in order, starting from Idle.
    std::vector<LineStateCode> states;
    // Driver calls in the order made, as the rig writes them.
    QStringList driverCalls;
    // One formatted call_info row per stored call, in call id order.
    QStringList rows;
    std::function<void(EngineRig&)> check; // what only this scenario shows
};

// gtest prints the scenario by this name when a case fails, instead of the struct's bytes.
void PrintTo(const Scenario& s, std::ostream* os)
{
    *os << s.name;
}

// Ring and number take two polls, lifting the handset one, then the talk and one poll for hanging
// up. The rows show the talk time as dur, for example 10000 ms gives dur=10.
void answeredOnHandset(EngineRig& t, int talkMs)
{
    t.box.startCall(0, Caller);
    t.run(400); // ring, caller number
    t.box.handsetOffHook(0);
    t.run(200);
    t.run(talkMs);
    t.box.handsetOnHook(0);
    t.run(200);
}

// Across the scenarios, type 2 is rejected when the line's RejectEnabled is set, and type 0 is
// answered but not recorded.
void blacklist(EngineRig& t, const QString& number, int type)
{
    t.data.exec(QStringLiteral("insert into spec_phone(Tel, type) values(?, ?)"), {number, type});
}

// A headset on the line and no outside-line prefix, for calls dialled from the window.
void headsetWithoutPrefix(EngineRig& t)
{
    t.box.setHeadset(0, true);
    // With prenbr "0" the driver is asked for 088001234, while the stored row keeps 88001234.
    t.engine->settings().prenbr = QStringLiteral("0");
}

// Dials 88001234 from the call window and waits until the dialling has finished.
void dialFromWindow(EngineRig& t)
{
    // AutoCall returns an empty string once it accepts the number. 6000 ms covers going off hook
    // at 0 ms and the dial starting at 400 ms.
    EXPECT_EQ(t.engine->AutoCall(0, QStringLiteral("88001234")), QString());
    t.run(6000);
}

// The first recording is named after call id 1, and the rig shows the driver's handle 1 after the
// arrow.
const QString Recording1 = QStringLiteral("startRecordFile <data>/wavefile/1.wav -> 1");

std::vector<Scenario> scenarios()
{
    return {
        {"IncomingAnsweredOnHandset",
         [](EngineRig& t) { t.views[0]->addCustomer(Caller, 7, QStringLiteral("张三")); },
         [](EngineRig& t) { answeredOnHandset(t, 10000); },
         {Idle, Ringing, Talking, Idle},
         {Recording1, "stopRecordFile 1", "hangUp"},
         {"1 type=0 status=1 tel=13812345678 cust=7/张三 loc=未知 rec=wavefile/1.wav dur=10 line=1"},
         [](EngineRig& t) {
             EXPECT_TRUE(t.views[0]->actions.contains("caption 来电号码13812345678..."));
             EXPECT_TRUE(t.views[0]->actions.contains("show"));
             EXPECT_EQ(t.display.buttonHistory.last(), "0:空闲/0");
             EXPECT_TRUE(t.display.statusHistory.contains("线路1-通话中... "));
         }},

        {"AnsweredFromWindowWithHeadset",
         [](EngineRig& t) { t.box.setHeadset(0, true); },
         [](EngineRig& t) {
             t.box.startCall(0, Caller);
             t.run(400);
             // While the call rings with a headset, the window shows its answer button.
             EXPECT_TRUE(t.views[0]->shown[CallButton::Answer]);
             // The answer goes off hook through the driver and enables the microphone and speaker.
             // The handset is never lifted.
             t.line().AnswerRequest = true; // the window's answer button
             t.run(5000);
             t.box.remoteHangUp(0);
             t.run(200);
         },
         {Idle, Ringing, Talking, Idle},
         {"offHook", "enableMicSpk 1", "enableMic 1", Recording1, "stopRecordFile 1", "enableMicSpk 0",
          "enableMic 0", "hangUp", "enableMicSpk 0", "enableMic 0"},
         {"1 type=0 status=1 tel=13812345678 cust=-999/未知 loc=未知 rec=wavefile/1.wav dur=5 line=1"},
         {}},

        {"HandsetLiftedDuringHeadsetTalkKeepsTheRecording",
         [](EngineRig& t) { t.box.setHeadset(0, true); },
         [](EngineRig& t) {
             t.box.startCall(0, Caller);
             t.run(400);
             t.line().AnswerRequest = true;
             t.run(3000);
             // The same call goes on. One recording spans both parts, 3000 + 2000 ms.
             t.box.handsetOffHook(0); // the operator moves from the headset to the handset
             t.run(2000);
             t.box.handsetOnHook(0);
             t.run(200);
         },
         {Idle, Ringing, Talking, Idle},
         {"offHook", "enableMicSpk 1", "enableMic 1", Recording1, "stopRecordFile 1", "enableMicSpk 0",
          "enableMic 0", "hangUp", "enableMicSpk 0", "enableMic 0"},
         {"1 type=0 status=1 tel=13812345678 cust=-999/未知 loc=未知 rec=wavefile/1.wav dur=5 line=1"},
         [](EngineRig& t) {
             const auto info = WaveFile::readInfo(t.data.file("wavefile/1.wav"));
             ASSERT_TRUE(info.has_value());
             EXPECT_EQ(info->durationMs, 5000); // the whole talk, not only the part after the handset
         }},

        {"RejectedByButton",
         {},
         [](EngineRig& t) {
             t.box.startCall(0, Caller);
             t.run(400);
             t.line().HangUpRequest = true; // the window's reject button
             t.run(200);
         },
         {Idle, Ringing, Idle},
         {"offHook", "hangUp", "hangUp"},
         {"1 type=0 status=2 tel=13812345678 cust=-999/未知 loc=未知 rec=0 dur=0 line=1"},
         [](EngineRig& t) {
             // The request set at 400 ms answers at the 600 ms poll and hangs up at 1000 ms.
             // hangUp is called twice, and the box ends with no call.
             EXPECT_EQ(t.stamped.stamps, QStringList({"600 offHook", "1000 hangUp", "1000 hangUp"}));
             EXPECT_FALSE(t.box.isCalling(0));
         }},

        {"BlacklistedCallerRejectedWhenEnabled",
         [](EngineRig& t) {
             // Rejection of listed callers applies only while RejectEnabled is set.
             t.line().RejectEnabled = true;
             blacklist(t, QStringLiteral("13900000000"), 2);
         },
         [](EngineRig& t) {
             t.box.startCall(0, QStringLiteral("13900000000"));
             t.run(400);
         },
         {Idle}, // rung, announced and rejected within the first poll
         {"offHook", "hangUp", "hangUp"},
         {"1 type=0 status=2 tel=13900000000 cust=-999/未知 loc=未知 rec=0 dur=0 line=1"},
         [](EngineRig& t) {
             // Everything happens within the first two polls: off hook at 200 ms, then both
             // hang-ups at 600 ms.
             EXPECT_EQ(t.stamped.stamps, QStringList({"200 offHook", "600 hangUp", "600 hangUp"}));
         }},

        {"MissedCallOnMailboxLine",
         [](EngineRig& t) { t.line().SpeechMode = 2; },
         [](EngineRig& t) {
             t.box.startCall(0, Caller);
             // 8200 ms is enough for three rings of the simulated box.
             t.run(8200); // three rings
             EXPECT_EQ(t.line().RingCount, 3);
             t.box.stopCall(0);
             t.run(200);
         },
         {Idle, Ringing, Idle},
         {"hangUp"},
         {"1 type=0 status=0 tel=13812345678 cust=-999/未知 loc=未知 rec=0 dur=8 line=1"},
         [](EngineRig& t) {
             // The button texts follow the ring through the mode's 启动信箱 label and return to idle
             // at the end.
             EXPECT_TRUE(t.display.buttonHistory.contains("0:电话呼入\n启动信箱/2"));
             EXPECT_TRUE(t.display.buttonHistory.contains("0:响铃...\n启动信箱/2"));
             EXPECT_EQ(t.display.buttonHistory.last(), "0:空闲\n启动信箱/0");
         }},

        {"NumberlessCallAnnouncedAtFifthRingThenNumberArrives",
         {},
         [](EngineRig& t) {
             // Each ring gets its own poll. Only the fifth ring announces a call that has no
             // number.
             for (int ring = 1; ring <= 5; ++ring) {
                 t.box.ring(0);
                 t.run(200);
                 EXPECT_EQ(t.line().IncomingFlag, ring == 5) << "ring " << ring;
             }
             // The number that comes after the announcement starts a second call, so two rows are
             // stored.
             t.box.callerNumber(0, Caller);
             t.run(200);
             t.box.stopCall(0);
             t.run(200);
         },
         {Idle, Ringing, Idle},
         {"hangUp"},
         {"1 type=0 status=0 tel= cust=-999/未知 loc=未知 rec=0 dur=0 line=1",
          "2 type=0 status=0 tel=13812345678 cust=-999/未知 loc=未知 rec=0 dur=0 line=1"},
         [](EngineRig& t) {
             const QStringList& a = t.views[0]->actions;
             // The numberless caption must come before the caption with the number.
             EXPECT_LT(a.indexOf("caption 来电号码..."), a.indexOf("caption 来电号码13812345678..."));
         }},

        {"SwitchboardPrefixRemovedButNotWhenAlone",
         [](EngineRig& t) {
             // "9" is stripped from the front of the caller's number. A number that is just "9" is
             // kept whole.
             t.engine->settings().inprenbr = QStringLiteral("9");
             t.engine->settings().ifoutform = true;
             // While the program is not active, the engine raises notices instead of showing the
             // window.
             t.display.active = false;
             t.views[0]->setLocation(QStringLiteral("北京"));
         },
         [](EngineRig& t) {
             t.box.startCall(0, QStringLiteral("913812345678"));
             t.run(400);
             // The same caller reported once more stays the same call.
             t.box.callerNumber(0, QStringLiteral("913812345678"));
             t.run(200);
             t.box.stopCall(0);
             t.run(200);
             t.box.startCall(0, QStringLiteral("9"));
             t.run(400);
             t.box.stopCall(0);
             t.run(200);
         },
         {Idle, Ringing, Idle, Ringing, Idle},
         {"hangUp", "hangUp"},
         {"1 type=0 status=0 tel=13812345678 cust=-999/未知 loc=北京 rec=0 dur=0 line=1",
          "2 type=0 status=0 tel=9 cust=-999/未知 loc=北京 rec=0 dur=0 line=1"},
         [](EngineRig& t) {
             // The program was not active: notices instead of the window.
             EXPECT_EQ(t.display.notices,
                       QStringList({"有电话[13812345678]呼入\n[北京]", "有电话[9]呼入\n[北京]"}));
             EXPECT_FALSE(t.views[0]->actions.contains("show"));
             EXPECT_EQ(t.views[0]->lookups, 2);
         }},

        {"NonIntegerCallerNumberIsEmpty",
         [](EngineRig& t) {
             // Both listed types name "P". The caller is neither rejected nor left unrecorded,
             // because a number that is not an integer is stored empty and matches no entry.
             t.line().RejectEnabled = true;
             blacklist(t, QStringLiteral("P"), 2);
             blacklist(t, QStringLiteral("P"), 0);
         },
         [](EngineRig& t) {
             t.box.startCall(0, QStringLiteral("P"));
             t.run(400);
             t.box.handsetOffHook(0);
             t.run(200);
             t.run(2000);
             t.box.handsetOnHook(0);
             t.run(200);
         },
         {Idle, Ringing, Talking, Idle},
         {Recording1, "stopRecordFile 1", "hangUp"},
         {"1 type=0 status=1 tel= cust=-999/未知 loc=未知 rec=wavefile/1.wav dur=2 line=1"},
         [](EngineRig& t) { EXPECT_TRUE(t.views[0]->actions.contains("caption 来电号码...")); }},

        {"RingDuringOutgoingTalkEndsThatCallFirst",
         [](EngineRig& t) { t.box.setHeadset(0, true); },
         [](EngineRig& t) {
             // The headset lets the window dial without the handset. The ring during that talk
             // ends the outgoing call before it counts as incoming.
             EXPECT_EQ(t.engine->AutoCall(0, QStringLiteral("88001234")), QString());
             t.run(5000);
             t.box.ring(0);
             t.run(200);
             // After one ring the call is counted but not yet announced.
             EXPECT_EQ(t.line().RingCount, 1);
             EXPECT_FALSE(t.line().IncomingFlag);
             t.box.callerNumber(0, Caller);
             t.run(200);
             t.box.stopCall(0);
             t.run(200);
         },
         {Idle, Dialling, OutgoingTalk, Ringing, Idle},
         {"enableMicSpk 1", "enableMic 1", "offHook", "startDial 88001234 mode=0", Recording1,
          "stopRecordFile 1", "enableMicSpk 0", "enableMic 0", "hangUp", "enableMicSpk 0", "enableMic 0",
          "hangUp", "enableMicSpk 0", "enableMic 0"},
         {"1 type=1 status=0 tel=88001234 cust=-999/未知 loc=未知 rec=wavefile/1.wav dur=3 line=1",
          "2 type=0 status=0 tel=13812345678 cust=-999/未知 loc=未知 rec=0 dur=0 line=1"},
         {}},

        {"DoNotRecordListedCaller",
         [](EngineRig& t) { blacklist(t, Caller, 0); },
         [](EngineRig& t) { answeredOnHandset(t, 2000); },
         {Idle, Ringing, Talking, Idle},
         {"hangUp"},
         {"1 type=0 status=1 tel=13812345678 cust=-999/未知 loc=未知 rec=0 dur=2 line=1"},
         {}},

        {"DontRecordMidCallKeepsThePartRecorded",
         {},
         [](EngineRig& t) {
             // Five seconds are recorded before DontRecord, then three more seconds of talk. The
             // file keeps only the first five seconds, while dur counts all eight.
             t.box.startCall(0, Caller);
             t.run(400);
             t.box.handsetOffHook(0);
             t.run(200);
             t.run(5000);
             t.engine->DontRecord(0); // the window's don't-record button
             // The button is disabled at once. It is enabled again after the call.
             EXPECT_FALSE(t.views[0]->enabled[CallButton::NoRecord]);
             t.run(3000);
             t.box.handsetOnHook(0);
             t.run(200);
         },
         {Idle, Ringing, Talking, Idle},
         {Recording1, "stopRecordFile 1", "hangUp"},
         {"1 type=0 status=1 tel=13812345678 cust=-999/未知 loc=未知 rec=wavefile/1.wav dur=8 line=1"},
         [](EngineRig& t) {
             const auto info = WaveFile::readInfo(t.data.file("wavefile/1.wav"));
             ASSERT_TRUE(info.has_value());
             EXPECT_EQ(info->durationMs, 5000);
             EXPECT_TRUE(t.views[0]->enabled[CallButton::NoRecord]); // ready for the next call
         }},

        {"RecordingStartFailureNamesTheChannel",
         [](EngineRig& t) { t.engine->settings().RecordFolder = t.data.file("missing/"); },
         [](EngineRig& t) { answeredOnHandset(t, 2000); },
         {Idle, Ringing, Talking, Idle},
         {"startRecordFile <data>/missing/1.wav -> -1", "hangUp"},
         {"1 type=0 status=1 tel=13812345678 cust=-999/未知 loc=未知 rec=0 dur=2 line=1 "
          "remark=录音失败：录音文件夹不存在"},
         [](EngineRig& t) { EXPECT_TRUE(t.display.statusHistory.contains("0号线路录音出错！")); }},

        {"OutgoingOnHandsetWithRingBackWindowHidden",
         [](EngineRig& t) {
             // With ifshowform set, an outgoing call sets the caption but never shows the window.
             t.engine->settings().ifshowform = true;
             t.views[0]->addCustomer(Caller, 7, QStringLiteral("张三"));
         },
         [](EngineRig& t) {
             t.box.handsetOffHook(0);
             t.run(200);
             // Digits dialled on the handset become the line's number before the ring-back comes.
             t.box.handsetDigits(0, Caller);
             t.run(200);
             EXPECT_EQ(t.line().PhoneNumber, Caller);
             t.box.ringBack(0, Caller);
             t.run(200);
             t.box.remoteAnswer(0);
             t.run(200);
             t.run(3000);
             t.box.handsetOnHook(0);
             t.run(200);
         },
         {Idle, OffHook, RingBack, OutgoingTalk, Idle},
         {Recording1, "stopRecordFile 1", "hangUp"},
         {"1 type=1 status=1 tel=13812345678 cust=7/张三 loc=未知 rec=wavefile/1.wav dur=3 line=1"},
         [](EngineRig& t) {
             EXPECT_FALSE(t.views[0]->actions.contains("show"));
             EXPECT_TRUE(t.views[0]->actions.contains("caption 正在呼叫13812345678..."));
             EXPECT_EQ(t.views[0]->lookups, 1);
         }},

        {"OutgoingFromWindowWithHeadset",
         headsetWithoutPrefix,
         [](EngineRig& t) {
             // After the dial the window shows its hang-up button.
             dialFromWindow(t);
             EXPECT_TRUE(t.views[0]->shown[CallButton::HangUp]);
             t.line().HangUpRequest = true; // the window's hang-up button
             t.run(200);
         },
         {Idle, Dialling, OutgoingTalk, Idle},
         {"enableMicSpk 1", "enableMic 1", "offHook", "startDial 088001234 mode=0", Recording1, "hangUp",
          "stopRecordFile 1", "enableMicSpk 0", "enableMic 0", "hangUp"},
         {"1 type=1 status=0 tel=88001234 cust=-999/未知 loc=未知 rec=wavefile/1.wav dur=4 line=1"},
         [](EngineRig& t) {
             EXPECT_TRUE(t.display.statusHistory.contains("正在拨叫号码088001234 ..."));
             // The line goes off hook at 0 ms and the dial starts 400 ms later.
             EXPECT_EQ(t.stamped.stamps.mid(0, 2), QStringList({"0 offHook", "400 startDial"}));
         }},

        {"OutgoingFromWindowAnsweredKeepsRecordingTheTalk",
         headsetWithoutPrefix,
         [](EngineRig& t) {
             // A remote answer after the dial makes the call answered: status=1 where the
             // unanswered dial stored status 0.
             dialFromWindow(t);
             t.box.remoteAnswer(0);
             t.run(5000);
             t.line().HangUpRequest = true;
             t.run(200);
         },
         {Idle, Dialling, OutgoingTalk, Idle},
         {"enableMicSpk 1", "enableMic 1", "offHook", "startDial 088001234 mode=0", Recording1, "hangUp",
          "stopRecordFile 1", "enableMicSpk 0", "enableMic 0", "hangUp"},
         {"1 type=1 status=1 tel=88001234 cust=-999/未知 loc=未知 rec=wavefile/1.wav dur=5 line=1"},
         [](EngineRig& t) {
             EXPECT_FALSE(t.display.statusHistory.contains("0号线路录音出错！"));
             // The file holds the ringing and the talk: more than the five talking seconds.
             EXPECT_GT(QFileInfo(t.data.file("wavefile/1.wav")).size(), 5 * 8000 * 2);
         }},

        {"NoRecordBeforeTheAnswerKeepsWhatWasRecorded",
         headsetWithoutPrefix,
         [](EngineRig& t) {
             // DontRecord before the answer stops the recording before the hang-up. The row still
             // names the file recorded so far.
             dialFromWindow(t);
             t.engine->DontRecord(0);
             t.box.remoteAnswer(0);
             t.run(5000);
             t.line().HangUpRequest = true;
             t.run(200);
         },
         {Idle, Dialling, OutgoingTalk, Idle},
         {"enableMicSpk 1", "enableMic 1", "offHook", "startDial 088001234 mode=0", Recording1,
          "stopRecordFile 1", "hangUp", "enableMicSpk 0", "enableMic 0", "hangUp"},
         {"1 type=1 status=1 tel=88001234 cust=-999/未知 loc=未知 rec=wavefile/1.wav dur=5 line=1"},
         {}},

        {"ARingAfterShowingALoggedCallStartsWithNobody",
         [](EngineRig& t) { t.views[0]->addCustomer(Caller, 7, QStringLiteral("张三")); },
         [](EngineRig& t) {
             // Shows an old call on the idle line and looks its customer up. The next ring must
             // not inherit that customer.
             t.engine->showLoggedCall(0, Caller, 1, 1); // "查看通话" on the idle line
             t.views[0]->LookupCaller();
             t.box.ring(0); // a caller whose number never comes gives up after one ring
             t.run(200);
             t.box.remoteHangUp(0);
             t.run(200);
         },
         {Idle, Ringing, Idle},
         {"hangUp"},
         {"1 type=0 status=0 tel= cust=-999/ loc=未知 rec=0 dur=0 line=1"}, // as on a line never shown
         {}},

        {"CallAnsweredBeforeAnnouncedIsIncomingEvenAfterOutgoing",
         {},
         [](EngineRig& t) {
             // A ring-back that is never answered is stored as an unanswered outgoing call.
             t.box.handsetOffHook(0);
             t.run(200);
             t.box.ringBack(0, QStringLiteral("88001234"));
             t.run(200);
             t.box.handsetOnHook(0);
             t.run(200);
             t.box.ring(0);
             t.run(200);
             // Answering before the number is known still makes the call incoming. Its recording
             // is named after call id 2.
             t.box.handsetOffHook(0); // picked up before the caller's number came
             t.run(200);
             t.box.handsetOnHook(0);
             t.run(200);
         },
         {Idle, OffHook, RingBack, Idle, Ringing, Talking, Idle},
         {"hangUp", "startRecordFile <data>/wavefile/2.wav -> 1", "stopRecordFile 1", "hangUp"},
         {"1 type=1 status=0 tel=88001234 cust=-999/未知 loc=未知 rec=0 dur=0 line=1",
          "2 type=0 status=1 tel= cust=-999/未知 loc=未知 rec=wavefile/2.wav dur=0 line=1"},
         {}},
    };
}

class LineEngineScenario : public ::testing::TestWithParam<Scenario>
{
};

} // namespace

// Each scenario gets a fresh rig. prepare and check are optional; script is always run.
TEST_P(LineEngineScenario, Replay)
{
    const Scenario& s = GetParam();
    EngineRig t;
    if (s.prepare)
        s.prepare(t);
    s.script(t);
    EXPECT_EQ(t.states, s.states);
    EXPECT_EQ(t.driverCalls(), s.driverCalls);
    EXPECT_EQ(t.rows(), s.rows);
    if (s.check)
        s.check(t);
}

// Cases are named after the scenarios, so each name must be unique and made only of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Calls, LineEngineScenario, ::testing::ValuesIn(scenarios()),
                         [](const ::testing::TestParamInfo<Scenario>& info) { return info.param.name; });

namespace {

// The common steps of a voice menu, enough to show the engine's repetition and time-outs: a
// welcome prompt, then a two-prompt menu that repeats when the caller presses nothing.
class TwoPromptMenu : public NullVoiceServices
{
public:
    // Set after the rig is built, because t.prompt creates the files in the rig's data folder.
    QString welcome, first, second;

    // Replaces the line's nodes and play list. Parent -1 loads the welcome level, and any other
    // parent loads the two-prompt menu.
    void LoadMenuLevel(LineEngine& engine, int line, int parent, bool) override
    {
        LineRecord& r = engine.line(line);
        r.MenuNodes.clear();
        r.PlayList.clear();
        if (parent == -1) {
            r.MenuNodes.append(TSpeechLead{-999, "welcome", "", welcome, -1, 1, "", 0, ""});
            r.PlayList << welcome;
        } else {
            r.MenuNodes.append(TSpeechLead{1, "orders", "1", first, -999, 1, "", 0, ""});
            r.MenuNodes.append(TSpeechLead{2, "hours", "2", second, -999, 1, "", 0, ""});
            r.PlayList << first << second;
        }
    }

    // Once the engine has set VoiceStep to 3, the menu starts over. PlayIndex is set to -1, so the
    // increment below plays the first prompt.
    void ContinueAfterPlay(LineEngine& engine, int line) override
    {
        LineRecord& r = engine.line(line);
        if (r.VoiceStep == 3) {
            r.RepeatMenu = 1;
            r.VoiceStep = 0;
            LoadMenuLevel(engine, line, -999, false);
            r.PlayIndex = -1;
        }
        // Each prompt resets the idle count, so time-outs are counted from the end of the last
        // prompt.
        r.IdleTicks = 0;
        ++r.PlayIndex;
        // Past the last prompt of a repeating menu, the repeat timer starts instead of another
        // prompt.
        if (r.PlayIndex >= r.PlayList.size() && r.RepeatMenu)
            r.RepeatTimer = 1;
        // A 400 ms pause of virtual time between prompts, which enters the call's timing.
        engine.clock().pause(400);
        if (r.PlayIndex < r.PlayList.size())
            engine.PlayPrompt(line, r.PlayList.at(r.PlayIndex));
    }
};

int countStarts(const QStringList& calls, const QString& file)
{
    // Counts only starts made with flag=0, the flag PlayPrompt's starts carry in this test.
    return int(calls.filter(QStringLiteral("startPlayFile ") + file + QStringLiteral(" flag=0")).size());
}

} // namespace

TEST(LineEngine, VoiceMenuHeardFourTimesWithoutKeysThenCallEnds)
{
    TwoPromptMenu menu;
    // The rig's voice services are the menu, so the engine calls LoadMenuLevel and
    // ContinueAfterPlay.
    EngineRig t(1, &menu);
    menu.welcome = t.prompt("welcome.wav", 1000);
    menu.first = t.prompt("first.wav", 1000);
    menu.second = t.prompt("second.wav", 1000);
    // Speech mode 1 answers with the voice menu, so the line passes through PlayingPrompt, not
    // Ringing.
    t.line().SpeechMode = 1;

    t.box.startCall(0, Caller);
    t.run(60000);

    // The ring, the number and the welcome prompt come in the first poll.
    EXPECT_EQ(t.states, std::vector<LineStateCode>({Idle, PlayingPrompt, Idle}));
    const QStringList calls = t.driverCalls();
    EXPECT_EQ(countStarts(calls, "<data>/welcome.wav"), 1);
    // Heard in full four times; the fifth start is the repetition that ends the call at once.
    EXPECT_EQ(countStarts(calls, "<data>/second.wav"), 4);
    EXPECT_EQ(countStarts(calls, "<data>/first.wav"), 5);
    ASSERT_GE(calls.size(), 4);
    // The fifth start of first.wav is the fourth entry from the end. The three calls after it end
    // the call.
    const QString lastStart = calls.at(calls.size() - 4);
    EXPECT_TRUE(lastStart.startsWith("startPlayFile <data>/first.wav")) << lastStart.toStdString();
    // The play handle is the text after " -> " in the start entry. stopPlayFile must name it.
    const QString handle = lastStart.section(QStringLiteral(" -> "), 1);
    EXPECT_EQ(calls.mid(calls.size() - 3), QStringList({"closeDoPlay", "stopPlayFile " + handle, "hangUp"}));
    // Welcome from 0.4 s; each round is two prompts with 400 ms pauses and 14 ticks of waiting, so
    // the fourth repetition starts (and the call ends) at 22.6 s.
    EXPECT_EQ(t.rows(),
              QStringList({"1 type=0 status=0 tel=13812345678 cust=-999/未知 loc=未知 rec=0 dur=22 line=1"}));
}

TEST(LineEngine, EndOfRingSoundEndsThePollPass)
{
    EngineRig t(2);
    t.line(0).RingSoundEnabled = true;
    t.line(0).RingFile = t.prompt("ring.wav", 500);

    t.box.startCall(0, Caller);
    t.run(4000); // the second ring finds the call announced and starts the ring sound
    ASSERT_TRUE(t.box.playingFile(0).endsWith("ring.wav"));
    t.run(400);
    t.box.ring(1);
    t.run(200); // line 0 takes the end of the ring sound: line 1 waits
    EXPECT_EQ(t.line(0).PlayHandle, -1);
    EXPECT_EQ(t.box.pendingEvents(1), 1);
    EXPECT_EQ(t.line(1).LineState, LineStateCode::Idle);
    t.run(200);
    EXPECT_EQ(t.line(1).LineState, LineStateCode::Ringing);

    // Answering from the window stops a ring sound that is still playing.
    t.run(3400);
    ASSERT_NE(t.line(0).PlayHandle, -1);
    t.line(0).AnswerRequest = true;
    t.run(200);
    EXPECT_EQ(t.line(0).LineState, LineStateCode::Talking);
    EXPECT_EQ(t.line(0).PlayHandle, -1);
    EXPECT_TRUE(t.box.playingFile(0).isEmpty());
    // Answering closes the play device last, after the other answer steps.
    EXPECT_EQ(t.driverCalls().last(), "closeDoPlay");
}

TEST(LineEngine, RowThatCannotBeStoredIsKeptForTheNextCall)
{
    EngineRig t;
    std::vector<int> logged;
    // callLogged is emitted only for rows actually stored.
    QObject::connect(&t.log, &CallLogRepository::callLogged,
                     [&](const CallRecord& record) { logged.push_back(record.call_id); });

    // Renaming call_info makes the store fail without stopping the line.
    t.data.exec(QStringLiteral("alter table call_info rename to call_info_away"));
    t.box.startCall(0, Caller);
    t.run(400);
    t.box.stopCall(0);
    t.run(200);
    EXPECT_EQ(t.states, std::vector<LineStateCode>({Idle, Ringing, Idle})); // the line is freed all the same
    EXPECT_EQ(t.driverCalls(), QStringList({"hangUp"}));
    // The unstored row is kept in the engine, and the status texts show the count of unstored
    // rows.
    EXPECT_EQ(t.engine->unsavedRowCount(), 1);
    EXPECT_TRUE(t.display.statusHistory.contains("线路1通话记录保存失败  （1条通话记录未保存）"));
    EXPECT_EQ(t.display.statusHistory.last(), "线路1-空闲   （1条通话记录未保存）");
    QFile debugLog(t.data.file("debug.log")); // written even with the debug setting off
    ASSERT_TRUE(debugLog.open(QIODevice::ReadOnly));
    // debug.log is written in GBK, so it is decoded before the search.
    EXPECT_TRUE(TextCodec::decodeGbk(debugLog.readAll()).text.contains("通话记录1保存失败"));
    EXPECT_TRUE(logged.empty());

    // Once the table is back, the next call stores the kept row first, then its own: ids 1 and 2.
    t.data.exec(QStringLiteral("alter table call_info_away rename to call_info"));
    answeredOnHandset(t, 1000);
    EXPECT_EQ(
        t.rows(),
        QStringList(
            {"1 type=0 status=0 tel=13812345678 cust=-999/未知 loc=未知 rec=0 dur=0 line=1",
             "2 type=0 status=1 tel=13812345678 cust=-999/未知 loc=未知 rec=wavefile/2.wav dur=1 line=1"}));
    EXPECT_EQ(logged, std::vector<int>({1, 2}));
    EXPECT_EQ(t.engine->unsavedRowCount(), 0);
    EXPECT_EQ(t.display.statusHistory.last(), "线路1-空闲 ");
}

TEST(LineEngine, PollsOnlyAnOpenBox)
{
    EngineRig t;
    // Stopped and restarted with the device closed: start() sets no timer.
    t.engine->stop();
    t.engine->setDeviceOpen(false);
    t.engine->start();
    EXPECT_EQ(t.clock.activeTimers(), 0);
    t.engine->setDeviceOpen(true);
    t.engine->start();
    // start() on a running engine adds no second timer.
    t.engine->start(); // a second start keeps the one poll
    EXPECT_EQ(t.clock.activeTimers(), 1);
}

TEST(LineEngine, AutoCallRefusesWhatItCannotDial)
{
    EngineRig t;
    EXPECT_EQ(t.engine->AutoCall(3, "88001234"), "没有设备");
    EXPECT_EQ(t.engine->AutoCall(0, "88001234"), "请先拿起话筒"); // no headset, handset down
    t.box.startCall(0, Caller);
    t.run(200);
    // A ringing line is busy. None of the three refusals dials anything.
    EXPECT_EQ(t.engine->AutoCall(0, "88001234"), "线路[1]正忙");
    EXPECT_TRUE(t.box.lastDialled(0).isEmpty());
}
