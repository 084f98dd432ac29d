// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/UserManual.h"

#include <QDir>
#include <QFileInfo>

QStringList userManualCandidates(const QString& programDir)
{
    // Relative paths resolve against programDir, and cleanPath folds the "../" of the installed
    // path, so /usr/bin/../share/... becomes /usr/share/...
    const QDir dir(programDir);
    const QString page = QStringLiteral("index.html");
    QStringList candidates = {
        dir.filePath(QStringLiteral("manual/") + page),
        QDir::cleanPath(dir.filePath(QStringLiteral("../share/quorvel/manual/") + page)),
    };
#ifdef QUORVEL_MANUAL_SOURCE_DIR
    // Added only when the build defines the source-folder macro, so it is tried after the other
    // two.
    candidates << QStringLiteral(QUORVEL_MANUAL_SOURCE_DIR "/") + page;
#endif
    return candidates;
}

QString findUserManual(const QString& programDir)
{
    // isFile() turns down a folder of that name as well as a missing path; the first file in list
    // order wins.
    for (const QString& candidate : userManualCandidates(programDir))
        if (QFileInfo(candidate).isFile())
            return candidate;
    return {};
}
