// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/Workbook.h"

#include <QList>
#include <QString>

// Workbooks made by the tests themselves: .xlsx through the program's own writer (libxlsxwriter),
// .xls through tests/support/workbooks/make_xls.py on Debian's python3-xlwt, .csv as bytes.
namespace TestWorkbooks {

// Writes `sheets` as an Excel 97-2003 file; false (with the script's output) when python3-xlwt
// is missing or the script fails.
bool writeXls(const QString& path, const QList<Workbook::Sheet>& sheets, QString* error = nullptr);
bool writeXlsx(const QString& path, const QList<Workbook::Sheet>& sheets, QString* error = nullptr);

// An .xlsx of one worksheet "菜谱" whose sheet part is `sheetXml` as it stands (for crafted and
// hostile workbooks); `padding` bytes of `unit` repeated go in before "</sheetData>", written in
// pieces, so a small file can unpack to any size.
bool writeRawXlsx(const QString& path, const QByteArray& sheetXml, qint64 padding = 0,
                  const QByteArray& unit = " ");

// Every row of a workbook as read back: "sheet|row|cell1|cell2...".
QStringList readAll(const QString& path, QString* error = nullptr);

} // namespace TestWorkbooks
