// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/catalogue/ProductCategories.h"

#include "data/Keys.h"
#include "data/SqlUtil.h"

#include <QSqlError>
#include <QSqlQuery>

namespace ProductCategories {

// Returns nullopt with *error set when the query fails. An empty list means the table has no rows.
std::optional<QList<ProductCategory>> list(const QSqlDatabase& db, QString* error)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("select group_id, group_name from product_group order by group_id"))) {
        if (error)
            *error = query.lastError().text();
        return std::nullopt;
    }
    QList<ProductCategory> categories;
    while (query.next())
        categories.append({query.value(0).toInt(), query.value(1).toString()});
    return categories;
}

std::optional<int> nextId(const QSqlDatabase& db)
{
    return Keys::nextKey(db, KeyColumn::ProductGroup);
}

// The name is trimmed before both the blank check and the exact-match duplicate count. So " Soup "
// is refused when "Soup" exists.
CreateOutcome create(const QSqlDatabase& db, const QString& name, QString* error, int* newId)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return CreateOutcome::EmptyName;
    const auto existing = Sql::scalar(
        db, QStringLiteral("select count(*) from product_group where group_name = ?"), {trimmed}, error);
    if (!existing)
        return CreateOutcome::Failed;
    if (existing->toInt() > 0)
        return CreateOutcome::Duplicate;
    // The key is read right before the insert. When it cannot be read, the connection's last error
    // is reported.
    const auto id = nextId(db);
    if (!id) {
        if (error)
            *error = db.lastError().text();
        return CreateOutcome::Failed;
    }
    if (!Sql::exec(db,
                   QStringLiteral("insert into product_group (group_id, group_name, parent_group_id) "
                                  "values (?, ?, -1)"),
                   {*id, trimmed}, error))
        return CreateOutcome::Failed;
    if (newId)
        *newId = *id;
    return CreateOutcome::Created;
}

DeleteOutcome remove(const QSqlDatabase& db, int id, QString* error)
{
    // A local copy of the handle allows calling transaction, commit and rollback on a const
    // argument.
    QSqlDatabase conn = db;
    if (!conn.transaction()) {
        if (error)
            *error = conn.lastError().text();
        return DeleteOutcome::Failed;
    }
    const auto used =
        Sql::scalar(conn, QStringLiteral("select count(*) from product where group_id = ?"), {id}, error);
    DeleteOutcome outcome = DeleteOutcome::Failed;
    // A failed count leaves Failed. A positive count gives InUse without deleting. Otherwise the
    // delete decides between Deleted and Failed.
    if (used && used->toInt() > 0)
        outcome = DeleteOutcome::InUse;
    else if (used &&
             Sql::exec(conn, QStringLiteral("delete from product_group where group_id = ?"), {id}, error))
        outcome = DeleteOutcome::Deleted;
    if (outcome == DeleteOutcome::Deleted && !conn.commit()) {
        if (error)
            *error = conn.lastError().text();
        outcome = DeleteOutcome::Failed;
    }
    // Every outcome except Deleted, including a failed commit, rolls back so the transaction is
    // never left open.
    if (outcome != DeleteOutcome::Deleted)
        conn.rollback();
    return outcome;
}

} // namespace ProductCategories
