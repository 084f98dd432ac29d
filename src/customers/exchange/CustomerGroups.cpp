// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/exchange/CustomerGroups.h"

#include "data/Keys.h"
#include "data/SqlUtil.h"

#include <QSqlError>
#include <QSqlQuery>

namespace CustomerGroups {

// Reads and grows the customer group tree in cust_group, where each row names its parent and
// top-level groups have parent TopLevel. Lookups go one level at a time: subtree() walks
// children() breadth-first and path() climbs with find(), and both stop after MaxDepth levels.
// create() and ensurePath() share the same name check and sibling lookup before inserting a row
// whose key comes from Keys::nextKey.
QList<CustomerGroup> children(const QSqlDatabase& db, int parent, QString* error)
{
    QList<CustomerGroup> list;
    QSqlQuery q = Sql::select(db,
                              QStringLiteral("select group_id, group_name, parent_group from cust_group "
                                             "where parent_group=? order by group_name, group_id"),
                              {parent}, error);
    while (q.next())
        list.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt()});
    return list;
}

bool hasChildren(const QSqlDatabase& db, int group)
{
    const std::optional<QVariant> n =
        Sql::scalar(db, QStringLiteral("select count(*) from cust_group where parent_group=?"), {group});
    return n && n->toInt() > 0;
}

std::optional<CustomerGroup> find(const QSqlDatabase& db, int group)
{
    QSqlQuery q = Sql::select(
        db, QStringLiteral("select group_id, group_name, parent_group from cust_group where group_id=?"), {group},
        nullptr);
    if (!q.next())
        return std::nullopt;
    return CustomerGroup{q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt()};
}

QList<int> subtree(const QSqlDatabase& db, int group, QString* error)
{
    QList<int> ids{group};
    QList<int> level{group};
    // Breadth-first, one query per group per level. The ids.contains test stops a group reached
    // twice, as in a parent loop, from being queued again, and MaxDepth caps the number of levels.
    // Example: 5 with children 8 and 9, where 9 has child 12, gives [5, 8, 9, 12].
    for (int depth = 0; depth < MaxDepth && !level.isEmpty(); ++depth) {
        QList<int> next;
        for (int parent : level)
            for (const CustomerGroup& child : children(db, parent, error))
                if (!ids.contains(child.id)) {
                    ids.append(child.id);
                    next.append(child.id);
                }
        level = next;
    }
    return ids;
}

QStringList path(const QSqlDatabase& db, int group)
{
    QStringList names;
    std::optional<CustomerGroup> g = find(db, group);
    // Names are prepended while climbing, so group 12 under 9 under top-level 5 yields the names
    // of 5, 9 and 12 in that order.
    for (int depth = 0; g && depth < MaxDepth; ++depth) {
        names.prepend(g->name);
        if (g->parent == TopLevel)
            return names;
        g = find(db, g->parent);
    }
    // Reached when a parent is missing or the chain is longer than MaxDepth; no partial path is
    // returned.
    return {};
}

namespace {
std::optional<int> childNamed(const QSqlDatabase& db, int parent, const QString& name, QString* error)
{
    // min() always returns one row, which is null when no sibling has the name, hence the isNull
    // test below; among duplicate siblings the smallest id is taken.
    const std::optional<QVariant> id = Sql::scalar(
        db, QStringLiteral("select min(group_id) from cust_group where parent_group=? and group_name=?"),
        {parent, name}, error);
    if (!id || id->isNull())
        return std::nullopt;
    return id->toInt();
}

std::optional<int> insertGroup(const QSqlDatabase& db, const QString& name, int parent, QString* error)
{
    const std::optional<int> id = Keys::nextKey(db, KeyColumn::CustGroup);
    if (!id) {
        if (error)
            *error = Sql::errorText(db.lastError());
        return std::nullopt;
    }
    if (!Sql::exec(db, QStringLiteral("insert into cust_group(group_id, group_name, parent_group) values(?,?,?)"),
                   {*id, name, parent}, error))
        return std::nullopt;
    return id;
}

bool validName(const QString& name, QString* error)
{
    if (name.isEmpty()) {
        if (error)
            *error = QStringLiteral("分组名称不能为空。");
        return false;
    }
    // The length is counted in QString UTF-16 units, so a CJK name of 50 characters just fits.
    if (name.size() > MaxNameLength) {
        if (error)
            *error = QStringLiteral("分组名称太长（最多%1个字）。").arg(MaxNameLength);
        return false;
    }
    return true;
}
} // namespace

std::optional<int> create(const QSqlDatabase& db, const QString& rawName, int parent, QString* error)
{
    const QString name = rawName.trimmed();
    if (!validName(name, error))
        return std::nullopt;
    if (childNamed(db, parent, name, nullptr)) {
        if (error)
            *error = QStringLiteral("该分组下已有名为“%1”的分组。").arg(name);
        return std::nullopt;
    }
    return insertGroup(db, name, parent, error);
}

std::optional<int> ensurePath(const QSqlDatabase& db, const QStringList& names, QString* error)
{
    if (names.isEmpty() || names.size() > MaxDepth) {
        if (error)
            *error = QStringLiteral("分组路径无效。");
        return std::nullopt;
    }
    int parent = TopLevel;
    for (const QString& raw : names) {
        // Unlike create(), an over-long name is cut to MaxNameLength rather than refused, so only
        // an empty or blank name fails here. An existing child of that name is reused; otherwise
        // one is inserted and becomes the parent of the next name.
        const QString name = raw.trimmed().left(MaxNameLength);
        if (!validName(name, error))
            return std::nullopt;
        std::optional<int> id = childNamed(db, parent, name, nullptr);
        if (!id)
            id = insertGroup(db, name, parent, error);
        if (!id)
            return std::nullopt;
        parent = *id;
    }
    return parent;
}

} // namespace CustomerGroups
