// SPDX-License-Identifier: GPL-3.0-or-later
#include "maintenance/DatabaseMaintenance.h"

#include "common/PrivateFiles.h"
#include "data/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

QString withSlash(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// A plain byte copy of `from` into the new private file `to`, in slices so that progress can
// be shown; `to` is removed again when the copy fails.
bool copyFile(const QString& from, const QString& to, const DatabaseSnapshot::Progress& progress,
              QString* error)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("无法读取文件：%1\n%2").arg(from, source.errorString()));
    // NewOnly refuses a file that already exists, so whatever an earlier attempt left under this
    // name is removed first.
    Database::removeFiles(to);
    QFile copy(to);
    if (!PrivateFiles::openForWriting(copy, QIODevice::NewOnly, error))
        return false;
    // 4 << 20 is 4 MiB per read, so a 10 MiB file goes in slices of 4, 4 and 2 MiB, with a
    // progress report after each.
    constexpr qint64 Slice = 4 << 20;
    const qint64 total = source.size();
    qint64 done = 0;
    while (!source.atEnd()) {
        const QByteArray bytes = source.read(Slice);
        if (bytes.isEmpty() && source.error() != QFileDevice::NoError)
            break;
        if (copy.write(bytes) != bytes.size())
            break;
        done += bytes.size();
        if (progress)
            progress(done, total);
    }
    copy.close();
    // A failed read or write ends the loop with done below total, e.g. 8 MiB of 10. The reason
    // given is the write error if there is one, otherwise the source's.
    if (done != total || copy.error() != QFileDevice::NoError) {
        const QString why = copy.error() != QFileDevice::NoError ? copy.errorString() : source.errorString();
        QFile::remove(to);
        return fail(error, QStringLiteral("无法复制文件：%1\n%2").arg(from, why));
    }
    return true;
}

bool isLiveFile(const QString& liveFile, const QString& path)
{
    const QFileInfo file(path);
    // The cleaned absolute paths are compared first, which works for a target that does not exist
    // yet. For an existing file, the canonical paths also catch a link that resolves to the live
    // file.
    return QDir::cleanPath(file.absoluteFilePath()) ==
               QDir::cleanPath(QFileInfo(liveFile).absoluteFilePath()) ||
           (file.exists() && file.canonicalFilePath() == QFileInfo(liveFile).canonicalFilePath());
}

// The backup is never written over the database it copies.
bool checkTarget(const QString& liveFile, const QString& target, QString* error)
{
    if (isLiveFile(liveFile, target))
        return fail(error, QStringLiteral("备份文件不能是正在使用的数据库文件：%1").arg(target));
    // Then makes the target's folder with PrivateFiles::makeFolder; if that fails, the check
    // fails.
    return PrivateFiles::makeFolder(QFileInfo(target).absolutePath(), error);
}

} // namespace

namespace BackupFiles {

QString folder(const QString& dataFolder)
{
    return withSlash(dataFolder) + QStringLiteral("backup/");
}

QString defaultFile(const QString& dataFolder, QDate day)
{
    return folder(dataFolder) + QStringLiteral("calllog_") + day.toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral(".db");
}

QString beforeRestoreFile(const QString& dataFolder, const QDateTime& moment)
{
    return folder(dataFolder) + QStringLiteral("before-restore-") +
           moment.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".db");
}

} // namespace BackupFiles

bool backUpDatabase(const QString& liveFile, const QString& target,
                    const DatabaseSnapshot::Progress& progress, QString* error)
{
    if (!checkTarget(liveFile, target, error))
        return false;
    // The snapshot is local: its destructor closes the reading connection when the function
    // returns, whether or not the copy worked.
    DatabaseSnapshot snapshot;
    return snapshot.open(liveFile, error) && snapshot.backupTo(target, progress, error);
}

DatabaseReplacement::DatabaseReplacement(QString liveFile) : m_liveFile(std::move(liveFile)) {}

QString DatabaseReplacement::preparedFile() const
{
    return m_prepared;
}

bool DatabaseReplacement::prepareRestore(const QString& candidate, const QString& keepAs,
                                         const DatabaseSnapshot::Progress& progress, QString* error,
                                         bool* refused)
{
    *refused = false;
    // Any earlier prepared file and open snapshot are dropped first, so each prepare starts from
    // nothing.
    discard();
    if (isLiveFile(m_liveFile, candidate))
        return fail(error, QStringLiteral("不能用正在使用的数据库文件恢复。"));
    // The candidate is only read: every check and every change happen on a private copy.
    const QString copy = m_liveFile + QStringLiteral(".restore");
    if (!copyFile(candidate, copy, progress, error))
        return false;
    const QString problem = databaseFileProblem(copy);
    if (!problem.isEmpty()) {
        Database::removeFiles(copy);
        *refused = true;
        return fail(error, problem);
    }
    // Recorded before keepAs is written, so the discard() below also removes the checked copy when
    // that backup fails.
    m_prepared = copy;
    if (!checkTarget(m_liveFile, keepAs, error) || !m_snapshot.open(m_liveFile, error) ||
        !m_snapshot.backupTo(keepAs, progress, error)) {
        discard();
        return false;
    }
    // Makes finish() compare the live file's data version with the one noted when the keepAs
    // backup began.
    m_checkChanges = true;
    return true;
}

bool DatabaseReplacement::prepareCompaction(const QString& backupFile,
                                            const DatabaseSnapshot::Progress& progress, QString* error)
{
    discard();
    if (!checkTarget(m_liveFile, backupFile, error) || !m_snapshot.open(m_liveFile, error) ||
        !m_snapshot.backupTo(backupFile, progress, error))
        return false;
    const QString compacted = m_liveFile + QStringLiteral(".compact");
    // vacuumInto notes a new copy start, so the change check in finish() is measured from the
    // compaction, not from the backup.
    if (!m_snapshot.vacuumInto(compacted, error)) {
        m_snapshot.close();
        return false;
    }
    m_prepared = compacted;
    m_checkChanges = true;
    return true;
}

void DatabaseReplacement::discard()
{
    m_snapshot.close();
    if (!m_prepared.isEmpty())
        Database::removeFiles(m_prepared);
    m_prepared.clear();
    m_checkChanges = false;
}

DatabaseReplacement::Outcome DatabaseReplacement::finish(Database& database, QString* error)
{
    if (m_prepared.isEmpty()) {
        fail(error, QStringLiteral("没有准备好的数据库文件。"));
        return Outcome::Failed;
    }
    // Returns before anything is closed or renamed; the prepared file stays until the next prepare
    // or discard() removes it.
    if (m_checkChanges && m_snapshot.changedSinceCopy())
        return Outcome::Changed;
    // The reading connection goes first: the program's connection, closing last, folds the
    // write-ahead log into the file and removes it.
    m_snapshot.close();
    database.close();
    // Each failure after the close reopens the program's connection, so Failed leaves the database
    // usable. A failed reopen adds its own reason to *error.
    const auto keepWorking = [&](const QString& why) {
        QString reopenError;
        if (!database.reopen(&reopenError))
            fail(error, why + QLatin1Char('\n') + reopenError);
        else
            fail(error, why);
        return Outcome::Failed;
    };
    const QFileInfo log(m_liveFile + QStringLiteral("-wal"));
    // A non-empty log after the program's connection has closed means some pages are not yet in
    // the file; replacing the file now would drop them.
    if (log.exists() && log.size() > 0)
        return keepWorking(QStringLiteral("数据库仍在被使用，无法替换。"));
    // The empty log and the shared-memory file are removed, so the new file does not start beside
    // the old file's side files.
    QFile::remove(m_liveFile + QStringLiteral("-wal"));
    QFile::remove(m_liveFile + QStringLiteral("-shm"));
    QString problem;
    if (!PrivateFiles::moveIntoPlace(m_prepared, m_liveFile, &problem))
        return keepWorking(problem);
    // Cleared at once: the prepared name is the live database now, and a later discard() must not
    // delete it.
    m_prepared.clear();
    // What the program still writes before it ends (the calls under way) goes into the new file.
    database.reopen(nullptr);
    return Outcome::Replaced;
}
