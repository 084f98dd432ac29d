// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/Database.h"

#include "common/PrivateFiles.h"
#include "data/Migrations.h"
#include "data/SqlUtil.h"
#include "data/SeedData.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QtEndian>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

QAtomicInt g_connectionCounter;

void removeDatabaseFiles(const QString& path)
{
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        QFile::remove(path + suffix);
}

// Why the file at `path` cannot be an intact SQLite database, judged from its size and header
// alone; empty when it may be one. Catches the empty and cut-off files that an interrupted copy
// or a full disk leave.
QString damagedFileReason(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("无法读取：%1").arg(file.errorString());
    const qint64 size = file.size();
    if (size == 0)
        return QStringLiteral("文件是空的");
    const QByteArray header = file.read(100);
    if (header.size() < 100 || !header.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return QStringLiteral("不是数据库文件");
    const quint32 pageSizeField = qFromBigEndian<quint16>(header.constData() + 16);
    const qint64 pageSize = pageSizeField == 1 ? 65536 : pageSizeField;
    const quint32 changeCounter = qFromBigEndian<quint32>(header.constData() + 24);
    const quint32 pageCount = qFromBigEndian<quint32>(header.constData() + 28);
    const quint32 validFor = qFromBigEndian<quint32>(header.constData() + 92);
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
        return QStringLiteral("文件头已损坏");
    // A program killed during a checkpoint leaves page 1 (with the new count) written before the
    // pages after it; the write-ahead log still holds them all and SQLite finishes the job on
    // open, so a file with a log beside it is not judged by its length.
    const bool logBeside = QFileInfo(path + QStringLiteral("-wal")).size() > 0;
    // The page count in the header is trusted by SQLite only when written by a version that keeps it.
    if (!logBeside && validFor == changeCounter && pageCount > 0 && size < qint64(pageCount) * pageSize)
        return QStringLiteral("文件不完整（%1 字节，应为 %2 字节）").arg(size).arg(qint64(pageCount) * pageSize);
    if (size % pageSize != 0)
        return QStringLiteral("文件不完整（%1 字节）").arg(size);
    return {};
}

// What SQLite's own page check finds wrong with an open file; empty when it finds nothing. Damaged
// pages inside a file whose size and header are right show only here; a database used in that
// state answers "database disk image is malformed" at random later and may lose more on writes.
QString pageDamage(const QSqlDatabase& db)
{
    QString failure;
    const auto verdict = Sql::scalar(db, QStringLiteral("PRAGMA quick_check(1)"), {}, &failure);
    if (!verdict)
        return QStringLiteral("页面检查失败：%1").arg(failure.isEmpty() ? db.lastError().text() : failure);
    const QString text = verdict->toString();
    return text == QLatin1String("ok") ? QString() : QStringLiteral("页面检查发现损坏：%1").arg(text);
}

} // namespace

bool Database::configureConnection(QSqlDatabase& db, QString* error)
{
    // journal_mode is the first statement that reads the file: a file that is not a database
    // or is locked by another program fails here, before anything is written.
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !q.next()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    return Sql::run(db, QStringLiteral("PRAGMA synchronous=FULL"), error) &&
           Sql::run(db, QStringLiteral("PRAGMA foreign_keys=OFF"), error);
}

QSqlDatabase Database::openConnection(const QString& filePath, const QString& name, QString* error)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(filePath);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    QString failure;
    if (!db.open())
        failure = db.lastError().text();
    else
        configureConnection(db, &failure);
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
    QString problem;
    if (!PrivateFiles::makeFolder(dataDir, &problem))
        return fail(QStringLiteral("无法创建数据目录：%1\n%2").arg(QDir::toNativeSeparators(dataDir), problem));
    const QString path = QDir(dataDir).filePath(QStringLiteral("calllog2.db"));

    // A new database is built beside its place and moved there complete; a file that exists is
    // only read until it has passed every check, so a refused file stays exactly as it was.
    const QFileInfo info(path);
    const bool created = !info.exists() && !info.isSymLink();
    if (created ? !createDatabase(path, programFolder, setup, &problem) : !checkExistingFile(path, programFolder, &problem))
        return fail(problem);
    QString notice;
    if (!created && !PrivateFiles::restrictPath(path, &notice))
        notice += QStringLiteral("\n其他用户可能可以读取客户资料。");

    const QString name = QStringLiteral("quorvel-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1));
    QString engineError;
    {
        QSqlDatabase db = openConnection(path, name, &engineError);
        if (!db.isValid())
            return fail(QStringLiteral("无法打开数据库 %1：\n%2").arg(path, engineError));
        if (!Migrations::bringUpToDate(db, programFolder, setup, &engineError)) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            return fail(QStringLiteral("无法打开数据库 %1：\n%2").arg(path, engineError));
        }
    }
    auto database = std::unique_ptr<Database>(new Database(name, path, created));
    database->m_notice = notice;
    return database;
}

bool Database::createDatabase(const QString& path, const QString& programFolder, const DatabaseSetup& setup,
                              QString* error)
{
    // Left by a start that was killed while building: never used, so it is built again.
    const QString building = path + QStringLiteral(".new");
    removeDatabaseFiles(building);
    {
        QFile file(building);
        QString problem;
        if (!PrivateFiles::openForWriting(file, QIODevice::NewOnly, &problem)) {
            if (error)
                *error = QStringLiteral("无法创建数据库文件：%1\n%2").arg(path, problem);
            return false;
        }
    }
    const QString name = QStringLiteral("quorvel-new-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1));
    QString engineError;
    bool built = false;
    {
        QSqlDatabase db = openConnection(building, name, &engineError);
        // Back to a rollback journal before closing, so that the whole database is in the one file
        // that is moved into place.
        built = db.isValid() && Migrations::bringUpToDate(db, programFolder, setup, &engineError) &&
                Sql::run(db, QStringLiteral("PRAGMA journal_mode=DELETE"), &engineError);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    // link() refuses to replace a file that appeared meanwhile; the finished file appears at once.
    if (built && ::link(QFile::encodeName(building).constData(), QFile::encodeName(path).constData()) != 0) {
        engineError = QString::fromLocal8Bit(std::strerror(errno));
        built = false;
    }
    removeDatabaseFiles(building);
    if (!built && error)
        *error = QStringLiteral("无法创建数据库 %1：\n%2").arg(path, engineError);
    return built;
}

bool Database::checkExistingFile(const QString& path, const QString& programFolder, QString* error)
{
    auto refuse = [&](const QString& reason) {
        if (error)
            *error = QStringLiteral("无法打开数据库 %1：\n%2").arg(path, reason);
        return false;
    };
    auto refuseDamaged = [&](const QString& damage) {
        if (error)
            *error =
                QStringLiteral("本店的数据文件 %1 已损坏（%2），程序不会改动它。\n"
                               "请从备份恢复：备份文件在 %3 目录中。")
                    .arg(QDir::toNativeSeparators(path), damage,
                         QDir::toNativeSeparators(QDir(programFolder).filePath(QStringLiteral("backup"))));
        return false;
    };
    const QString damaged = damagedFileReason(path);
    if (!damaged.isEmpty())
        return refuseDamaged(damaged);
    const QFileInfo info(path);
    // The owner's write bit counts even for an administrator, who could write anyway: a file set
    // read-only was set so on purpose.
    if (!info.permission(QFileDevice::WriteOwner) || !info.isWritable() || !QFileInfo(info.path()).isWritable())
        return refuse(QStringLiteral("数据库文件或其所在目录是只读的，请检查文件权限。"));

    QString damage;
    const QString reason = foreignOrNewerReason(path, &damage);
    if (!damage.isEmpty())
        return refuseDamaged(damage);
    return reason.isEmpty() || refuse(reason);
}

QString Database::foreignOrNewerReason(const QString& path, QString* pageDamageFound)
{
    // Read-only: no journal mode is switched and nothing is written while the file is checked.
    const QString name = QStringLiteral("quorvel-check-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1));
    QString reason;
    QString damage;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
        const auto version = db.open() ? Sql::scalar(db, QStringLiteral("PRAGMA user_version"), {}, &reason)
                                       : std::optional<QVariant>();
        const auto ownTables = version ? Sql::scalar(db,
                                                     QStringLiteral("select count(*) from sqlite_master where "
                                                                    "type='table' and name in ('cust_info','users')"),
                                                     {}, &reason)
                                       : std::optional<QVariant>();
        if (!version || !ownTables) {
            if (reason.isEmpty())
                reason = db.lastError().text();
        } else if (version->toInt() > SchemaVersion) {
            reason = QStringLiteral("数据库版本（%1）比本程序新，请升级程序。").arg(version->toInt());
        } else if (version->toInt() < 1 || ownTables->toInt() != 2) {
            reason = QStringLiteral("该文件不是本系统的数据库。");
        } else {
            damage = pageDamage(db);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (pageDamageFound)
        *pageDamageFound = damage;
    return reason.isEmpty() ? damage : reason;
}

QString Database::unusableFileReason(const QString& path)
{
    const QString damaged = damagedFileReason(path);
    return damaged.isEmpty() ? foreignOrNewerReason(path) : damaged;
}

void Database::removeFiles(const QString& path)
{
    removeDatabaseFiles(path);
}

void Database::close()
{
    QSqlDatabase db = connection();
    if (db.isOpen())
        db.close();
}

bool Database::reopen(QString* error)
{
    QSqlDatabase db = connection();
    if (db.isOpen())
        return true;
    if (!db.open()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    if (configureConnection(db, error))
        return true;
    db.close();
    return false;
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
