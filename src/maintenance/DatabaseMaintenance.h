// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "maintenance/DatabaseSnapshot.h"

#include <QDate>
#include <QDateTime>
#include <QString>

class Database;

// Where backups go: the folder "backup/" of the data folder (the one the lines record into).
namespace BackupFiles {

QString folder(const QString& dataFolder);
// backup/calllog_<yyyy-MM-dd>.db
QString defaultFile(const QString& dataFolder, QDate day);
// backup/before-restore-<yyyyMMdd-HHmmss>.db: the database as it was before a restore, so that
// the restore can be undone by restoring this file.
QString beforeRestoreFile(const QString& dataFolder, const QDateTime& moment);

} // namespace BackupFiles

// Backs the live database up into `target` (see DatabaseSnapshot::backupTo). Safe on any thread
// while the program writes.
bool backUpDatabase(const QString& liveFile, const QString& target,
                    const DatabaseSnapshot::Progress& progress, QString* error);

// Putting another file in the place of the live database (restore, compaction) without ever
// leaving a torn or missing database: the new file is made complete and checked beside the live
// one (prepare, on any thread, while the program keeps running), then finish() on the program's
// own thread closes the connection and renames it over the live file in one step.
class DatabaseReplacement
{
public:
    explicit DatabaseReplacement(QString liveFile);

    // Restore: copies `candidate` beside the live file and checks the copy (databaseFileProblem);
    // a file that fails is refused with *refused set and the reason in *error, and nothing is
    // changed (the candidate is only read). Then keeps the live database's present state as
    // `keepAs`.
    bool prepareRestore(const QString& candidate, const QString& keepAs,
                        const DatabaseSnapshot::Progress& progress, QString* error, bool* refused);
    // Compaction: backs the live database up into `backupFile`, then builds the compacted copy
    // (VACUUM INTO) beside the live file and checks it.
    bool prepareCompaction(const QString& backupFile, const DatabaseSnapshot::Progress& progress,
                           QString* error);

    enum class Outcome
    {
        Replaced, // the prepared file is the live database now; the connection is open on it
        Changed,  // the program committed after the copy: prepare again, nothing was touched
        Failed,   // nothing was replaced; the connection works as before (reason in *error)
    };
    // On the thread that owns `database`, with nothing else running in between.
    Outcome finish(Database& database, QString* error);
    // Removes a prepared file that will not be used.
    void discard();

    QString preparedFile() const;

private:
    QString m_liveFile;
    QString m_prepared;
    DatabaseSnapshot m_snapshot;
    bool m_checkChanges = false;
};
