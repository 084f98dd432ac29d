// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/RecordingPaths.h"

#include <QDir>
#include <QFileInfo>

namespace RecordingPaths {

namespace {

// Converts between a recording's path on disk and the rec_file text stored for it, and decides
// whether a path lies in a named folder of the data folder once links and ".." are resolved. A
// full path, including Windows forms, is told apart from a relative one, and the two are resolved
// differently.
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
    // cleanPath drops the trailing slash, so "/srv/shop/wavefile/" becomes "/srv/shop/wavefile"
    // and the cut leaves "/srv/shop/"; a name with no slash gives an empty folder.
    return cut < 0 ? QString() : withSlash(folder.left(cut));
}

QString toStored(const QString& dataFolder, const QString& path)
{
    const QString base = withSlash(QDir::cleanPath(dataFolder));
    const QString clean = QDir::cleanPath(path);
    // With base "/srv/shop/", "/srv/shop/wavefile/57.wav" is stored as "wavefile/57.wav"; the data
    // folder itself, or a path elsewhere, is returned as given and uncleaned.
    if (!base.isEmpty() && clean.startsWith(base) && clean.size() > base.size())
        return clean.mid(base.size());
    return path;
}

bool isInsideRecordings(const QString& dataFolder, const QString& path)
{
    return isInsideFolder(dataFolder, RecordingsFolder, path);
}

bool isInsideFolder(const QString& dataFolder, const QString& folderName, const QString& path)
{
    const QString folder = QFileInfo(withSlash(dataFolder) + folderName).canonicalFilePath();
    // A folder that does not exist has no canonical path, so nothing counts as inside it.
    if (folder.isEmpty() || path.isEmpty())
        return false;
    const QFileInfo file(QDir::cleanPath(QDir(dataFolder).absoluteFilePath(path)));
    // A link is judged by where it leads; a name that does not exist by the folder it would be in.
    const QString resolved =
        file.exists() || file.isSymLink()
            ? file.canonicalFilePath()
            : QFileInfo(file.absolutePath()).canonicalFilePath() + u'/' + file.fileName();
    // The length test keeps the folder itself from counting as inside it.
    return !resolved.isEmpty() && resolved.startsWith(folder + u'/') && resolved.size() > folder.size() + 1;
}

QString resolve(const QString& dataFolder, const QString& stored)
{
    return resolveIn(dataFolder, RecordingsFolder, stored);
}

QString resolveIn(const QString& dataFolder, const QString& folderName, const QString& stored)
{
    if (stored.isEmpty())
        return {};
    const QString base = withSlash(dataFolder);
    if (!isFullPath(stored))
        return base + stored;
    const QString folder = withSlash(folderName);
    QString path = stored;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // With folder "wavefile/", "C:\old\wavefile\57.wav" becomes "C:/old/wavefile/57.wav"; the last
    // "/wavefile/" is found in any case, and the part after it, "57.wav", is placed below this
    // data folder.
    const qsizetype below = path.lastIndexOf(QLatin1Char('/') + folder, -1, Qt::CaseInsensitive);
    if (below < 0)
        return stored;
    const QString here = base + folder + path.mid(below + 1 + folder.size());
    // The old place wins only when the moved path is missing and the old file still exists;
    // otherwise the moved path is returned even if it does not exist.
    if (!QFileInfo::exists(here) && QFileInfo::exists(stored))
        return stored;
    return here;
}

} // namespace RecordingPaths
