// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Where a speech_files.file_name points: a relative name ("speech_files/12.wav", also written
// with backslashes by older data) lies below the program folder, a full path stays as it is.
namespace PromptFiles {

QString fullPath(const QString& programFolder, const QString& fileName);

} // namespace PromptFiles
