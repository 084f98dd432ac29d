// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "orders/statistics/SalesStatistics.h"

// The sales reports as three straightforward statements over the order lines, joined to their
// orders and products with the dates as bound half-open ranges: the reference that the
// summary-backed reports must equal (tests) and the baseline they are measured against (benchmarks).
// Rows come in the reports' order (quantity or day, ties by name).
namespace PlainSalesStatements {

QList<SalesRow> ranking(const QSqlDatabase& db, QDate first, QDate last);
// An empty `dish` means every dish.
QList<SalesRow> trend(const QSqlDatabase& db, QDate first, QDate last, const QString& dish);
QList<SalesRow> forCustomer(const QSqlDatabase& db, int custId);

} // namespace PlainSalesStatements
