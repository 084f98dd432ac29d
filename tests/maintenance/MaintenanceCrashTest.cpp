// SPDX-License-Identifier: GPL-3.0-or-later
// A program killed at any moment of a backup, a restore, a compaction or a recording conversion
// leaves a database that opens with integrity_check ok, call rows that all point at an existing
// recording, and no backup that is not whole: a child process repeats the work in a loop and is
// killed with SIGKILL at random moments.
#include "MaintenanceRig.h"
#include "data/Database.h"
#include "data/SqlUtil.h"
#include "maintenance/DatabaseMaintenance.h"
#include "support/ChildTest.h"
#include "telephony/RecordingPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

namespace {

const char* const kFolderVariable = "QUORVEL_MAINTENANCE_LOOP_FOLDER";
const char* const kWorkVariable = "QUORVEL_MAINTENANCE_LOOP_WORK";

int nextCallId(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    return q.exec("select coalesce(max(call_id), 0) + 1 from call_info") && q.next() ? q.value(0).toInt() : 1;
}

bool logCall(const QSqlDatabase& db, int callId, const QString& recFile)
{
    QSqlQuery q(db);
    q.prepare(
        "insert into call_info(call_id, start_time, call_tel, call_type, if_record, rec_file, ZIP_STATE) "
        "values(?, '2026-12-13 12:00:00', '13900000000', 0, ?, ?, 0)");
    q.addBindValue(callId);
    q.addBindValue(recFile.isEmpty() ? 0 : 1);
    q.addBindValue(recFile.isEmpty() ? QVariant() : QVariant(recFile));
    return q.exec();
}

// One round of the child's work; false stops the loop with a failure.
bool workOnce(const QString& work, const QString& folder, std::unique_ptr<Database>& database)
{
    QSqlDatabase db = database->connection();
    const QString live = database->filePath();
    QString error;
    if (work == "backup") {
        return logCall(db, nextCallId(db), {}) &&
               backUpDatabase(live, BackupFiles::defaultFile(folder, QDate(2026, 12, 13)), {}, &error);
    }
    if (work == "restore" || work == "compact") {
        DatabaseReplacement replacement(live);
        bool refused = false;
        const bool prepared =
            work == "restore"
                ? replacement.prepareRestore(folder + "backup/source.db", folder + "backup/before-restore.db",
                                             {}, &error, &refused)
                : replacement.prepareCompaction(folder + "backup/before-compact.db", {}, &error);
        if (!prepared || replacement.finish(*database, &error) == DatabaseReplacement::Outcome::Failed)
            return false;
        return logCall(database->connection(), nextCallId(database->connection()), {});
    }
    // compress: new recordings logged, then one pass of the compressor with the real programs.
    for (int i = 0; i < 3; ++i) {
        int id = nextCallId(db);
        // A child killed between writing a recording and logging its call left the file behind;
        // a recording is never written over, so the next call takes a name that is free.
        while (QFileInfo::exists(folder + QString("wavefile/%1.wav").arg(id)) ||
               QFileInfo::exists(folder + QString("wavefile/%1.mp3").arg(id)))
            ++id;
        const QString recFile = QString("wavefile/%1.wav").arg(id);
        WaveWriter writer;
        if (!writer.open(folder + recFile))
            return false;
        writer.appendTone(WaveWriter::SampleRate / 2);
        writer.close();
        if (!logCall(db, id, recFile))
            return false;
    }
    QProcessRunner runner;
    RecordingCompressor::Hooks hooks;
    hooks.dataFolder = [folder] { return folder; };
    RecordingCompressor compressor(db, runner, hooks);
    // Listening before the pass starts: a pass with nothing to convert ends inside runOnce().
    QSignalSpy finished(&compressor, &RecordingCompressor::passFinished);
    compressor.runOnce();
    return RecordingShop::passResult(compressor, finished) >= 0;
}

using MaintenanceCrash = ::testing::TestWithParam<const char*>;

// The child: runs only when started by the test below, with the folder and work in the environment.
TEST(MaintenanceCrashChild, DISABLED_WorkUntilKilled)
{
    const QString folder = qEnvironmentVariable(kFolderVariable);
    const QString work = qEnvironmentVariable(kWorkVariable);
    if (folder.isEmpty())
        GTEST_SKIP() << "started by MaintenanceCrash only";
    QString error;
    std::unique_ptr<Database> database = Database::open(folder, DatabaseSetup{}, &error);
    ASSERT_TRUE(database) << error.toStdString();
    for (int round = 0;; ++round) {
        ASSERT_TRUE(workOnce(work, folder, database)) << work.toStdString() << " round " << round;
        ChildTest::reportRoundDone();
    }
}

TEST_P(MaintenanceCrash, KilledWorkLeavesAWorkingDatabaseAndEveryRecording)
{
    const QString work = GetParam();
    RecordingShop shop;
    const QString folder = shop.folder.path();
    for (int id = 1; id <= 20; ++id)
        ASSERT_TRUE(logCall(shop.folder.db(), id, {}));
    QString error;
    ASSERT_TRUE(backUpDatabase(shop.folder.database().filePath(), folder + "backup/source.db", {}, &error));
    shop.folder.exec("create table filler(x)");
    shop.folder.exec("with recursive n(i) as (select 1 union all select i+1 from n where i<3000) "
                     "insert into filler select randomblob(800) from n");
    shop.folder.exec("delete from filler where rowid % 2 = 0");

    // Nothing else holds the file while the children work: a file held open elsewhere is never
    // replaced.
    shop.folder.database().close();
    QRandomGenerator random(20261213);
    for (int round = 0; round < 12; ++round) {
        QProcess child;
        ChildTest::start(child, "MaintenanceCrashChild.DISABLED_WorkUntilKilled",
                         {{kFolderVariable, folder}, {kWorkVariable, work}});
        ASSERT_TRUE(child.waitForStarted());
        QByteArray printed;
        ASSERT_TRUE(ChildTest::waitForFirstRound(child, &printed))
            << printed.toStdString() << ChildTest::unreadOutput(child);
        QThread::msleep(random.bounded(700)); // somewhere inside a later round
        child.kill();
        ASSERT_TRUE(child.waitForFinished());
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit)
            << "the loop ended by itself in round " << round << ":\n"
            << printed.toStdString() << ChildTest::unreadOutput(child);
    }

    shop.folder.reopen();
    EXPECT_EQ(shop.folder.scalar("pragma integrity_check").toString(), "ok");
    EXPECT_GE(shop.folder.scalar("select count(*) from call_info").toInt(), 20);
    QSqlQuery rows = Sql::select(shop.folder.db(),
                                 "select call_id, rec_file from call_info where if_record=1", {}, nullptr);
    int recorded = 0;
    while (rows.next()) {
        ++recorded;
        EXPECT_TRUE(QFileInfo::exists(RecordingPaths::resolve(folder, rows.value(1).toString())))
            << "call " << rows.value(0).toInt() << " points at " << rows.value(1).toString().toStdString();
    }
    if (work == QLatin1String("compress")) {
        EXPECT_GT(recorded, 0) << "the children never got to log a recording";
    }
    for (const QString& name : QDir(folder + "backup").entryList({"*.db"}, QDir::Files))
        EXPECT_EQ(databaseFileProblem(folder + "backup/" + name), "") << name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Work, MaintenanceCrash,
                         ::testing::Values("backup", "restore", "compact", "compress"));

} // namespace
