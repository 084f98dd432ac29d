// SPDX-License-Identifier: GPL-3.0-or-later
// No call is lost when the database refuses its row or the program ends: rows wait in the
// recovery file of the data folder, and closing the program finishes the calls under way.
#include "telephony/EngineRig.h"

#include "common/TextCodec.h"
#include "telephony/CallRecoveryFile.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

const QString Caller = QStringLiteral("13812345678");

void missedCall(EngineRig& t, int line = 0)
{
    t.box.startCall(line, Caller);
    t.run(400);
    t.box.stopCall(line);
    t.run(200);
}

CallRecoveryFile::Contents recoveryFile(const EngineRig& t)
{
    CallRecoveryFile::Contents contents;
    EXPECT_TRUE(CallRecoveryFile(t.data.path()).read(&contents));
    return contents;
}

QString debugLog(const EngineRig& t)
{
    QFile file(t.data.file("debug.log"));
    return file.open(QIODevice::ReadOnly) ? TextCodec::decodeGbk(file.readAll()).text : QString();
}

} // namespace

TEST(CallRecovery, RowsWaitingAtACrashAreStoredFirstAtTheNextStart)
{
    EngineRig t;
    t.data.exec(QStringLiteral("alter table call_info rename to call_info_away"));
    missedCall(t);
    missedCall(t);
    EXPECT_EQ(t.engine->unsavedRowCount(), 2);
    ASSERT_EQ(recoveryFile(t).waiting.size(), 2);
    EXPECT_EQ(recoveryFile(t).waiting.at(1).call_id, 2);

    t.data.exec(QStringLiteral("alter table call_info_away rename to call_info"));
    t.restart();
    EXPECT_EQ(t.engine->storeRecoveredCalls(), 2);
    EXPECT_EQ(t.display.statusHistory.last(), "已补存上次未保存的2条通话记录");
    EXPECT_TRUE(debugLog(t).contains("已补存上次未保存的2条通话记录"));
    EXPECT_FALSE(QFile::exists(CallRecoveryFile(t.data.path()).path()));
    missedCall(t);
    EXPECT_EQ(t.rows().size(), 3);
    EXPECT_TRUE(t.rows().last().startsWith("3 type=0 status=0 tel=" + Caller))
        << t.rows().last().toStdString();
}

// A crash after a waiting row was stored but before the file said so: the row is not stored twice.
TEST(CallRecovery, RowStoredBeforeTheCrashIsNotStoredAgain)
{
    EngineRig t;
    t.data.exec(QStringLiteral("alter table call_info rename to call_info_away"));
    missedCall(t);
    const CallRecoveryFile::Contents left = recoveryFile(t);
    t.data.exec(QStringLiteral("alter table call_info_away rename to call_info"));
    t.engine->shutdown(); // the waiting row is stored as the program closes...
    ASSERT_EQ(t.rows().size(), 1);
    ASSERT_TRUE(CallRecoveryFile(t.data.path()).write(left)); // ...but the file still lists it
    t.restart();
    EXPECT_EQ(t.engine->storeRecoveredCalls(), 0);
    EXPECT_EQ(t.rows().size(), 1);
    EXPECT_TRUE(recoveryFile(t).isEmpty());
}

// A row the database will never take is set aside with its error; the rows after it are stored.
TEST(CallRecovery, RowRefusedForGoodDoesNotHoldUpTheOthers)
{
    EngineRig t;
    t.data.exec(QStringLiteral("insert into call_info(call_id, call_tel, rec_file) values(1, 'taken', '')"));
    missedCall(t); // call 1: its id is taken
    missedCall(t);
    EXPECT_EQ(t.engine->unsavedRowCount(), 0);
    EXPECT_EQ(t.engine->setAsideRowCount(), 1);
    ASSERT_EQ(t.rows().size(), 2);
    EXPECT_TRUE(t.rows().at(1).startsWith("2 type=0 status=0 tel=" + Caller));
    const CallRecoveryFile::Contents file = recoveryFile(t);
    ASSERT_EQ(file.setAside.size(), 1);
    EXPECT_EQ(file.setAside.first().record.call_id, 1);
    EXPECT_EQ(file.setAside.first().record.call_tel, Caller);
    EXPECT_TRUE(file.setAside.first().error.contains("UNIQUE")) << file.setAside.first().error.toStdString();
    EXPECT_TRUE(file.waiting.isEmpty());
    EXPECT_TRUE(debugLog(t).contains("通话记录1无法保存"));

    // It stays set aside at the next start, and the call ids go on after it.
    t.restart();
    t.engine->setNextCallId(1);
    EXPECT_EQ(t.engine->storeRecoveredCalls(), 0);
    EXPECT_EQ(t.engine->NextCallId(), 2);
    EXPECT_EQ(recoveryFile(t).setAside.size(), 1);
}

TEST(CallRecovery, ClosingTheProgramFinishesTheCallOnEveryLine)
{
    EngineRig t(2);
    t.box.startCall(0, Caller);
    t.box.startCall(1, QStringLiteral("88001234"));
    t.run(400);
    t.box.handsetOffHook(0);
    t.box.handsetOffHook(1);
    t.run(200);
    t.run(3000);
    ASSERT_EQ(t.line(0).LineState, LineStateCode::Talking);
    ASSERT_EQ(t.line(1).LineState, LineStateCode::Talking);
    t.engine->shutdown();
    t.engine->shutdown(); // once only
    EXPECT_EQ(t.clock.activeTimers(), 0);
    EXPECT_TRUE(t.box.recordingFile(0).isEmpty());
    EXPECT_TRUE(t.box.recordingFile(1).isEmpty());
    const QStringList rows = t.rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0),
              "1 type=0 status=1 tel=" + Caller + " cust=-999/未知 loc=未知 rec=wavefile/1.wav dur=3 line=1");
    EXPECT_EQ(rows.at(1),
              "2 type=0 status=1 tel=88001234 cust=-999/未知 loc=未知 rec=wavefile/2.wav dur=3 line=2");
    EXPECT_EQ(WaveFile::readInfo(t.data.file("wavefile/1.wav"))->durationMs, 3000);
}

TEST(CallRecovery, ClosingTheProgramWhileItRingsLogsTheMissedCall)
{
    EngineRig t;
    t.box.startCall(0, Caller);
    t.run(400);
    t.engine->shutdown();
    EXPECT_EQ(t.rows(), QStringList({"1 type=0 status=0 tel=" + Caller +
                                     " cust=-999/未知 loc=未知 rec=0 dur=0 line=1"}));
}
