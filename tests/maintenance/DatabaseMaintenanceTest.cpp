// SPDX-License-Identifier: GPL-3.0-or-later
// Backup, restore and compaction of the live database: whole copies while the program writes,
// refused files left exactly as they were, and a live file that is always a working database.
#include "maintenance/DatabaseMaintenance.h"
#include "data/Database.h"
#include "support/TempDataFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <gtest/gtest.h>

namespace {

// SHA-256 of the whole file, used to prove a file did not change. An unreadable file gives an
// empty digest.
QByteArray digest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// What a plain SQLite tool finds in a database file.
QVariant valueIn(const QString& path, const QString& sql)
{
    QVariant value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "peek");
        db.setDatabaseName(path);
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                value = q.value(0);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("peek");
    return value;
}

class DatabaseMaintenance : public ::testing::Test
{
protected:
    // Only the call id varies; start time, number and recording flag are fixed.
    void addCall(int id)
    {
        folder.exec("insert into call_info(call_id, start_time, call_tel, if_record) values(?, '2026-12-01 "
                    "10:00:00', "
                    "'13900000000', 0)",
                    {id});
    }
    int calls() const { return folder.scalar("select count(*) from call_info").toInt(); }
    // Path of the file the program's connection has open.
    QString live() { return folder.database().filePath(); }
    QString backupFile(const QString& name) const { return folder.file("backup/" + name); }

    TempDataFolder folder;
};

TEST_F(DatabaseMaintenance, BackupIsAWholePrivateDatabaseOfTheMomentItBegan)
{
    for (int id = 1; id <= 50; ++id)
        addCall(id);
    // The default backup name is backup/calllog_<date>.db under the data folder.
    const QString target = BackupFiles::defaultFile(folder.path(), QDate(2026, 12, 13));
    EXPECT_EQ(target, folder.file("backup/calllog_2026-12-13.db"));
    // A call logged while the copy runs is in the live file, not in the copy.
    bool wroteDuringCopy = false;
    QString error;
    // The progress callback logs call 51 on its first invocation only, while the copy is in
    // progress. The live file then holds 51 calls and the copy 50.
    ASSERT_TRUE(backUpDatabase(
        live(), target,
        [&](qint64, qint64) {
            if (!wroteDuringCopy) {
                wroteDuringCopy = true;
                addCall(51);
            }
        },
        &error))
        << error.toStdString();
    EXPECT_TRUE(wroteDuringCopy);
    EXPECT_EQ(calls(), 51);
    EXPECT_EQ(databaseFileProblem(target), "");
    EXPECT_EQ(valueIn(target, "select count(*) from call_info").toInt(), 50);
    // A rollback-journal mode in the copy means it needs no separate log file beside it.
    EXPECT_EQ(valueIn(target, "pragma journal_mode").toString(), "delete") << "one self-contained file";
    // The mask 0x7077 keeps the owner, group and other permission bits. Only owner read and write
    // may remain, so group and other get no access.
    EXPECT_EQ(QFileInfo(target).permissions() & QFileDevice::Permissions::fromInt(0x7077),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The partial file used during copying must be gone after success.
    EXPECT_FALSE(QFileInfo::exists(DatabaseSnapshot::partName(target)));

    // Backing up again replaces the older copy whole.
    addCall(52);
    ASSERT_TRUE(backUpDatabase(live(), target, {}, &error)) << error.toStdString();
    EXPECT_EQ(valueIn(target, "select count(*) from call_info").toInt(), 52);
}

TEST_F(DatabaseMaintenance, BackupNeverGoesOverTheLiveFile)
{
    addCall(1);
    QString error;
    // The live file as target must be refused, and the second target, written with a '..' step in
    // its path, must be refused as well.
    EXPECT_FALSE(backUpDatabase(live(), live(), {}, &error));
    EXPECT_FALSE(backUpDatabase(live(), folder.file("data/../data/calllog2.db"), {}, &error));
    EXPECT_FALSE(error.isEmpty());
    // A fresh connection still finds the one call, so the refused backups left the live file
    // intact.
    folder.reopen();
    EXPECT_EQ(calls(), 1);
}

TEST_F(DatabaseMaintenance, RestoreRefusesAnythingButAnIntactDatabaseOfOursAndTouchesNothing)
{
    addCall(1);
    QString error;
    const QString good = backupFile("good.db");
    ASSERT_TRUE(backUpDatabase(live(), good, {}, &error)) << error.toStdString();
    QFile source(good);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray whole = source.readAll();

    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(backupFile(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    const auto sqlite = [&](const QString& name, const QStringList& statements) {
        const QString path = backupFile(name);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "make");
            db.setDatabaseName(path);
            EXPECT_TRUE(db.open());
            for (const QString& sql : statements)
                EXPECT_TRUE(QSqlQuery(db).exec(sql)) << sql.toStdString();
            db.close();
        }
        QSqlDatabase::removeDatabase("make");
        return path;
    };
    // One byte in the middle is set to 0x7f and the 4096 bytes after it to 0xee. This keeps the
    // SQLite header while breaking pages inside the file.
    QByteArray damaged = whole;
    damaged[whole.size() / 2] = '\x7f';
    damaged.replace(whole.size() / 2 + 1, 4096, QByteArray(4096, '\xee'));
    // Candidates: half of a good backup, text, an empty file, a valid SQLite file with unrelated
    // tables, a database claiming a schema version one above the program's, and the damaged copy.
    const QStringList candidates{
        write("truncated.db", whole.left(whole.size() / 2)),
        write("text.db", "这不是数据库\n"),
        write("empty.db", {}),
        sqlite("foreign.db", {"create table t(a)", "insert into t values(1)"}),
        sqlite("newer.db", {"create table cust_info(cust_id)", "create table users(user_id)",
                            QString("pragma user_version=%1").arg(Database::SchemaVersion + 1)}),
        write("damaged.db", damaged),
    };
    const QByteArray liveBefore = digest(live());
    for (const QString& candidate : candidates) {
        SCOPED_TRACE(candidate.toStdString());
        // For each candidate, the restore must set `refused` and give an error. It must leave the
        // candidate unchanged, and leave neither a before-restore copy nor a live+".restore" file.
        const QByteArray before = digest(candidate);
        DatabaseReplacement restore(live());
        bool refused = false;
        EXPECT_FALSE(
            restore.prepareRestore(candidate, backupFile("before-restore-x.db"), {}, &error, &refused));
        EXPECT_TRUE(refused);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(digest(candidate), before);
        EXPECT_FALSE(QFileInfo::exists(backupFile("before-restore-x.db")));
        EXPECT_FALSE(QFileInfo::exists(live() + ".restore"));
    }
    // After all six refusals, the live file is byte for byte what it was.
    EXPECT_EQ(digest(live()), liveBefore);
    EXPECT_EQ(calls(), 1);
}

TEST_F(DatabaseMaintenance, RestorePutsTheBackupInPlaceAndKeepsWhatWasThere)
{
    addCall(1);
    QString error;
    const QString saved = backupFile("calllog_2026-12-01.db");
    ASSERT_TRUE(backUpDatabase(live(), saved, {}, &error)) << error.toStdString();
    addCall(2);
    addCall(3);

    // Name built from the moment: 2026-12-13 23:05 gives before-restore-20261213-230500.db.
    const QString keep =
        BackupFiles::beforeRestoreFile(folder.path(), QDateTime(QDate(2026, 12, 13), QTime(23, 5)));
    EXPECT_EQ(keep, folder.file("backup/before-restore-20261213-230500.db"));
    DatabaseReplacement restore(live());
    // Starts true so that the test sees prepareRestore clear it.
    bool refused = true;
    ASSERT_TRUE(restore.prepareRestore(saved, keep, {}, &error, &refused)) << error.toStdString();
    EXPECT_FALSE(refused);
    // finish() is given the program's own connection. The counts through it show it works on the
    // restored file without a reopen.
    ASSERT_EQ(restore.finish(folder.database(), &error), DatabaseReplacement::Outcome::Replaced)
        << error.toStdString();
    EXPECT_EQ(calls(), 1) << "the connection works on the restored file";
    // The kept file holds the live state from just before the restore: three calls, not one.
    EXPECT_EQ(valueIn(keep, "select count(*) from call_info").toInt(), 3);
    EXPECT_TRUE(QFileInfo::exists(saved));
    folder.reopen();
    EXPECT_EQ(folder.scalar("pragma integrity_check").toString(), "ok");
    EXPECT_EQ(calls(), 1);
}

// A write between preparation and finish makes finish return Changed and keep the live file with
// both calls. Preparing again then lets finish replace it.
TEST_F(DatabaseMaintenance, ReplacementIsPreparedAgainWhenTheProgramWroteMeanwhile)
{
    addCall(1);
    QString error;
    DatabaseReplacement compaction(live());
    ASSERT_TRUE(compaction.prepareCompaction(backupFile("before-compact.db"), {}, &error))
        << error.toStdString();
    addCall(2); // a call logged after the compacted copy was made
    EXPECT_EQ(compaction.finish(folder.database(), &error), DatabaseReplacement::Outcome::Changed);
    EXPECT_EQ(calls(), 2);
    ASSERT_TRUE(compaction.prepareCompaction(backupFile("before-compact.db"), {}, &error))
        << error.toStdString();
    ASSERT_EQ(compaction.finish(folder.database(), &error), DatabaseReplacement::Outcome::Replaced);
    EXPECT_EQ(calls(), 2);
}

TEST_F(DatabaseMaintenance, CompactionShrinksTheFileAndKeepsEveryRow)
{
    // 2000 rows of 1000 random bytes, of which all but 10 are deleted. Their freed pages stay in
    // the file until it is compacted.
    folder.exec("create table filler(x)");
    folder.exec("with recursive n(i) as (select 1 union all select i+1 from n where i<2000) "
                "insert into filler select randomblob(1000) from n");
    folder.exec("delete from filler where rowid > 10");
    for (int id = 1; id <= 20; ++id)
        addCall(id);
    folder.reopen(); // folds the log into the file, as it is before a compaction
    const qint64 before = QFileInfo(live()).size();
    QString error;
    DatabaseReplacement compaction(live());
    ASSERT_TRUE(compaction.prepareCompaction(backupFile("calllog_2026-12-13.db"), {}, &error))
        << error.toStdString();
    ASSERT_EQ(compaction.finish(folder.database(), &error), DatabaseReplacement::Outcome::Replaced)
        << error.toStdString();
    EXPECT_EQ(calls(), 20);
    EXPECT_EQ(folder.scalar("select count(*) from filler").toInt(), 10);
    folder.reopen();
    // The 1,990 rows of 1,000 bytes deleted leave their pages behind.
    EXPECT_LT(QFileInfo(live()).size(), before - 1'800'000);
    EXPECT_EQ(folder.scalar("pragma integrity_check").toString(), "ok");
    // The backup name given to prepareCompaction receives a copy holding all 20 calls.
    EXPECT_EQ(valueIn(backupFile("calllog_2026-12-13.db"), "select count(*) from call_info").toInt(), 20);
    // No live+".compact" file may be left after a successful compaction.
    EXPECT_FALSE(QFileInfo::exists(live() + ".compact"));
}

TEST_F(DatabaseMaintenance, AFailedCompactionLeavesTheDatabaseWorking)
{
    addCall(1);
    // The compacted copy cannot be made: its name is taken by a folder.
    QDir().mkpath(live() + ".compact.part");
    QString error;
    DatabaseReplacement compaction(live());
    // Preparation must fail with an error text, and the connection must still accept writes
    // afterwards.
    EXPECT_FALSE(compaction.prepareCompaction(backupFile("b.db"), {}, &error));
    EXPECT_FALSE(error.isEmpty());
    addCall(2);
    EXPECT_EQ(calls(), 2);
}

} // namespace
