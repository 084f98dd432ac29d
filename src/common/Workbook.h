// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

// Spreadsheets as shops have them: Excel 97-2003 (.xls), Excel 2007+ (.xlsx) and comma-separated
// text (.csv, UTF-8 or GBK). Reading hands over every row of every worksheet as cell texts, one
// row at a time, so an importer can store rows as they come and abandon everything when the file
// breaks half-way.
namespace Workbook {

// Called for each row, worksheets in workbook order, rows top to bottom; `row` is 0 for the first
// row of the sheet (the headings). Cells are texts: numbers in their shortest decimal form
// ("12.5", "3"), empty cells "". Trailing empty cells may be missing. Rows without any cell
// are not delivered. Returning false stops the reading (read() then returns true).
using RowSink = std::function<bool(const QString& sheet, int row, const QStringList& cells)>;

// Reads the file, recognised by its content (a zip archive is .xlsx, an OLE compound file is
// .xls, anything else is text). False with a Chinese message for the user when the file cannot
// be read; rows delivered before the failure stay delivered.
bool read(const QString& path, const RowSink& sink, QString* error);

bool readXls(const QString& path, const RowSink& sink, QString* error);
bool readXlsx(const QString& path, const RowSink& sink, QString* error);
// Text in UTF-8 (with or without a byte-order mark) or, when it is not valid UTF-8, GBK; fields
// separated by "," and quoted with '"' where they hold commas, quotes or line breaks.
bool readCsv(const QString& path, const RowSink& sink, QString* error);

// One worksheet to write: headings in the first row, then the rows. A cell that holds a number
// (int, double) is written as a number, anything else as text; an empty QVariant leaves the
// cell empty. Columns listed in `moneyColumns` are shown with two decimals.
struct Sheet
{
    QString name;
    QStringList headings;
    QList<QVariantList> rows;
    QList<int> moneyColumns;
};
// Writes an .xlsx workbook; false with a Chinese message when the file cannot be written (an
// existing file at `path` is then left as it was).
bool writeXlsx(const QString& path, const QList<Sheet>& sheets, QString* error);

} // namespace Workbook
