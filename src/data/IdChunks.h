// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QVariantList>
#include <functional>

namespace Sql {

// How many ids one "in (?, ?, …)" statement takes. SQLite refuses a statement with more than
// its variable limit (32,766 in a standard build), and an operator may select every order of
// years; far below the limit, a chunk still costs only one statement per few hundred rows.
inline constexpr int IdsPerStatement = 500;

// Calls `run` for consecutive chunks of `ids` (in their order) with the placeholders of the chunk
// ("?,?,?") and its values, and stops at the first false. True when every chunk ran (also for no
// ids). The caller puts the chunks of one user action into one transaction.
bool forIdChunks(const QList<int>& ids,
                 const std::function<bool(const QString& marks, const QVariantList& values)>& run);

} // namespace Sql
