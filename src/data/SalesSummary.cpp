// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/SalesSummary.h"

#include "data/SqlUtil.h"

#include <QStringList>

namespace {

const QString StoredForm =
    QStringLiteral("'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'");

// Adds (sign "+") or takes away (sign "-") the lines chosen by `lines` (a FROM/WHERE over
// Order_detail d and orders o, grouped by product) to the summary row of their day.
QString change(const QString& sign, const QString& lines)
{
    return QStringLiteral(
               "INSERT INTO sales_day_product(sale_day, product_id, lines, amount, total) "
               "SELECT substr(o.sale_time, 1, 10), d.product_id, %1count(*), %1sum(coalesce(d.amount, 0)), "
               "%1sum(coalesce(d.total, 0)) %2 AND d.product_id IS NOT NULL AND o.sale_time GLOB %3 "
               "GROUP BY substr(o.sale_time, 1, 10), d.product_id "
               "ON CONFLICT(sale_day, product_id) DO UPDATE SET lines = lines + excluded.lines, "
               "amount = amount + excluded.amount, total = total + excluded.total;")
        .arg(sign == QLatin1String("-") ? QStringLiteral("-") : QString(), lines, StoredForm);
}

// The same for one line given as NEW or OLD inside an Order_detail trigger.
QString lineChange(const QString& sign, const QString& row)
{
    return change(sign, QStringLiteral("FROM (SELECT %1.product_id AS product_id, %1.amount AS amount, "
                                       "%1.total AS total) d JOIN orders o ON o.order_id = %1.order_id WHERE 1")
                            .arg(row));
}

// The same for every line of the order given as NEW or OLD inside an orders trigger.
QString orderChange(const QString& sign, const QString& row)
{
    return change(sign, QStringLiteral("FROM Order_detail d JOIN (SELECT %1.sale_time AS sale_time) o "
                                       "WHERE d.order_id = %1.order_id")
                            .arg(row));
}

// INSERT OR REPLACE deletes the row it replaces without firing a delete trigger (unless the
// writer switched recursive_triggers on), and INSERT OR IGNORE fires the BEFORE INSERT trigger
// for a row it then drops. So a BEFORE INSERT trigger only notes the days and dishes a replaced
// row counted for, and the AFTER INSERT trigger, after adding the new row, counts those anew from
// the lines themselves: exact whichever way the old row went. A note left by an ignored insert
// is harmless: counting a day and dish anew never changes a correct summary. The stale table is
// empty between statements, so ordinary inserts only look at an empty table.
QString noteStale(const QString& linesOfRow)
{
    return QStringLiteral("INSERT INTO sales_day_product_stale(sale_day, product_id) "
                          "SELECT DISTINCT substr(o.sale_time, 1, 10), d.product_id %1 "
                          "AND d.product_id IS NOT NULL AND o.sale_time GLOB %2;")
        .arg(linesOfRow, StoredForm);
}

// "cross join" keeps the stale notes as the outer loop, so an empty table costs nothing.
const QString RecountStale =
    QStringLiteral(
        "DELETE FROM sales_day_product WHERE (sale_day, product_id) IN "
        "(SELECT sale_day, product_id FROM sales_day_product_stale); "
        "INSERT INTO sales_day_product(sale_day, product_id, lines, amount, total) "
        "SELECT s.sale_day, s.product_id, count(*), sum(coalesce(d.amount, 0)), sum(coalesce(d.total, 0)) "
        "FROM (SELECT DISTINCT sale_day, product_id FROM sales_day_product_stale) s "
        "CROSS JOIN orders o ON o.sale_time >= s.sale_day || ' ' AND o.sale_time < s.sale_day || '!' "
        "AND o.sale_time GLOB %1 "
        "CROSS JOIN Order_detail d ON d.order_id = o.order_id AND d.product_id = s.product_id "
        "GROUP BY s.sale_day, s.product_id; "
        "DELETE FROM sales_day_product_stale;")
        .arg(StoredForm);

} // namespace

bool SalesSummary::create(const QSqlDatabase& db, QString* error)
{
    const QStringList statements = {
        // A file taken back to an earlier version by hand still has them: built afresh from the lines.
        QStringLiteral("DROP TRIGGER IF EXISTS tr_sales_line_insert"),
        QStringLiteral("DROP TRIGGER IF EXISTS tr_sales_line_delete"),
        QStringLiteral("DROP TRIGGER IF EXISTS tr_sales_line_update"),
        QStringLiteral("DROP TRIGGER IF EXISTS tr_sales_order_insert"),
        QStringLiteral("DROP TRIGGER IF EXISTS tr_sales_order_delete"),
        QStringLiteral("DROP TRIGGER IF EXISTS tr_sales_order_update"),
        QStringLiteral("DROP TRIGGER IF EXISTS tr_sales_line_replace"),
        QStringLiteral("DROP TRIGGER IF EXISTS tr_sales_order_replace"),
        QStringLiteral("DROP INDEX IF EXISTS ix_orders_odd_sale_time"),
        QStringLiteral("DROP TABLE IF EXISTS sales_day_product"),
        QStringLiteral("DROP TABLE IF EXISTS sales_day_product_stale"),
        QStringLiteral("CREATE TABLE sales_day_product (sale_day TEXT NOT NULL, product_id INTEGER NOT NULL, "
                       "lines INTEGER NOT NULL, amount INTEGER NOT NULL, total INTEGER NOT NULL, "
                       "PRIMARY KEY (sale_day, product_id)) WITHOUT ROWID"),
        QStringLiteral(
            "CREATE INDEX ix_sales_day_product_product ON sales_day_product(product_id, sale_day)"),
        QStringLiteral(
            "CREATE TABLE sales_day_product_stale (sale_day TEXT NOT NULL, product_id INTEGER NOT NULL)"),
        QStringLiteral("CREATE INDEX ix_orders_odd_sale_time ON orders(sale_time) WHERE %1")
            .arg(QLatin1String(OddTimeCondition)),
        QStringLiteral("CREATE TRIGGER tr_sales_line_replace BEFORE INSERT ON Order_detail BEGIN %1 END")
            .arg(noteStale(QStringLiteral("FROM Order_detail d JOIN orders o ON o.order_id = d.order_id "
                                          "WHERE d.Order_Detail_ID = NEW.Order_Detail_ID"))),
        QStringLiteral("CREATE TRIGGER tr_sales_line_insert AFTER INSERT ON Order_detail BEGIN %1 %2 END")
            .arg(lineChange(QStringLiteral("+"), QStringLiteral("NEW")), RecountStale),
        QStringLiteral("CREATE TRIGGER tr_sales_line_delete AFTER DELETE ON Order_detail BEGIN %1 END")
            .arg(lineChange(QStringLiteral("-"), QStringLiteral("OLD"))),
        QStringLiteral(
            "CREATE TRIGGER tr_sales_line_update AFTER UPDATE OF order_id, product_id, amount, total "
            "ON Order_detail BEGIN %1 %2 END")
            .arg(lineChange(QStringLiteral("-"), QStringLiteral("OLD")),
                 lineChange(QStringLiteral("+"), QStringLiteral("NEW"))),
        QStringLiteral("CREATE TRIGGER tr_sales_order_replace BEFORE INSERT ON orders BEGIN %1 END")
            .arg(noteStale(QStringLiteral("FROM orders o JOIN Order_detail d ON d.order_id = o.order_id "
                                          "WHERE o.order_id = NEW.order_id"))),
        QStringLiteral("CREATE TRIGGER tr_sales_order_insert AFTER INSERT ON orders BEGIN %1 %2 END")
            .arg(orderChange(QStringLiteral("+"), QStringLiteral("NEW")), RecountStale),
        QStringLiteral("CREATE TRIGGER tr_sales_order_delete AFTER DELETE ON orders BEGIN %1 END")
            .arg(orderChange(QStringLiteral("-"), QStringLiteral("OLD"))),
        QStringLiteral("CREATE TRIGGER tr_sales_order_update AFTER UPDATE OF order_id, sale_time ON orders "
                       "BEGIN %1 %2 END")
            .arg(orderChange(QStringLiteral("-"), QStringLiteral("OLD")),
                 orderChange(QStringLiteral("+"), QStringLiteral("NEW"))),
        QStringLiteral(
            "INSERT INTO sales_day_product(sale_day, product_id, lines, amount, total) "
            "SELECT substr(o.sale_time, 1, 10), d.product_id, count(*), sum(coalesce(d.amount, 0)), "
            "sum(coalesce(d.total, 0)) FROM Order_detail d JOIN orders o ON o.order_id = d.order_id "
            "WHERE d.product_id IS NOT NULL AND o.sale_time GLOB %1 "
            "GROUP BY substr(o.sale_time, 1, 10), d.product_id")
            .arg(StoredForm),
    };
    for (const QString& sql : statements)
        if (!Sql::run(db, sql, error))
            return false;
    return true;
}
