// SPDX-License-Identifier: GPL-3.0-or-later
#include "voice/PromptFiles.h"

#include <QDir>

QString PromptFiles::fullPath(const QString& programFolder, const QString& fileName)
{
    QString name = fileName.trimmed();
    if (name.isEmpty())
        return {};
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QDir::isAbsolutePath(name))
        return name;
    return QDir(programFolder).filePath(name);
}
