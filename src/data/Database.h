// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <memory>

// What a newly created database is filled with. Nothing here matters when the file exists.
struct DatabaseSetup
{
    // Sample rows ("demo" markers) for a shop to look at on the first start.
    bool demo = false;
    // The administrator's password. Empty: taken from $QUORVEL_ADMIN_PASSWORD; still empty: the
    // administrator has no password yet and the first start asks for one.
    QString adminPassword;
};

// The one business database, data/calllog2.db under the program folder. Opening creates the
// file (mode 0600) with its schema when no file is there, building it under another name and
// moving it into place complete; it brings an older schema up to date through PRAGMA
// user_version migrations. An existing file that is empty, cut off, another program's, newer or
// read-only is refused and left exactly as it was.
class Database
{
public:
    static constexpr int SchemaVersion = 16;

    // nullptr with a user-facing Chinese message in *error when the folder or file cannot be
    // used; nothing is left half-created.
    static std::unique_ptr<Database> open(const QString& programFolder, const DatabaseSetup& setup,
                                          QString* error);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The connection of the thread that opened the database.
    QSqlDatabase connection() const;
    QString filePath() const { return m_filePath; }
    // True when this open created the file.
    bool wasCreated() const { return m_created; }
    // A problem the user should hear of that did not stop the open (the file's permissions could
    // not be restricted); empty when there is none.
    QString notice() const { return m_notice; }

    // A further connection to the same file for another thread (Qt connections are per thread).
    // The caller removes it with QSqlDatabase::removeDatabase(name) when done.
    static QSqlDatabase openConnection(const QString& filePath, const QString& name, QString* error);

    // Why the file at `path` cannot be opened as this program's database: empty, cut off,
    // damaged header, not a database, another program's, or from a newer version. Empty when it
    // can be opened (an older version is brought up to date then). Only reads the file.
    static QString unusableFileReason(const QString& path);
    // Removes a database file with its journal, write-ahead log and shared-memory files.
    static void removeFiles(const QString& path);

    // Closes the connection, so that the file can be replaced while nothing holds it; the
    // program's statements fail until reopen(). reopen() opens the file at filePath() again with
    // the same settings; false with the engine's text in *error.
    void close();
    bool reopen(QString* error);

private:
    Database(QString connectionName, QString filePath, bool created);
    static bool createDatabase(const QString& path, const QString& programFolder, const DatabaseSetup& setup,
                               QString* error);
    // Refuses, without writing to it, a file that is damaged, read-only, another program's or
    // from a newer version of this program.
    static bool checkExistingFile(const QString& path, const QString& programFolder, QString* error);
    // The part of unusableFileReason that asks SQLite: version, own tables and damaged pages
    // (the latter also in *pageDamageFound, so that a caller can word that case apart).
    static QString foreignOrNewerReason(const QString& path, QString* pageDamageFound = nullptr);
    static bool configureConnection(QSqlDatabase& db, QString* error);
    QString m_connectionName;
    QString m_filePath;
    bool m_created = false;
    QString m_notice;
};
