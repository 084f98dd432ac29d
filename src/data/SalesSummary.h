// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSqlDatabase>
#include <QString>

// The day-by-dish summary behind the sales reports: sales_day_product holds, for each day and
// product_id, the number of order lines, the quantity and the money of the lines whose order was
// placed that day. Triggers on orders and Order_detail keep it equal to what the lines and their
// orders say, whoever writes them, so a year's ranking reads a few hundred thousand summary rows
// instead of millions of lines. Rows replaced by INSERT OR REPLACE are taken out too, whether or
// not the writer has recursive triggers on. A line counts exactly when its order exists and the order's
// sale_time is in the stored form "yyyy-MM-dd HH:mm:ss" (OddTimeCondition is false); orders with
// any other text are left to the plain statements, which a partial index keeps quick.
// Plain SQL only: the file stays readable and checkable by any SQLite tool.
namespace SalesSummary {

// True for a sale_time that is not in the stored form (NULL is neither: it never matches a day).
// The exact text of the partial index ix_orders_odd_sale_time, so queries that repeat it use it.
inline constexpr const char* OddTimeCondition =
    "NOT (sale_time GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]')";

// Creates the table, its indexes and triggers (replacing any left from before) and sums the
// lines already stored. Runs inside the caller's transaction.
bool create(const QSqlDatabase& db, QString* error);

} // namespace SalesSummary
