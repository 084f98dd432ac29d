// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "orders/OrderViews.h"

#include <QList>
#include <QString>
#include <QStringList>

// The order query's export: an .xlsx workbook with one row per order line and its order's
// columns. Ids and quantities are numbers, amounts numbers shown with two decimals; the coded
// columns are written by name, as the lists show them.
namespace OrderExport {

QStringList headings();
// False with a Chinese message when the file cannot be written; an existing file is then left
// as it was.
bool write(const QList<OrderExportRow>& rows, const QString& path, QString* error);

} // namespace OrderExport
