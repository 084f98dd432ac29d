// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <optional>

// The file and database chores of the program's start, each on its own so the start-up sequence
// reads as the list it is.
namespace StartupSteps {

// Writes `version` as the only line of the file at `path` (version.txt; created or overwritten),
// which the online update compares with the published version.
bool writeVersionFile(const QString& path, const QString& version, QString* error);

// The next SmsRecordTable.SmsIndex: maximum plus one, 1 when the maximum is not positive. Empty
// on a database error.
std::optional<int> nextSmsIndex(const QSqlDatabase& db);

// An online update keeps the program it replaced as its path + ".old" and downloads into its
// path + ".new"; the next start removes both. True when nothing is left behind.
bool removeLeftoverUpdate(const QString& executablePath);

} // namespace StartupSteps
