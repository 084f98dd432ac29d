// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/PlainSalesStatements.h"

#include "common/DateText.h"

#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>
#include <cstdlib>

namespace {

// Values bind to the '?' placeholders in list order. A failing statement prints the driver's error
// and aborts the whole process instead of failing one test. Column 0 is the key and column 1 is
// the count when `withTimes` is set, otherwise the cost. Column 2 is the total and column 3 the
// quantity. The field not filled keeps its default.
QList<SalesRow> select(const QSqlDatabase& db, const QString& sql, const QVariantList& values, bool withTimes)
{
    QSqlQuery query(db);
    query.prepare(sql);
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        std::fprintf(stderr, "plain statement failed: %s\n", qPrintable(query.lastError().text()));
        std::abort();
    }
    QList<SalesRow> rows;
    while (query.next()) {
        SalesRow row;
        row.key = query.value(0).toString();
        if (withTimes)
            row.times = query.value(1).toLongLong();
        else
            row.cost = Money::fromDb(query.value(1));
        row.total = Money::fromDb(query.value(2));
        row.amount = query.value(3).toLongLong();
        rows.append(row);
    }
    return rows;
}

// The two values fill the first two placeholders of every dated statement, as the lower bound (>=)
// and the exclusive upper bound (<) on sale_time.
QVariantList bounds(QDate first, QDate last)
{
    const DateText::DayRange range = DateText::dayRange(first, last);
    return {range.from, range.to};
}

} // namespace

// Cost comes from the product's current cost times the line quantity. "order by 4 desc, 1" sorts
// by summed quantity, largest first, and breaks ties by name.
QList<SalesRow> PlainSalesStatements::ranking(const QSqlDatabase& db, QDate first, QDate last)
{
    return select(db,
                  QStringLiteral("SELECT c.product_name, sum(c.cost*a.amount) as price, sum(a.total) as total, "
                                 "sum(a.amount) as amount FROM Order_detail a, orders b, product c "
                                 "where a.order_id = b.order_id and a.product_id = c.product_id "
                                 "and b.sale_time >= ? and b.sale_time < ? group by c.product_name "
                                 "order by 4 desc, 1"),
                  bounds(first, last), false);
}

QList<SalesRow> PlainSalesStatements::trend(const QSqlDatabase& db, QDate first, QDate last, const QString& dish)
{
    // The range values come first because their placeholders precede the optional dish filter.
    QVariantList values = bounds(first, last);
    QString filter;
    // The filter is appended after the range conditions, so the dish binds as the third value. An
    // empty `dish` adds no condition and keeps two values.
    if (!dish.isEmpty()) {
        filter = QStringLiteral(" and c.product_name = ?");
        values << dish;
    }
    // Days are the first ten characters of sale_time. Grouping and sorting both use that prefix,
    // so rows come in ascending text order of the day.
    return select(db,
                  QStringLiteral("SELECT substr(b.sale_time, 1, 10) as sale_time, sum(c.cost*a.amount) as price, "
                                 "sum(a.total) as total, sum(a.amount) as amount "
                                 "FROM Order_detail a, orders b, product c "
                                 "where a.order_id = b.order_id and a.product_id = c.product_id "
                                 "and b.sale_time >= ? and b.sale_time < ?%1 "
                                 "group by substr(b.sale_time, 1, 10) order by 1")
                      .arg(filter),
                  values, false);
}

// count(1) counts order lines per product, not orders. `withTimes` puts that count into `times`,
// leaving `cost` unset.
QList<SalesRow> PlainSalesStatements::forCustomer(const QSqlDatabase& db, int custId)
{
    return select(db,
                  QStringLiteral("SELECT c.product_name, count(1) as times, sum(a.total) as total, "
                                 "sum(a.amount) as amount FROM Order_detail a, orders b, product c "
                                 "where a.order_id = b.order_id and a.product_id = c.product_id "
                                 "and b.cust_id = ? group by c.product_name order by 4 desc, 1"),
                  {custId}, true);
}
