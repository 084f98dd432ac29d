// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <optional>

// The file and database chores of the program's start, each on its own so the start-up sequence
// reads as the list it is. Every folder argument is the program (data) folder.
namespace StartupSteps {

// The program's version, as the online update compares it.
QString fileVersion();

// Writes `version` as the only line of version.txt (created or overwritten).
bool writeVersionFile(const QString& programFolder, const QString& version, QString* error);

// The next SmsRecordTable.SmsIndex: maximum plus one, 1 when the maximum is not positive. Empty
// on a database error.
std::optional<int> nextSmsIndex(const QSqlDatabase& db);

// The folder of the per-user grid layouts, with a trailing slash.
QString configFolder(const QString& programFolder);
// Makes sure the Config folder exists. False with the message for the user when it cannot be
// created.
bool ensureConfigFolder(const QString& programFolder, QString* message);

// An online update renames the running program to its path + "old"; the next start removes that
// copy. True when nothing is left behind.
bool removeLeftoverUpdate(const QString& executablePath);

} // namespace StartupSteps
