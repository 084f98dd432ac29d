// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

struct sqlite3;

// A reading connection of its own on the live database file, for copies that must be whole
// while the program goes on logging calls and orders: the write-ahead log lets the program write
// while this connection reads one consistent state of the file. Made on one thread, it may be
// used on another afterwards (never on two at once).
class DatabaseSnapshot
{
public:
    // Copied pages and all pages, reported now and then while a copy runs.
    using Progress = std::function<void(qint64 done, qint64 total)>;

    DatabaseSnapshot() = default;
    ~DatabaseSnapshot();
    DatabaseSnapshot(const DatabaseSnapshot&) = delete;
    DatabaseSnapshot& operator=(const DatabaseSnapshot&) = delete;

    // Opens `liveFile` for reading. False with the reason in *error.
    bool open(const QString& liveFile, QString* error);
    void close();

    // Writes the state of the database at this moment into `target` through SQLite's online
    // backup: a page copy made inside one read transaction, so every commit before it is in
    // the copy and none after. The copy is built as `target`.part (0600), checked with
    // integrity_check and moved into place complete; a failure leaves `target` as it was.
    bool backupTo(const QString& target, const Progress& progress, QString* error);
    // The same with VACUUM INTO: a compacted copy of this moment's state.
    bool vacuumInto(const QString& target, QString* error);

    // True when another connection (the program's) has committed since the last copy began:
    // the copy no longer holds everything. Also true when it cannot be told.
    bool changedSinceCopy();

    // The temporary name a copy to `target` is built under.
    static QString partName(const QString& target);

private:
    bool writeCopy(const QString& target,
                   const std::function<bool(const QString& part, QString* error)>& fill, QString* error);
    bool markCopyStart(QString* error);
    qint64 dataVersion();

    sqlite3* m_db = nullptr;
    QString m_liveFile;
    qint64 m_versionAtCopy = -1;
};

// The checks a database file passes before it may become the live database: a file of this
// program that it can open or bring up to date (Database::unusableFileReason), and
// integrity_check ok. Empty when it passes; otherwise the reason, in Chinese. Only reads the file.
// A copy SQLite made itself (a backup, VACUUM INTO) is consistent by construction and is checked
// with the quicker quick_check, which still reads every page; a file from elsewhere gets the
// whole check.
enum class FileCheck
{
    Quick,
    Full,
};
QString databaseFileProblem(const QString& path, FileCheck check = FileCheck::Full);
