// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StartupSteps.h"

#include "common/PrivateFiles.h"
#include "data/Keys.h"
#include "maintenance/ProgramSwap.h"

#include <QDir>
#include <QFile>

bool StartupSteps::writeVersionFile(const QString& path, const QString& version, QString* error)
{
    QString reason;
    // The version is written as UTF-8 followed by CRLF, replacing the whole file.
    if (PrivateFiles::saveWhole(path, version.toUtf8() + "\r\n", &reason))
        return true;
    if (error)
        *error = QStringLiteral("无法写入版本文件 %1：%2").arg(QDir::toNativeSeparators(path), reason);
    return false;
}

std::optional<int> StartupSteps::nextSmsIndex(const QSqlDatabase& db)
{
    // The key logic belongs to Keys::nextKey; this only names which column it is for.
    return Keys::nextKey(db, KeyColumn::SmsRecord);
}

bool StartupSteps::removeLeftoverUpdate(const QString& executablePath)
{
    // A short-lived ProgramSwap does the work; its result is returned unchanged.
    return ProgramSwap(executablePath).removeLeftovers();
}
