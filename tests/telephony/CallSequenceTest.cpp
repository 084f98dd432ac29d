// SPDX-License-Identifier: GPL-3.0-or-later
// Calls as real exchanges and operators produce them: one right after the other, the caller's
// number before the first ring, callers who give up while it rings.
#include "telephony/EngineRig.h"

#include "common/TextCodec.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

const QString First = QStringLiteral("13812345678");
const QString Second = QStringLiteral("13905912345");

QString missed(int id, const QString& tel, int dur)
{
    return QStringLiteral("%1 type=0 status=0 tel=%2 cust=-999/未知 loc=未知 rec=0 dur=%3 line=1")
        .arg(id)
        .arg(tel)
        .arg(dur);
}

QString answered(int id, const QString& tel, int dur)
{
    return QStringLiteral(
               "%1 type=0 status=1 tel=%2 cust=-999/未知 loc=未知 rec=wavefile/%1.wav dur=%3 line=1")
        .arg(id)
        .arg(tel)
        .arg(dur);
}

} // namespace

// The next caller rings while the engine is still finishing the call before: the box has queued
// the new ring and number behind the old call's end, and they must survive the end of that call.
TEST(CallSequence, CallRingingRightAfterTheLastOneEndedIsTaken)
{
    for (const int gapMs : {0, 50, 150}) {
        SCOPED_TRACE(gapMs);
        EngineRig t;
        t.box.startCall(0, First);
        t.run(400);
        t.box.stopCall(0); // just after a poll, so the next poll sees both calls
        t.clock.advance(gapMs);
        t.box.startCall(0, Second);
        t.run(600); // the end of the first call, then the ring and the number of the second
        EXPECT_EQ(t.line().PhoneNumber, Second);
        t.box.handsetOffHook(0);
        t.run(200);
        t.run(2000);
        t.box.handsetOnHook(0);
        t.run(200);
        EXPECT_EQ(t.rows(), QStringList({missed(1, First, 0), answered(2, Second, 2)}));
        EXPECT_EQ(t.line().LineState, LineStateCode::Idle);
    }
}

// What the box still holds of a call that ended is not taken for a new call.
TEST(CallSequence, EventsOfTheEndedCallAreDropped)
{
    EngineRig t;
    t.box.startCall(0, First);
    t.run(400);
    t.box.handsetOffHook(0);
    t.run(1000);
    t.box.remoteHangUp(0);
    t.box.dtmf(0, QStringLiteral("5"));
    t.box.handsetOnHook(0);
    t.run(200);
    EXPECT_EQ(t.box.pendingEvents(0), 0);
    t.run(1000);
    EXPECT_EQ(t.rows(), QStringList({answered(1, First, 1)}));
    EXPECT_EQ(t.states, std::vector<LineStateCode>({Idle, Ringing, Talking, Idle}));
}

TEST(CallSequence, NumberBeforeTheFirstRingBelongsToThatCall)
{
    struct Case
    {
        const char* name;
        std::function<void(EngineRig&)> script;
        QStringList rows;
    };
    const Case cases[] = {
        {"missed after five rings",
         [](EngineRig& t) {
             t.box.startCall(0, Second, true);
             t.run(16600); // the number, then rings at 0.5, 4.5, 8.5, 12.5 and 16.5 s
             EXPECT_EQ(t.line().RingCount, 5);
             t.box.stopCall(0);
             t.run(200);
         },
         {missed(1, Second, 16)}},
        {"answered at the third ring",
         [](EngineRig& t) {
             t.box.startCall(0, Second, true);
             t.run(8600);
             EXPECT_EQ(t.line().RingCount, 3);
             t.box.handsetOffHook(0);
             t.run(200);
             t.run(3000);
             t.box.handsetOnHook(0);
             t.run(200);
         },
         {answered(1, Second, 3)}},
        {"followed by no ring, then a call without a number",
         [](EngineRig& t) {
             t.box.callerNumber(0, Second);
             t.run(10000);
             EXPECT_TRUE(t.rows().isEmpty());
             for (int ring = 1; ring <= 5; ++ring) {
                 t.box.ring(0);
                 t.run(200);
                 EXPECT_EQ(t.line().IncomingFlag, ring == 5) << "ring " << ring;
             }
             t.box.stopCall(0);
             t.run(200);
         },
         {missed(1, QString(), 0)}},
        {"the number between the rings, as before",
         [](EngineRig& t) {
             t.box.startCall(0, Second);
             t.run(8200);
             t.box.stopCall(0);
             t.run(200);
         },
         {missed(1, Second, 8)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineRig t;
        c.script(t);
        EXPECT_EQ(t.rows(), c.rows);
        // The window never lost the number once it had it.
        const QStringList captions = t.views[0]->actions.filter(QStringLiteral("caption "));
        if (!c.rows.first().contains(QStringLiteral("tel= "))) {
            EXPECT_EQ(captions, QStringList({"caption 来电号码" + Second + "..."}));
        }
    }
}

TEST(CallSequence, NumberLongBeforeTheRingIsForgotten)
{
    EngineRig t;
    t.box.callerNumber(0, Second);
    t.run(LineEngine::EarlyNumberLimitMs + 200);
    t.box.ring(0);
    t.run(200);
    EXPECT_EQ(t.line().LineState, LineStateCode::Ringing);
    EXPECT_FALSE(t.line().IncomingFlag);
    EXPECT_TRUE(t.line().PhoneNumber.isEmpty());
}

TEST(CallSequence, CallerHangingUpWhileItRingsLeavesOneMissedCall)
{
    struct Case
    {
        const char* name;
        bool withNumber;
        QStringList rows;
    };
    for (const Case& c : {Case{"with a number", true, {missed(1, First, 4)}},
                          Case{"without a number",
                               false,
                               {"1 type=0 status=0 tel= cust=-999/ loc=未知 rec=0 dur=8 line=1"}}}) {
        SCOPED_TRACE(c.name);
        EngineRig t;
        if (c.withNumber) {
            t.box.startCall(0, First);
        } else {
            t.box.ring(0);
            t.run(4000);
            t.box.ring(0);
        }
        t.run(4200); // two rings
        EXPECT_EQ(t.line().RingCount, 2);
        t.box.remoteHangUp(0);
        t.box.stopCall(0); // some exchanges report both
        t.run(1000);
        EXPECT_EQ(t.rows(), c.rows);
        EXPECT_EQ(t.line().LineState, LineStateCode::Idle);
    }
}

// The caller's number comes only after the handset was lifted: the call goes on as it is, and
// the number only tells the window who is calling.
TEST(CallSequence, NumberAfterOffHookOnlyShowsTheCaller)
{
    EngineRig t;
    t.line().RejectEnabled = true;
    t.data.exec(QStringLiteral("insert into spec_phone(Tel, type) values(?, 2)"), {Second});
    t.views[0]->addCustomer(Second, 9, QStringLiteral("李四"));
    t.box.ring(0);
    t.run(200);
    t.box.handsetOffHook(0);
    t.run(200);
    t.run(3000);
    t.box.callerNumber(0, Second);
    t.run(200);
    EXPECT_EQ(t.views[0]->caption, "来电号码" + Second + "...");
    EXPECT_EQ(t.views[0]->nameRow, "李四");
    EXPECT_TRUE(t.views[0]->visible);
    t.run(2000);
    t.box.handsetOnHook(0);
    t.run(200);
    EXPECT_EQ(t.states, std::vector<LineStateCode>({Idle, Ringing, Talking, Idle}));
    EXPECT_EQ(t.driverCalls(),
              QStringList({"startRecordFile <data>/wavefile/1.wav -> 1", "stopRecordFile 1", "hangUp"}));
    EXPECT_EQ(t.rows(), QStringList({"1 type=0 status=1 tel=" + Second +
                                     " cust=9/李四 loc=未知 rec=wavefile/1.wav dur=5 line=1"}));
}

// A number that comes while a call with a known number is under way belongs to another caller
// waiting: the call keeps its own number, on an outgoing and on an incoming talk.
TEST(CallSequence, NumberDuringATalkWithAKnownNumberLeavesTheCallAsItIs)
{
    EngineRig t;
    t.box.setHeadset(0, true);
    t.engine->settings().prenbr = QStringLiteral("0");
    ASSERT_EQ(t.engine->AutoCall(0, QStringLiteral("88001234")), QString());
    t.run(6000);
    t.box.remoteAnswer(0);
    t.run(1000);
    t.box.callerNumber(0, Second);
    t.run(1000);
    t.line().HangUpRequest = true;
    t.run(200);
    t.box.startCall(0, First);
    t.run(400);
    t.box.handsetOffHook(0);
    t.run(1000);
    t.box.callerNumber(0, Second);
    t.run(1000);
    t.box.handsetOnHook(0);
    t.run(200);
    const QStringList rows = t.rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0].contains(" type=1 status=1 tel=88001234 ")) << rows[0].toStdString();
    EXPECT_TRUE(rows[1].contains(" type=0 status=1 tel=" + First + " ")) << rows[1].toStdString();
}

// Picked up at the third ring of a call without caller ID: the operator still gets the window.
TEST(CallSequence, CallPickedUpBeforeItWasAnnouncedShowsTheWindow)
{
    EngineRig t;
    t.box.ring(0);
    t.run(4000);
    t.box.ring(0);
    t.run(4000);
    t.box.ring(0);
    t.run(200);
    EXPECT_FALSE(t.views[0]->visible);
    t.box.handsetOffHook(0);
    t.run(200);
    EXPECT_TRUE(t.views[0]->visible);
    EXPECT_EQ(t.views[0]->caption, "来电号码...");
    EXPECT_EQ(t.views[0]->nameRow, "未知");
    EXPECT_TRUE(t.line().IncomingFlag);
    t.run(1000);
    t.box.handsetOnHook(0);
    t.run(200);
    EXPECT_EQ(t.rows(), QStringList({answered(1, QString(), 1)}));
}

// A call the window never looked up is not stored under the customer of the call before.
TEST(CallSequence, CallWithoutNumberAfterAKnownCallerIsNobodys)
{
    EngineRig t;
    t.views[0]->addCustomer(First, 7, QStringLiteral("张三"));
    t.box.startCall(0, First);
    t.run(400);
    t.box.stopCall(0);
    t.run(200);
    t.box.ring(0);
    t.run(4000);
    t.box.ring(0);
    t.run(200);
    t.box.remoteHangUp(0);
    t.run(200);
    EXPECT_EQ(t.rows(),
              QStringList({"1 type=0 status=0 tel=" + First + " cust=7/张三 loc=未知 rec=0 dur=0 line=1",
                           "2 type=0 status=0 tel= cust=-999/ loc=未知 rec=0 dur=4 line=1"}));
}

// The location of the number is stored with the call, found by the national form of the number;
// the number itself is stored as it came.
TEST(CallSequence, CallerLocationIsStored)
{
    for (const QString& number : {Second, "+86" + Second, "0086" + Second}) {
        SCOPED_TRACE(number.toStdString());
        EngineRig t;
        t.views[0]->setLocation(QStringLiteral("福建福州"));
        t.box.startCall(0, number);
        t.run(400);
        t.box.stopCall(0);
        t.run(200);
        EXPECT_TRUE(t.views[0]->actions.contains("locate " + Second));
        EXPECT_EQ(t.rows(), QStringList({"1 type=0 status=0 tel=" + number +
                                         " cust=-999/未知 loc=福建福州 rec=0 dur=0 line=1"}));
    }
}

TEST(CallSequence, LookupErrorIsShownAndTheCallFiledUnderNobody)
{
    EngineRig t;
    t.views[0]->failLookups(QStringLiteral("database is locked"));
    t.box.startCall(0, First);
    t.run(400);
    EXPECT_TRUE(t.display.statusHistory.contains("线路1查询来电客户失败：database is locked"));
    // It stays in the status bar while the call lasts.
    EXPECT_EQ(t.display.statusHistory.last(), "线路1-响铃...   线路1查询来电客户失败：database is locked");
    t.box.stopCall(0);
    t.run(200);
    EXPECT_EQ(t.rows(),
              QStringList({"1 type=0 status=0 tel=" + First + " cust=/ loc=未知 rec=0 dur=0 line=1"}));
    QFile debugLog(t.data.file("debug.log")); // written even with the debug setting off
    ASSERT_TRUE(debugLog.open(QIODevice::ReadOnly));
    EXPECT_TRUE(
        TextCodec::decodeGbk(debugLog.readAll()).text.contains("线路1查询来电客户失败：database is locked"));
}
