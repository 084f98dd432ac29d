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
// file (mode 0600) and its schema in a single transaction when missing, and brings an older
// schema up to date through PRAGMA user_version migrations.
class Database
{
public:
    static constexpr int SchemaVersion = 4;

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

    // A further connection to the same file for another thread (Qt connections are per thread).
    // The caller removes it with QSqlDatabase::removeDatabase(name) when done.
    static QSqlDatabase openConnection(const QString& filePath, const QString& name, QString* error);

    // Registers the SQL functions the schema's indexes rely on (qv_reverse). Every connection
    // needs them before it touches cust_phone.
    static bool registerFunctions(const QSqlDatabase& db);

private:
    Database(QString connectionName, QString filePath, bool created);
    QString m_connectionName;
    QString m_filePath;
    bool m_created = false;
};

// Reverses a text by characters; the index behind "stored number ends with the caller's number".
QString reversedText(const QString& text);
