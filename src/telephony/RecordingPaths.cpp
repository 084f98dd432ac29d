// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/RecordingPaths.h"

#include <QDir>
#include <QFileInfo>

namespace RecordingPaths {

namespace {

const QString RecordingsFolder = QStringLiteral("wavefile/");

QString withSlash(const QString& folder)
{
    return folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

bool isFullPath(const QString& path)
{
    // "C:\..." and "\\server\..." name places on the machine the row was written on.
    return QDir::isAbsolutePath(path) || (path.size() > 2 && path.at(1) == QLatin1Char(':')) ||
           path.startsWith(QLatin1Char('\\'));
}

} // namespace

QString dataFolderOf(const QString& recordFolder)
{
    const QString folder = QDir::cleanPath(recordFolder);
    const qsizetype cut = folder.lastIndexOf(QLatin1Char('/'));
    return cut < 0 ? QString() : withSlash(folder.left(cut));
}

QString toStored(const QString& dataFolder, const QString& path)
{
    const QString base = withSlash(QDir::cleanPath(dataFolder));
    const QString clean = QDir::cleanPath(path);
    if (!base.isEmpty() && clean.startsWith(base) && clean.size() > base.size())
        return clean.mid(base.size());
    return path;
}

QString resolve(const QString& dataFolder, const QString& stored)
{
    if (stored.isEmpty())
        return {};
    const QString base = withSlash(dataFolder);
    if (!isFullPath(stored))
        return base + stored;
    QString path = stored;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const qsizetype below = path.lastIndexOf(QLatin1Char('/') + RecordingsFolder, -1, Qt::CaseInsensitive);
    if (below < 0)
        return stored;
    const QString here = base + RecordingsFolder + path.mid(below + 1 + RecordingsFolder.size());
    if (!QFileInfo::exists(here) && QFileInfo::exists(stored))
        return stored;
    return here;
}

bool isInRecordingsFolder(const QString& dataFolder, const QString& path)
{
    const QString folder = QFileInfo(withSlash(dataFolder) + RecordingsFolder).canonicalFilePath();
    if (folder.isEmpty() || path.isEmpty())
        return false;
    // A missing file is judged by the folder it would be in, so "../" cannot lead out either.
    const QFileInfo file(path);
    const QString real =
        file.exists() ? file.canonicalFilePath()
                      : withSlash(QFileInfo(file.absolutePath()).canonicalFilePath()) + file.fileName();
    return real.startsWith(folder + QLatin1Char('/')) && real.size() > folder.size() + 1;
}

} // namespace RecordingPaths
