// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSqlDatabase>

struct sqlite3;

// The SQLite connection behind a Qt connection, for what the Qt interface does not offer (a time
// limit on a statement, connection limits). Null when the connection is not an open SQLite one.
sqlite3* sqliteHandle(const QSqlDatabase& db);
