// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSqlDatabase>
#include <QString>

struct DatabaseSetup;

// Schema creation and upgrades, keyed by PRAGMA user_version. Each step runs in one transaction,
// so a failure leaves the file exactly as it was.
namespace Migrations {

bool bringUpToDate(QSqlDatabase& db, const QString& programFolder, const DatabaseSetup& setup, QString* error);

// The statements of resources/schema.sql, in order.
QStringList schemaStatements();

} // namespace Migrations
