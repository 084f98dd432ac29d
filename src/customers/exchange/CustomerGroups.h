// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// The tree of customer groups (cust_group): top-level groups have parent -1. Imports put
// customers into a group, exports take a group with every group below it.
struct CustomerGroup
{
    int id = 0;
    QString name;
    int parent = -1;
};

namespace CustomerGroups {

inline constexpr int TopLevel = -1;
// Deeper trees are refused: a group whose parent chain never ends (a loop written by another
// tool) would otherwise walk forever.
inline constexpr int MaxDepth = 32;
inline constexpr int MaxNameLength = 50;

// The groups directly below `parent`, by name.
QList<CustomerGroup> children(const QSqlDatabase& db, int parent, QString* error = nullptr);
bool hasChildren(const QSqlDatabase& db, int group);
std::optional<CustomerGroup> find(const QSqlDatabase& db, int group);
// `group` and every group below it.
QList<int> subtree(const QSqlDatabase& db, int group, QString* error = nullptr);
// The names from the top-level group down to `group`; empty when it does not exist.
QStringList path(const QSqlDatabase& db, int group);

// Creates a group below `parent` with the next free id. The name is trimmed; an empty name, one
// longer than MaxNameLength or one that a sibling already has is refused with a Chinese message.
std::optional<int> create(const QSqlDatabase& db, const QString& name, int parent, QString* error);
// The group at the end of `names` below the top level, creating what is missing on the way
// (siblings compared by exact name). Runs inside the caller's transaction.
std::optional<int> ensurePath(const QSqlDatabase& db, const QStringList& names, QString* error);

} // namespace CustomerGroups
