// SPDX-License-Identifier: GPL-3.0-or-later
#include "voice/PromptFiles.h"

#include "telephony/RecordingPaths.h"

QString PromptFiles::fullPath(const QString& programFolder, const QString& fileName)
{
    QString name = fileName.trimmed();
    if (name.isEmpty())
        return {};
    // Older data wrote the folder with backslashes; a full path from another machine is found
    // again below this data folder's prompt folder, like a recording.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return RecordingPaths::resolveIn(programFolder, QStringLiteral("speech_files"), name);
}
