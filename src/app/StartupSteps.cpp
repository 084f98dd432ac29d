// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StartupSteps.h"

#include "data/Keys.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

QString StartupSteps::fileVersion()
{
    return QStringLiteral(QUORVEL_VERSION);
}

bool StartupSteps::writeVersionFile(const QString& programFolder, const QString& version, QString* error)
{
    QSaveFile file(QDir(programFolder).filePath(QStringLiteral("version.txt")));
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    file.write(version.toUtf8() + "\r\n");
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

std::optional<int> StartupSteps::nextSmsIndex(const QSqlDatabase& db)
{
    return Keys::nextKey(db, KeyColumn::SmsRecord);
}

QString StartupSteps::configFolder(const QString& programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("Config")) + QLatin1Char('/');
}

bool StartupSteps::ensureConfigFolder(const QString& programFolder, QString* message)
{
    const QString folder = configFolder(programFolder);
    if (QDir().mkpath(folder))
        return true;
    if (message)
        *message = QStringLiteral("无法创建") + folder + QStringLiteral("目录");
    return false;
}

bool StartupSteps::removeLeftoverUpdate(const QString& executablePath)
{
    const QString leftover = executablePath + QStringLiteral("old");
    return !QFile::exists(leftover) || QFile::remove(leftover);
}
