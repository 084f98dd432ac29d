// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

class QAbstractItemModel;

// Writes what a grid shows as an .xlsx workbook: the captions of `columns` as headings, then
// every row of `model` (all of them, whatever is scrolled or filtered out of view is the
// caller's choice of model). Cells of `moneyColumns` are written as numbers with two decimals,
// the others as the text the grid shows.
bool exportGrid(const QAbstractItemModel& model, const QList<int>& columns, const QList<int>& moneyColumns,
                const QString& sheetName, const QString& path, QString* error);
