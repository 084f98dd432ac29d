// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DataFolder.h"

#include "common/PrivateFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

// Gives a path in the platform's own separator style for messages to the user, so on Windows
// "C:/data/" is shown as "C:\data\" and elsewhere the path is unchanged.
QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Permission bits do not tell everything (read-only mounts, full quotas for new files): try it.
bool canCreateFilesIn(const QString& folder)
{
    // Both callers pass a folder ending in "/", so the template names a file inside that folder,
    // and QTemporaryFile fills in the X's with a unique name. The probe is removed again when it
    // goes out of scope.
    QTemporaryFile probe(folder + QStringLiteral(".write-test-XXXXXX"));
    return probe.open();
}

bool makeWritableFolder(const QString& folder, QString* error)
{
    // A folder that cannot be created is reported before any write probe, so *error names the
    // first step that failed.
    if (!PrivateFiles::makeFolder(folder, nullptr)) {
        if (error)
            *error = QStringLiteral("无法创建数据目录：") + shown(folder);
        return false;
    }
    if (!canCreateFilesIn(folder)) {
        if (error)
            *error = QStringLiteral("数据目录不可写：") + shown(folder);
        return false;
    }
    return true;
}

} // namespace

DataFolder::DataFolder(const QString& root)
{
    const QString chosen = root.isEmpty() ? defaultRoot() : root;
    // absoluteFilePath resolves a relative root against the current folder, and cleanPath folds
    // "." and ".." and drops any trailing slash. From /home/u, "d/../q" becomes "/home/u/q", which
    // the next line turns into "/home/u/q/".
    m_root = QDir::cleanPath(QFileInfo(chosen).absoluteFilePath());
    if (!m_root.endsWith(u'/'))
        m_root += u'/';
}

QString DataFolder::defaultRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/quorvel");
}

QString DataFolder::gridLayoutIni(int userId, const QString& grid) const
{
    // Nothing separates the id from the grid name, so user 0 and grid "call" give
    // Config/0call.ini.
    return configDir() + QString::number(userId) + grid + QStringLiteral(".ini");
}

bool DataFolder::ensureExists(QString* error) const
{
    // The root is made and probed first because data/ lies inside it. The && stops at the first
    // failure, so *error keeps the root's message.
    return makeWritableFolder(m_root, error) && makeWritableFolder(dataDir(), error);
}

bool DataFolder::ensureConfigDir(QString* error) const
{
    // Unlike ensureExists, this only creates the folder and does not probe whether files can be
    // written in it.
    if (PrivateFiles::makeFolder(configDir(), nullptr))
        return true;
    if (error)
        *error = QStringLiteral("无法创建") + shown(configDir()) + QStringLiteral("目录");
    return false;
}
