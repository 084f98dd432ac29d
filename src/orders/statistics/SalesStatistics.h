// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/Money.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// One row of a sales report. `key` is the dish name (ranking, customer summary) or the order day
// "yyyy-MM-dd" (trend). Lines join the products by product_id and group by the product's present
// name: lines of deleted products drop out, dishes sharing a name are one row, and `cost` is the
// product's present cost times the quantity.
struct SalesRow
{
    QString key;
    qint64 times = 0;  // order lines (customer summary only)
    qint64 amount = 0; // quantity
    Money cost;        // present cost × quantity (ranking and trend only; never shown)
    Money total;       // sum of the line subtotals
    friend bool operator==(const SalesRow&, const SalesRow&) = default;
};

// Footer sums of a report.
struct SalesTotals
{
    qint64 times = 0;
    qint64 amount = 0;
    Money cost;
    Money total;
};
SalesTotals totalsOf(const QList<SalesRow>& rows);

// The three sales reports. Dates are whole days, both included: `first` 00:00 up to, not
// including, the day after `last`. An empty result is a valid answer; a database error gives no
// value and the engine's text in *error.
namespace SalesStatistics {

// The drop-down entry of the trend that means every dish.
QString allDishesEntry();

// Dishes by quantity sold, largest first (ties by name).
std::optional<QList<SalesRow>> ranking(const QSqlDatabase& db, QDate first, QDate last, QString* error = nullptr);
// Sales per order day, oldest first; days without sales have no row. An empty `dish` means every
// dish; otherwise only lines of products named exactly `dish`.
std::optional<QList<SalesRow>> trend(const QSqlDatabase& db, QDate first, QDate last, const QString& dish,
                                     QString* error = nullptr);
// Everything one customer has bought, over all dates, largest quantity first (ties by name).
std::optional<QList<SalesRow>> forCustomer(const QSqlDatabase& db, int custId, QString* error = nullptr);
// The dish names for the trend's drop-down, in name order (one entry per product, as stored).
std::optional<QStringList> dishNames(const QSqlDatabase& db, QString* error = nullptr);

} // namespace SalesStatistics
