// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// One customer in the shape files exchange it: 16 columns by position (name, sex, two delivery
// addresses, nearby street, map position, remark, nine numbers), the same for import and export,
// so a file we wrote reads back as it was.
struct ExchangeRow
{
    static constexpr int Columns = 16;
    static constexpr int PhoneColumns = 9;

    QString name;
    QVariant sex; // null (not stated), 0 male, 1 female
    QString addr;
    QString addr2;
    QString companyAddr;
    QString nationality;
    QString remark;
    QStringList phones; // up to nine, as written in the file (trimmed)

    // Where the row came from, for messages ("工作表 客户 第 12 行").
    QString sheet;
    int sheetRow = 0;
};

namespace ExchangeLayout {

// "客户名称", "性别", ... "电话九".
const QStringList& headings();

// A row of cells by position; every cell trimmed, missing cells empty. The sex cell gives 0 for
// "男", 1 for "女" and nothing otherwise.
ExchangeRow fromCells(const QStringList& cells);
// The 16 cells of a row, sex written "男", "女" or "未知".
QStringList cells(const ExchangeRow& row);

// The characters 0-9 of `text`, in order.
QString digitsOf(const QString& text);
// The numbers of a row as they are stored: digits only, empty ones dropped, in column order.
QStringList storedNumbers(const ExchangeRow& row);

} // namespace ExchangeLayout
