// SPDX-License-Identifier: GPL-3.0-or-later
#include "maintenance/DatabaseSnapshot.h"

#include "common/PrivateFiles.h"
#include "data/Database.h"

#include <QFile>
#include <sqlite3.h>

namespace {

// Pages copied between two progress reports: about 16 MB with SQLite's default page size.
constexpr int PagesPerStep = 4096;

// sqlite3_open_v2 leaves a null handle only when SQLite could not allocate the connection, hence
// this text.
QString engineText(sqlite3* db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// A connection of SQLite's own, closed with the object.
class Connection
{
public:
    Connection(const QString& path, int flags)
    {
        // FULLMUTEX opens the connection in serialized mode. The 5000 ms busy timeout makes SQLite
        // wait up to five seconds on a lock instead of failing at once with SQLITE_BUSY.
        m_status = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags | SQLITE_OPEN_FULLMUTEX,
                                   nullptr);
        if (m_status == SQLITE_OK)
            sqlite3_busy_timeout(m_db, 5000);
    }
    // sqlite3_open_v2 gives a handle even when opening fails, so the destructor closes it in
    // either case; after release() it closes a null handle, which does nothing.
    ~Connection() { sqlite3_close_v2(m_db); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool isOpen() const { return m_status == SQLITE_OK; }
    sqlite3* handle() const { return m_db; }
    sqlite3* release()
    {
        sqlite3* db = m_db;
        m_db = nullptr;
        return db;
    }
    QString errorText() const { return engineText(m_db); }

private:
    sqlite3* m_db = nullptr;
    int m_status = SQLITE_ERROR;
};

bool run(sqlite3* db, const char* sql, QString* error)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    return fail(error, engineText(db));
}

// The first column of the first row as text; empty with *error on failure.
QString firstText(sqlite3* db, const char* sql, QString* error)
{
    // An empty result means either no row or an error; callers tell them apart only by *error.
    sqlite3_stmt* statement = nullptr;
    QString text;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        fail(error, engineText(db));
        return {};
    }
    const int step = sqlite3_step(statement);
    if (step == SQLITE_ROW)
        text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    else if (step != SQLITE_DONE)
        fail(error, engineText(db));
    sqlite3_finalize(statement);
    return text;
}

} // namespace

DatabaseSnapshot::~DatabaseSnapshot()
{
    close();
}

bool DatabaseSnapshot::open(const QString& liveFile, QString* error)
{
    close();
    Connection connection(liveFile, SQLITE_OPEN_READONLY);
    if (!connection.isOpen())
        return fail(error, QStringLiteral("无法打开数据库 %1：\n%2").arg(liveFile, connection.errorText()));
    m_db = connection.release();
    m_liveFile = liveFile;
    return true;
}

void DatabaseSnapshot::close()
{
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

QString DatabaseSnapshot::partName(const QString& target)
{
    return target + QStringLiteral(".part");
}

qint64 DatabaseSnapshot::dataVersion()
{
    QString error;
    const QString text = m_db ? firstText(m_db, "PRAGMA data_version", &error) : QString();
    bool ok = false;
    const qint64 version = text.toLongLong(&ok);
    return ok ? version : -1;
}

bool DatabaseSnapshot::markCopyStart(QString* error)
{
    if (!m_db)
        return fail(error, QStringLiteral("数据库没有打开"));
    m_versionAtCopy = dataVersion();
    return m_versionAtCopy >= 0 || fail(error, engineText(m_db));
}

bool DatabaseSnapshot::changedSinceCopy()
{
    const qint64 now = dataVersion();
    // E.g. 7 when the copy began and 8 now: the program committed, so the result is true. An
    // unreadable value on either side also gives true, so finish() refuses rather than risk losing
    // a commit.
    return now < 0 || m_versionAtCopy < 0 || now != m_versionAtCopy;
}

bool DatabaseSnapshot::writeCopy(const QString& target,
                                 const std::function<bool(const QString& part, QString* error)>& fill,
                                 QString* error)
{
    const QString part = partName(target);
    // Left by a copy that was cut off: never a finished file, so it goes.
    Database::removeFiles(part);
    {
        QFile file(part);
        // The empty file is created through PrivateFiles and closed at once, so SQLite then writes
        // into a file that already has the private mode.
        if (!PrivateFiles::openForWriting(file, QIODevice::NewOnly, error))
            return false;
    }
    QString problem;
    bool done = fill(part, &problem);
    if (done) {
        // One self-contained file: the write-ahead log is folded back before it is checked.
        Connection copy(part, SQLITE_OPEN_READWRITE);
        done = copy.isOpen() || fail(&problem, copy.errorText());
        // The copy connection is destroyed at the end of this block, before the check below opens
        // the file again.
        done = done && run(copy.handle(), "PRAGMA journal_mode=DELETE", &problem);
    }
    if (done) {
        problem = databaseFileProblem(part, FileCheck::Quick);
        done = problem.isEmpty();
    }
    done = done && PrivateFiles::restrictPath(part, &problem) &&
           PrivateFiles::moveIntoPlace(part, target, &problem);
    if (!done) {
        Database::removeFiles(part);
        return fail(error, problem);
    }
    QFile::remove(part + QStringLiteral("-journal"));
    return true;
}

bool DatabaseSnapshot::backupTo(const QString& target, const Progress& progress, QString* error)
{
    // markCopyStart runs before the read transaction begins. A commit in between is already in the
    // copy yet still counts as a change, so at worst finish() reports a change the copy holds,
    // never misses one.
    if (!markCopyStart(error))
        return false;
    return writeCopy(
        target,
        [this, &progress](const QString& part, QString* problem) {
            Connection copy(part, SQLITE_OPEN_READWRITE);
            if (!copy.isOpen())
                return fail(problem, copy.errorText());
            // Held for the whole copy: the steps all read the same state of the file, and the
            // program's commits in between neither restart the copy nor get into it.
            if (!run(m_db, "BEGIN", problem))
                return false;
            // This count is that first read; an empty result means it failed.
            bool done = !firstText(m_db, "SELECT count(*) FROM sqlite_master", problem).isEmpty();
            sqlite3_backup* backup =
                done ? sqlite3_backup_init(copy.handle(), "main", m_db, "main") : nullptr;
            if (done && !backup)
                done = fail(problem, copy.errorText());
            while (backup) {
                // 4096 pages per step: with 10000 pages, the reports are 4096, 8192 and then 10000
                // of 10000.
                const int step = sqlite3_backup_step(backup, PagesPerStep);
                if (progress)
                    progress(sqlite3_backup_pagecount(backup) - sqlite3_backup_remaining(backup),
                             sqlite3_backup_pagecount(backup));
                // Busy or locked steps are tried again; OK means pages remain.
                if (step == SQLITE_OK || step == SQLITE_BUSY || step == SQLITE_LOCKED)
                    continue;
                // Any other step ends the copy. sqlite3_backup_finish runs in every such case to
                // release the backup, and the reason is read from the copy's connection.
                if (sqlite3_backup_finish(backup) != SQLITE_OK || step != SQLITE_DONE)
                    done = fail(problem, copy.errorText());
                backup = nullptr;
            }
            run(m_db, "COMMIT", nullptr);
            return done;
        },
        error);
}

bool DatabaseSnapshot::vacuumInto(const QString& target, QString* error)
{
    if (!markCopyStart(error))
        return false;
    return writeCopy(
        target,
        [this](const QString& part, QString* problem) {
            sqlite3_stmt* statement = nullptr;
            // VACUUM INTO accepts the empty part file writeCopy created, since its target must
            // either not exist or be empty.
            if (sqlite3_prepare_v2(m_db, "VACUUM INTO ?", -1, &statement, nullptr) != SQLITE_OK)
                return fail(problem, engineText(m_db));
            const QByteArray name = part.toUtf8();
            // SQLITE_TRANSIENT makes SQLite keep its own copy of the file name.
            sqlite3_bind_text(statement, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            const bool done = sqlite3_step(statement) == SQLITE_DONE || fail(problem, engineText(m_db));
            sqlite3_finalize(statement);
            return done;
        },
        error);
}

QString databaseFileProblem(const QString& path, FileCheck check)
{
    // The program's own test of the file comes first; only a file it accepts is opened and checked
    // by SQLite.
    const QString unusable = Database::unusableFileReason(path);
    if (!unusable.isEmpty())
        return unusable;
    Connection file(path, SQLITE_OPEN_READONLY);
    if (!file.isOpen())
        return file.errorText();
    QString error;
    const QString verdict = firstText(
        file.handle(), check == FileCheck::Full ? "PRAGMA integrity_check" : "PRAGMA quick_check", &error);
    if (verdict == QLatin1String("ok"))
        return {};
    return QStringLiteral("数据库文件已损坏（%1）").arg(error.isEmpty() ? verdict : error);
}
