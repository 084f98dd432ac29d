// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StartupSteps.h"

#include "data/Keys.h"

#include <QFile>
#include <QSaveFile>

bool StartupSteps::writeVersionFile(const QString& path, const QString& version, QString* error)
{
    QSaveFile file(path);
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

bool StartupSteps::removeLeftoverUpdate(const QString& executablePath)
{
    const QString leftover = executablePath + QStringLiteral("old");
    return !QFile::exists(leftover) || QFile::remove(leftover);
}
