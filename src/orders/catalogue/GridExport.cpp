// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/catalogue/GridExport.h"

#include "common/Workbook.h"
#include "orders/catalogue/MoneyEntry.h"

#include <QAbstractItemModel>

// Money cells read the edit text, which holds full precision, and parse it into a number. Text
// that does not parse, such as an empty cell, is written empty. moneyColumns is translated to
// positions in the exported list: with columns {0,3,5} and moneyColumns {5}, sheet.moneyColumns is
// {2}.
bool exportGrid(const QAbstractItemModel& model, const QList<int>& columns, const QList<int>& moneyColumns,
                const QString& sheetName, const QString& path, QString* error)
{
    Workbook::Sheet sheet;
    sheet.name = sheetName;
    for (int i = 0; i < columns.size(); ++i) {
        sheet.headings << model.headerData(columns.at(i), Qt::Horizontal).toString();
        if (moneyColumns.contains(columns.at(i)))
            sheet.moneyColumns << i;
    }
    for (int row = 0; row < model.rowCount(); ++row) {
        QVariantList cells;
        for (int column : columns) {
            const QModelIndex index = model.index(row, column);
            if (moneyColumns.contains(column)) {
                const auto amount = MoneyEntry::parse(index.data(Qt::EditRole).toString());
                cells << (amount ? QVariant(amount->toDouble()) : QVariant());
            } else {
                cells << index.data(Qt::DisplayRole).toString();
            }
        }
        sheet.rows << cells;
    }
    return Workbook::writeXlsx(path, {sheet}, error);
}
