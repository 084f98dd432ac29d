// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Stores the message only when the caller gave a place for it. It always returns false, so callers
// can write `return fail(...)`.
bool fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString permissionError(const QString& path)
{
    return QStringLiteral("无法设置文件权限（仅限本用户读写）：%1").arg(shown(path));
}

} // namespace

bool PrivateFiles::makeFolder(const QString& path, QString* error)
{
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The missing folders from the outermost in, so each is made by mkdir with its mode.
    QStringList missing;
    // Walks up from the target, collecting each folder that does not exist yet. Because each one
    // is prepended, the outermost comes first. For example, with /a present and /a/b/c asked for,
    // missing becomes [/a/b, /a/b/c].
    for (QString p = clean; !p.isEmpty() && !QFileInfo(p).exists(); p = QFileInfo(p).path()) {
        missing.prepend(p);
        // At a root, path() gives back the same path, so the walk stops there instead of looping
        // forever.
        if (p == QFileInfo(p).path())
            break;
    }
    for (const QString& folder : missing) {
        // EEXIST is accepted in case another process made the folder between the exists() check
        // and mkdir. The chmod below still runs on it.
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
            return fail(error, QStringLiteral("无法创建目录：%1\n%2").arg(shown(folder),
                                                                    QString::fromLocal8Bit(std::strerror(errno))));
        // mkdir takes the umask off the mode; a umask such as 0200 would leave a folder we cannot use.
        if (::chmod(QFile::encodeName(folder).constData(), 0700) != 0)
            return fail(error, QStringLiteral("无法设置目录权限（仅限本用户）：%1").arg(shown(folder)));
    }
    // This catches a path whose last part already exists as a plain file: the walk skipped it, and
    // nothing above noticed.
    if (!QFileInfo(clean).isDir())
        return fail(error, QStringLiteral("无法创建目录：%1").arg(shown(clean)));
    return true;
}

bool PrivateFiles::openForWriting(QFile& file, QIODevice::OpenMode mode, QString* error)
{
    // The mode given to open() applies only when the file is created. restrict() then covers a
    // file that already existed.
    if (!file.open(mode | QIODevice::WriteOnly, FileMode))
        return fail(error, QStringLiteral("无法写入文件：%1\n%2").arg(shown(file.fileName()), file.errorString()));
    // The file is closed when its mode cannot be set, so the caller cannot go on writing into it.
    if (!restrict(file, error)) {
        file.close();
        return false;
    }
    return true;
}

bool PrivateFiles::restrict(QFileDevice& file, QString* error)
{
    // Owner, group and other bits only: the "user" bits repeat the owner's for the file's owner.
    const auto modeBits = QFileDevice::Permissions::fromInt(0x7077);
    // setPermissions is called only when the owner, group and other bits differ from 0600.
    if ((file.permissions() & modeBits) == FileMode || file.setPermissions(FileMode))
        return true;
    return fail(error, permissionError(file.fileName()));
}

bool PrivateFiles::restrictPath(const QString& path, QString* error)
{
    // Unlike restrict(), this sets the mode without looking at the current bits first.
    if (QFile::setPermissions(path, FileMode))
        return true;
    return fail(error, permissionError(path));
}

bool PrivateFiles::saveWhole(const QString& path, const QByteArray& bytes, QString* reason)
{
    QSaveFile file(path);
    // restrict's message goes into its own string, so when that step failed it is the reason
    // given; otherwise QSaveFile's error is used. On any failure the QSaveFile is destroyed
    // without a commit, which leaves the target unreplaced.
    QString permission;
    if (file.open(QIODevice::WriteOnly) && restrict(file, &permission) && file.write(bytes) == bytes.size() &&
        file.commit())
        return true;
    if (reason)
        *reason = permission.isEmpty() ? file.errorString() : permission;
    return false;
}

namespace {

bool syncPath(const QString& path, int flags)
{
    // O_CLOEXEC keeps the descriptor from being inherited by programs started meanwhile. The
    // result is fsync's alone, and close() is not checked.
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

} // namespace

bool PrivateFiles::moveIntoPlace(const QString& from, const QString& to, QString* error)
{
    // The lambda reads errno when it is called, so it has to be called right after the failing
    // system call.
    const auto failure = [&](const char* what) {
        return fail(error, QStringLiteral("%1：%2 → %3\n%4")
                               .arg(QString::fromUtf8(what), shown(from), shown(to),
                                    QString::fromLocal8Bit(std::strerror(errno))));
    };
    // The data of `from` is on the disk before the rename, so the new name never points at
    // contents still held in cache.
    if (!syncPath(from, O_RDONLY))
        return failure("无法写入磁盘");
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return failure("无法替换文件");
    // The new name is on the disk only once its folder is.
    syncPath(QFileInfo(to).absolutePath(), O_RDONLY | O_DIRECTORY);
    return true;
}

bool PrivateFiles::saveNew(const QString& path, const QByteArray& bytes, bool* taken, QString* error)
{
    // Cleared first, so *taken is true only for the link() failure with EEXIST.
    if (taken)
        *taken = false;
    const QFileInfo target(path);
    // Hidden, so that nothing looking for the file's pattern takes the half-written copy.
    QTemporaryFile file(target.absolutePath() + QStringLiteral("/.new-XXXXXX"));
    // restrict() sets 0600 before any byte is written. fsync then makes the contents durable
    // before the name appears.
    if (!file.open() || !restrict(file, error) || file.write(bytes) != bytes.size() || !file.flush() ||
        ::fsync(file.handle()) != 0) {
        // A message that restrict() already put in *error is kept; only an empty *error gets the
        // general write message.
        if (error && error->isEmpty())
            *error = QStringLiteral("无法写入文件：%1\n%2").arg(shown(path), file.errorString());
        return false;
    }
    // link() refuses an existing name, where rename() would replace it.
    if (::link(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
        if (taken)
            *taken = errno == EEXIST;
        return fail(error, QStringLiteral("无法创建文件：%1\n%2").arg(shown(path),
                                                                 QString::fromLocal8Bit(std::strerror(errno))));
    }
    // The folder is flushed so that the new name survives a power cut. Its result is not checked,
    // because the file is already in place.
    syncPath(target.absolutePath(), O_RDONLY | O_DIRECTORY);
    return true;
}
