// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/catalogue/ProductQueries.h"

#include <QSqlError>
#include <QSqlQuery>

namespace ProductQueries {

namespace {

const QString Columns =
    QStringLiteral("select product_id, product_name, unit, price, presave8, group_id from product");

std::optional<QList<ProductListing>> run(const QSqlDatabase& db, const QString& where,
                                         const QVariantList& values, QString* error)
{
    QSqlQuery query(db);
    // Forward-only is enough because the rows are read once, in order, with next().
    query.setForwardOnly(true);
    // The appended `where` must begin with a space, and its "?" marks take `values` in order;
    // every result is sorted by product_id.
    query.prepare(Columns + where + QStringLiteral(" order by product_id"));
    for (const QVariant& v : values)
        query.addBindValue(v);
    // A failed query gives no value and, when `error` is given, the engine's text, while a query
    // that matches nothing still gives an empty list.
    if (!query.exec()) {
        if (error)
            *error = query.lastError().text();
        return std::nullopt;
    }
    QList<ProductListing> rows;
    while (query.next()) {
        // Cells are read by position, so this order must follow the select list in Columns: id,
        // name, unit, price, presave8, group_id.
        rows.append({query.value(0).toInt(), query.value(1).toString(), query.value(2).toString(),
                     Money::fromDb(query.value(3)), query.value(4).toString(), query.value(5).toInt()});
    }
    return rows;
}

} // namespace

std::optional<QList<ProductListing>> inCategory(const QSqlDatabase& db, int groupId, QString* error)
{
    return run(db, QStringLiteral(" where group_id = ?"), {groupId}, error);
}

std::optional<QList<ProductListing>> all(const QSqlDatabase& db, QString* error)
{
    return run(db, QString(), {}, error);
}

std::optional<ProductListing> byId(const QSqlDatabase& db, int productId, QString* error)
{
    const auto rows = run(db, QStringLiteral(" where product_id = ?"), {productId}, error);
    // No value here covers both a missing product and a failed query; only *error tells them
    // apart. If several rows matched, the lowest product_id would win.
    if (!rows || rows->isEmpty())
        return std::nullopt;
    return rows->first();
}

} // namespace ProductQueries
