// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/Database.h"

#include "data/Migrations.h"
#include "data/SqlUtil.h"
#include "data/SeedData.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <sqlite3.h>

namespace {

QAtomicInt g_connectionCounter;

void reverseFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const QByteArray reversed = reversedText(QString::fromUtf8(text, sqlite3_value_bytes(argv[0]))).toUtf8();
    sqlite3_result_text(ctx, reversed.constData(), int(reversed.size()), SQLITE_TRANSIENT);
}

sqlite3* sqliteHandle(const QSqlDatabase& db)
{
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

void removeDatabaseFiles(const QString& path)
{
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(path + suffix);
}

} // namespace

QString reversedText(const QString& text)
{
    QList<uint> chars = text.toUcs4();
    std::reverse(chars.begin(), chars.end());
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), chars.size());
}

bool Database::registerFunctions(const QSqlDatabase& db)
{
    sqlite3* handle = sqliteHandle(db);
    if (!handle)
        return false;
    return sqlite3_create_function_v2(handle, "qv_reverse", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                      reverseFunction, nullptr, nullptr, nullptr) == SQLITE_OK;
}

QSqlDatabase Database::openConnection(const QString& filePath, const QString& name, QString* error)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(filePath);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    QString failure;
    if (!db.open()) {
        failure = db.lastError().text();
    } else if (!registerFunctions(db)) {
        failure = QStringLiteral("cannot register SQL functions");
    } else {
        // journal_mode is the first statement that reads the file: a file that is not a database
        // or is locked by another program fails here, before anything is written.
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !q.next())
            failure = q.lastError().text();
        else
            Sql::run(db, QStringLiteral("PRAGMA synchronous=FULL"), &failure) &&
                Sql::run(db, QStringLiteral("PRAGMA foreign_keys=OFF"), &failure);
    }
    if (!failure.isEmpty()) {
        if (error)
            *error = failure;
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        return QSqlDatabase();
    }
    return db;
}

std::unique_ptr<Database> Database::open(const QString& programFolder, const DatabaseSetup& setup,
                                         QString* error)
{
    auto fail = [error](const QString& message) {
        if (error)
            *error = message;
        return std::unique_ptr<Database>();
    };

    const QString dataDir = QDir(programFolder).filePath(QStringLiteral("data"));
    if (!QDir().mkpath(dataDir))
        return fail(QStringLiteral("无法创建数据目录：%1").arg(QDir::toNativeSeparators(dataDir)));
    const QString path = QDir(dataDir).filePath(QStringLiteral("calllog2.db"));

    bool created = false;
    if (!QFileInfo::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return fail(QStringLiteral("无法创建数据库文件：%1\n%2").arg(path, file.errorString()));
        file.close();
        created = true;
    }
    // Customer data: readable by the shop's account only.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    const QString name = QStringLiteral("quorvel-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1));
    QString engineError;
    {
        QSqlDatabase db = openConnection(path, name, &engineError);
        if (!db.isValid()) {
            if (created)
                removeDatabaseFiles(path);
            return fail(QStringLiteral("无法打开数据库 %1：\n%2").arg(path, engineError));
        }
        if (!Migrations::bringUpToDate(db, programFolder, setup, &engineError)) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            if (created)
                removeDatabaseFiles(path);
            return fail(QStringLiteral("无法打开数据库 %1：\n%2").arg(path, engineError));
        }
    }
    return std::unique_ptr<Database>(new Database(name, path, created));
}

Database::Database(QString connectionName, QString filePath, bool created)
    : m_connectionName(std::move(connectionName)), m_filePath(std::move(filePath)), m_created(created)
{
}

Database::~Database()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlDatabase Database::connection() const
{
    return QSqlDatabase::database(m_connectionName, false);
}
