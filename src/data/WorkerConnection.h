// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <functional>

// Runs `work` on the calling (worker) thread with a connection of its own to the database file:
// Qt connections belong to the thread that opened them. The connection is closed and removed
// afterwards. False with the reason when the file cannot be opened or `work` fails.
bool runWithOwnConnection(const QString& databaseFile,
                          const std::function<bool(const QSqlDatabase& db, QString* error)>& work, QString* error);
