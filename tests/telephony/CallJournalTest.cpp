// SPDX-License-Identifier: GPL-3.0-or-later
// A call under way when the program dies is not lost: it is journaled from its first event and
// stored at the next start with what was known, marked "程序异常退出，通话记录已补存"; recordings
// go to their calls, and a recording no call owns is shown to the operator once.
#include "telephony/EngineRig.h"

#include "data/Database.h"
#include "telephony/CallRecoveryFile.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <string>

namespace {

const QString Caller = QStringLiteral("13812345678");
const QString Note = QStringLiteral(" remark=程序异常退出，通话记录已补存");

struct CrashCase
{
    std::string name;
    std::function<void(EngineRig&)> beforeCrash;
    QString row; // the row stored at the next start
    std::function<void(EngineRig&)> check;
};

void PrintTo(const CrashCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<CrashCase> crashCases()
{
    return {
        {"Ringing",
         [](EngineRig& t) {
             t.views[0]->addCustomer(Caller, 7, QStringLiteral("张三"));
             t.box.startCall(0, Caller);
             t.run(6000); // stamped at the ring and 5 s later
         },
         "1 type=0 status=0 tel=" + Caller + " cust=7/张三 loc=未知 rec=0 dur=5 line=1" + Note,
         {}},
        {"RingingBeforeTheNumberCame",
         [](EngineRig& t) {
             t.box.ring(0);
             t.run(200);
         },
         "1 type=0 status=0 tel= cust=-999/ loc=未知 rec=0 dur=0 line=1" + Note,
         {}},
        {"TalkingRecorded",
         [](EngineRig& t) {
             t.box.startCall(0, Caller);
             t.run(400);
             t.box.handsetOffHook(0);
             t.run(200);
             t.run(7000);
         },
         "1 type=0 status=1 tel=" + Caller + " cust=-999/未知 loc=未知 rec=wavefile/1.wav dur=7 line=1" +
             Note,
         [](EngineRig& t) {
             EXPECT_EQ(WaveFile::readInfo(t.data.file("wavefile/1.wav"))->durationMs, 7000);
         }},
        {"TalkingUnrecordedTimedByTheLastStamp",
         [](EngineRig& t) {
             t.line().AutoRecord = 0;
             t.box.startCall(0, Caller);
             t.run(400);
             t.box.handsetOffHook(0);
             t.run(200);
             t.run(12000);
         },
         "1 type=0 status=1 tel=" + Caller + " cust=-999/未知 loc=未知 rec=0 dur=10 line=1" + Note,
         {}},
        {"AnsweredAtTheMomentOfTheCrash",
         [](EngineRig& t) {
             t.box.startCall(0, Caller);
             t.run(400);
             t.box.handsetOffHook(0);
             t.run(200); // the recording has its header and no sound yet
         },
         "1 type=0 status=1 tel=" + Caller + " cust=-999/未知 loc=未知 rec=0 dur=0 line=1" + Note,
         [](EngineRig& t) { EXPECT_FALSE(QFile::exists(t.data.file("wavefile/1.wav"))); }},
        {"OutgoingTalk",
         [](EngineRig& t) {
             t.box.handsetOffHook(0);
             t.run(200);
             t.box.ringBack(0, QStringLiteral("88001234"));
             t.run(200);
             t.box.remoteAnswer(0);
             t.run(200);
             t.run(3000);
         },
         "1 type=1 status=1 tel=88001234 cust=-999/未知 loc=未知 rec=wavefile/1.wav dur=3 line=1" + Note,
         {}},
    };
}

class CallJournal : public ::testing::TestWithParam<CrashCase>
{
};

// The journal entry of a recovered call: what the file held before the next start.
int openCalls(const EngineRig& t)
{
    CallRecoveryFile::Contents contents;
    EXPECT_TRUE(CallRecoveryFile(t.data.path()).read(&contents));
    return int(contents.open.size());
}

} // namespace

TEST_P(CallJournal, CallUnderWayAtACrashIsStoredAtTheNextStart)
{
    const CrashCase& c = GetParam();
    EngineRig t;
    c.beforeCrash(t);
    EXPECT_EQ(openCalls(t), 1);
    EXPECT_TRUE(t.rows().isEmpty());
    t.restart(); // the program died: nothing was shut down
    EXPECT_EQ(t.engine->storeRecoveredCalls(), 1);
    EXPECT_EQ(t.rows(), QStringList{c.row});
    EXPECT_EQ(t.display.statusHistory.last(), "已补存上次未保存的1条通话记录");
    EXPECT_EQ(openCalls(t), 0);
    EXPECT_TRUE(t.display.lastingNotices.isEmpty()) << t.display.lastingNotices.join('|').toStdString();
    if (c.check)
        c.check(t);
    // The next call goes on after the recovered one.
    t.box.startCall(0, QStringLiteral("88001234"));
    t.run(400);
    EXPECT_EQ(t.line().CallId, 2);
}

INSTANTIATE_TEST_SUITE_P(Crashes, CallJournal, ::testing::ValuesIn(crashCases()),
                         [](const ::testing::TestParamInfo<CrashCase>& info) { return info.param.name; });

// A call that ends normally leaves no journal behind, and one that rings and stops without ever
// being announced is no call.
TEST(CallJournalFile, GoesWithTheCallsItHolds)
{
    EngineRig t;
    t.box.ring(0);
    t.run(200);
    EXPECT_EQ(openCalls(t), 1);
    t.box.stopCall(0);
    t.run(200);
    EXPECT_FALSE(QFile::exists(CallRecoveryFile(t.data.path()).path()));
    t.box.startCall(0, Caller);
    t.run(400);
    t.box.stopCall(0);
    t.run(200);
    EXPECT_FALSE(QFile::exists(CallRecoveryFile(t.data.path()).path()));
    EXPECT_EQ(t.rows().size(), 1);
}

TEST(CallJournalFile, RecordingsFindTheirCallsOrAreShownOnce)
{
    EngineRig t;
    auto record = [&](const QString& name) {
        WaveWriter w;
        ASSERT_TRUE(w.open(t.data.file(name)));
        w.appendTone(WaveWriter::SampleRate * 2);
        w.close();
    };
    // Call 3 crashed after its recording started and before its journal said so; call 9's row is
    // gone altogether.
    CallRecoveryFile::Contents left;
    CallRecord row;
    row.call_id = 3;
    row.call_tel = Caller;
    row.status = 1;
    row.line_no = 1;
    row.start_time = t.clock.now();
    row.GuiShuDi = QStringLiteral("未知");
    left.open.append({0, row, t.clock.now().addSecs(1)});
    ASSERT_TRUE(CallRecoveryFile(t.data.path()).write(left));
    record("wavefile/3.wav");
    record("wavefile/9.wav");

    t.restart();
    EXPECT_EQ(t.engine->storeRecoveredCalls(), 1);
    EXPECT_EQ(t.rows(), QStringList{"3 type=0 status=1 tel=" + Caller +
                                    " cust=-999/ loc=未知 rec=wavefile/3.wav dur=2 line=1" + Note});
    ASSERT_EQ(t.display.lastingNotices.size(), 1);
    EXPECT_TRUE(t.display.lastingNotices.first().startsWith("录音文件夹中有1个录音没有通话记录：9.wav"))
        << t.display.lastingNotices.first().toStdString();
    EXPECT_TRUE(t.display.statusHistory.contains("录音文件夹中有1个录音没有通话记录：9.wav"));
    EXPECT_TRUE(QFile::exists(t.data.file("wavefile/9.wav"))); // kept for the operator

    t.restart();
    t.engine->storeRecoveredCalls();
    EXPECT_EQ(t.display.lastingNotices.size(), 1) << "shown again";
}

// The child of the test below: calls on one line, one after the other, until it is killed. It
// prints the caller of every call once the call has had its first event.
TEST(CallCrash, DISABLED_CallsUntilKilled)
{
    const QString folder = qEnvironmentVariable("QUORVEL_CALL_LOOP_FOLDER");
    if (folder.isEmpty())
        GTEST_SKIP() << "started by CallCrash.EveryCallWithAnEventIsStoredAfterAKill only";
    QString error;
    const std::unique_ptr<Database> database = Database::open(folder, DatabaseSetup{}, &error);
    ASSERT_TRUE(database) << error.toStdString();
    VirtualClock clock;
    SimVoiceBox box(clock, 1);
    box.initialize();
    CallLogRepository log(database->connection());
    NullVoiceServices voice;
    FakeEngineDisplay display;
    FakeLineView view;
    EngineSettings settings;
    settings.ProgramFolder = folder;
    settings.RecordFolder = folder + QStringLiteral("wavefile/");
    LineEngine engine(&box, clock, database->connection(), log, voice, display, settings);
    view.attach(&engine, engine.addLine(0, 1, &view));
    engine.line(0).AutoRecord = 1;
    engine.setDeviceOpen(true);
    engine.start();
    engine.storeRecoveredCalls();
    // Each child numbers its callers from its own start, so no two calls of the test share one.
    for (int n = qEnvironmentVariableIntValue("QUORVEL_CALL_LOOP_FIRST");; ++n) {
        const QString caller = QStringLiteral("139%1").arg(n, 8, 10, QLatin1Char('0'));
        box.startCall(0, caller);
        clock.advance(LineEngine::PollIntervalMs);
        std::cout << caller.toStdString() << std::endl;
        if (n % 2) {
            box.handsetOffHook(0);
            clock.advance(LineEngine::PollIntervalMs * (2 + n % 7));
            box.handsetOnHook(0);
        } else {
            clock.advance(LineEngine::PollIntervalMs * (n % 5));
            box.stopCall(0);
        }
        clock.advance(LineEngine::PollIntervalMs);
    }
}

TEST(CallCrash, EveryCallWithAnEventIsStoredAfterAKill)
{
    EngineRig t;
    QRandomGenerator random(20261214);
    QSet<QString> started;
    for (int round = 0; round < 25; ++round) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUORVEL_CALL_LOOP_FOLDER", t.data.path());
        env.insert("QUORVEL_CALL_LOOP_FIRST", QString::number(round * 100000));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(
            QCoreApplication::applicationFilePath(),
            {"--gtest_also_run_disabled_tests", "--gtest_filter=CallCrash.DISABLED_CallsUntilKilled"});
        ASSERT_TRUE(child.waitForStarted());
        // Somewhere among the first calls, wherever the child happens to be by then.
        const int calls = 1 + int(random.bounded(12));
        int seen = 0;
        while (seen < calls && child.waitForReadyRead(30000)) {
            while (child.canReadLine()) {
                const QString line = QString::fromUtf8(child.readLine()).trimmed();
                if (line.startsWith("139")) {
                    started.insert(line);
                    ++seen;
                }
            }
        }
        child.kill(); // SIGKILL: no clean-up of any kind
        ASSERT_TRUE(child.waitForFinished());
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit)
            << "the call loop ended by itself in round " << round;
        while (child.canReadLine()) {
            const QString line = QString::fromUtf8(child.readLine()).trimmed();
            if (line.startsWith("139"))
                started.insert(line);
        }
    }
    t.restart();
    t.engine->storeRecoveredCalls();

    ASSERT_GT(started.size(), 25);
    QStringList missing;
    for (const QString& caller : started)
        if (t.data.scalar("select count(*) from call_info where call_tel=?", {caller}).toInt() != 1)
            missing.append(caller);
    EXPECT_TRUE(missing.isEmpty()) << "not stored exactly once: " << missing.join(' ').toStdString();
    EXPECT_GT(t.data.scalar("select count(*) from call_info where remark like '%程序异常退出%'").toInt(), 0)
        << "no kill met a call under way";
    // Every recording belongs to its call, and every recording logged holds sound.
    const QStringList files = QDir(t.data.file("wavefile")).entryList({"*.wav"}, QDir::Files);
    for (const QString& name : files) {
        const QString stored = "wavefile/" + name;
        EXPECT_EQ(t.data.scalar("select count(*) from call_info where if_record=1 and rec_file=?", {stored})
                      .toInt(),
                  1)
            << name.toStdString() << " belongs to no call";
        const auto info = WaveFile::readInfo(t.data.file(stored));
        ASSERT_TRUE(info.has_value()) << name.toStdString();
        EXPECT_GT(info->dataBytes, 0) << name.toStdString();
    }
    EXPECT_EQ(t.data.scalar("select count(*) from call_info where if_record=1").toInt(), files.size());
}
