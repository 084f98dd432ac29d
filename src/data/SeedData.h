// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSqlDatabase>
#include <QString>

struct DatabaseSetup;

// The rows a new database starts with. Runs inside the creating transaction.
namespace SeedData {

bool seedNewDatabase(QSqlDatabase& db, const QString& programFolder, const DatabaseSetup& setup, QString* error);

// Stores a new administrator password (as a hash). False when hashing or the update fails.
bool setAdministratorPassword(QSqlDatabase& db, const QString& password, QString* error);

} // namespace SeedData
