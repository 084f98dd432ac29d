// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/statistics/SalesStatistics.h"

#include "common/DateText.h"
#include "data/SalesSummary.h"
#include "data/SqlUtil.h"

#include <QSqlQuery>

namespace {

// The lines of a date range as (product_id, lines, amount, total, sale_day) rows: the summary's
// days, plus the lines of orders whose time is not in the stored form, which the summary leaves
// out and a partial index finds. Takes rangeValues() in order.
QString linesInRange()
{
    return QStringLiteral(
               "SELECT s.product_id AS product_id, s.lines AS lines, s.amount AS amount, s.total AS total, "
               "s.sale_day AS sale_day FROM sales_day_product s WHERE s.sale_day >= ? AND s.sale_day < ? "
               "UNION ALL "
               "SELECT d.product_id, 1, d.amount, d.total, substr(o.sale_time, 1, 10) FROM orders o "
               "JOIN Order_detail d ON d.order_id = o.order_id "
               "WHERE %1 AND o.sale_time >= ? AND o.sale_time < ?")
        .arg(QLatin1String(SalesSummary::OddTimeCondition));
}

QVariantList rangeValues(QDate first, QDate last)
{
    const DateText::DayRange range = DateText::dayRange(first, last);
    // The day bounds are the first ten characters of the stored-form bounds.
    return {range.from.left(10), range.to.left(10), range.from, range.to};
}

std::optional<QList<SalesRow>> readRows(QSqlQuery& query, bool withTimes, bool withCost)
{
    QList<SalesRow> rows;
    while (query.next()) {
        SalesRow row;
        row.key = query.value(0).toString();
        if (withTimes)
            row.times = query.value(1).toLongLong();
        if (withCost)
            row.cost = Money::fromDb(query.value(1));
        row.total = Money::fromDb(query.value(2));
        row.amount = query.value(3).toLongLong();
        rows.append(row);
    }
    return rows;
}

std::optional<QList<SalesRow>> run(const QSqlDatabase& db, const QString& sql, const QVariantList& values,
                                   bool withTimes, bool withCost, QString* error)
{
    QSqlQuery query = Sql::select(db, sql, values, error);
    if (!query.isActive())
        return std::nullopt;
    return readRows(query, withTimes, withCost);
}

} // namespace

SalesTotals totalsOf(const QList<SalesRow>& rows)
{
    SalesTotals totals;
    for (const SalesRow& row : rows) {
        totals.times += row.times;
        totals.amount += row.amount;
        totals.cost += row.cost;
        totals.total += row.total;
    }
    return totals;
}

QString SalesStatistics::allDishesEntry()
{
    return QStringLiteral("全部菜谱");
}

std::optional<QList<SalesRow>> SalesStatistics::ranking(const QSqlDatabase& db, QDate first, QDate last,
                                                        QString* error)
{
    // The quantity per product first, then the product's cost once per product: the same sum as
    // cost × quantity line by line, without a product look-up per summary row.
    const QString sql =
        QStringLiteral("WITH l AS (%1), per_product AS (SELECT product_id, sum(lines) AS lines, "
                       "sum(amount) AS amount, sum(total) AS total FROM l GROUP BY product_id) "
                       "SELECT c.product_name, sum(c.cost * a.amount), sum(a.total), sum(a.amount) "
                       "FROM per_product a JOIN product c ON c.product_id = a.product_id "
                       "GROUP BY c.product_name HAVING sum(a.lines) > 0 ORDER BY 4 DESC, 1")
            .arg(linesInRange());
    return run(db, sql, rangeValues(first, last), false, true, error);
}

std::optional<QList<SalesRow>> SalesStatistics::trend(const QSqlDatabase& db, QDate first, QDate last,
                                                      const QString& dish, QString* error)
{
    QVariantList values = rangeValues(first, last);
    if (dish.isEmpty()) {
        const QString sql =
            QStringLiteral("WITH l AS (%1) SELECT a.sale_day, sum(c.cost * a.amount), sum(a.total), sum(a.amount) "
                           "FROM l a JOIN product c ON c.product_id = a.product_id "
                           "GROUP BY a.sale_day HAVING sum(a.lines) > 0 ORDER BY 1")
                .arg(linesInRange());
        return run(db, sql, values, false, true, error);
    }
    // One dish: its products by name first, then their days from the (product_id, sale_day) index.
    values = {dish, values[0], values[1], values[2], values[3], dish};
    const QString sql = QStringLiteral(
        "WITH l AS (SELECT s.sale_day AS sale_day, c.cost * s.amount AS cost, s.lines AS lines, "
        "s.amount AS amount, s.total AS total FROM product c "
        "JOIN sales_day_product s ON s.product_id = c.product_id "
        "WHERE c.product_name = ? AND s.sale_day >= ? AND s.sale_day < ? "
        "UNION ALL "
        "SELECT substr(o.sale_time, 1, 10), c.cost * d.amount, 1, d.amount, d.total FROM orders o "
        "JOIN Order_detail d ON d.order_id = o.order_id JOIN product c ON c.product_id = d.product_id "
        "WHERE %1 AND o.sale_time >= ? AND o.sale_time < ? AND c.product_name = ?) "
        "SELECT sale_day, sum(cost), sum(total), sum(amount) FROM l "
        "GROUP BY sale_day HAVING sum(lines) > 0 ORDER BY 1")
                            .arg(QLatin1String(SalesSummary::OddTimeCondition));
    return run(db, sql, values, false, true, error);
}

std::optional<QList<SalesRow>> SalesStatistics::forCustomer(const QSqlDatabase& db, int custId, QString* error)
{
    // The customer's orders come from the (cust_id, ...) index, their lines from the order index.
    return run(db,
               QStringLiteral("SELECT c.product_name, count(1) AS times, sum(a.total) AS total, "
                              "sum(a.amount) AS amount FROM orders b JOIN Order_detail a ON a.order_id = b.order_id "
                              "JOIN product c ON c.product_id = a.product_id WHERE b.cust_id = ? "
                              "GROUP BY c.product_name ORDER BY 4 DESC, 1"),
               {custId}, true, false, error);
}

std::optional<QStringList> SalesStatistics::dishNames(const QSqlDatabase& db, QString* error)
{
    QSqlQuery query =
        Sql::select(db, QStringLiteral("select product_id, product_name from product order by 2"), {}, error);
    if (!query.isActive())
        return std::nullopt;
    QStringList names;
    while (query.next())
        names.append(query.value(1).toString());
    return names;
}
