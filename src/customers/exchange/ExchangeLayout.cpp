// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/exchange/ExchangeLayout.h"

namespace ExchangeLayout {

// Converts between an ExchangeRow and the 16 positional cells used for both export and import, and
// builds the heading list once to return it by reference. fromCells() and cells() mirror each
// other. The sex cell maps 男 to 0 and 女 to 1, and anything else to null. A null or unrecognised
// sex is written as 未知, which reads back as null. storedNumbers() supplies the digit-only form of
// each number for the import's duplicate checks and its cust_phone rows.
const QStringList& headings()
{
    static const QStringList list{
        QStringLiteral("客户名称"), QStringLiteral("性别"),   QStringLiteral("送餐地址"), QStringLiteral("送餐地址2"),
        QStringLiteral("附近街道"), QStringLiteral("地图方位"), QStringLiteral("备注一"),   QStringLiteral("电话一"),
        QStringLiteral("电话二"),   QStringLiteral("电话三"),   QStringLiteral("电话四"),   QStringLiteral("电话五"),
        QStringLiteral("电话六"),   QStringLiteral("电话七"),   QStringLiteral("电话八"),   QStringLiteral("电话九"),
    };
    return list;
}

ExchangeRow fromCells(const QStringList& cells)
{
    const auto cell = [&cells](int i) { return i < cells.size() ? cells.at(i).trimmed() : QString(); };
    ExchangeRow row;
    row.name = cell(0);
    const QString sex = cell(1);
    if (sex == QStringLiteral("男"))
        row.sex = 0;
    else if (sex == QStringLiteral("女"))
        row.sex = 1;
    row.addr = cell(2);
    row.addr2 = cell(3);
    row.companyAddr = cell(4);
    row.nationality = cell(5);
    row.remark = cell(6);
    for (int i = 0; i < ExchangeRow::PhoneColumns; ++i)
        row.phones << cell(7 + i);
    return row;
}

QStringList cells(const ExchangeRow& row)
{
    QString sex = QStringLiteral("未知");
    // A value that is set but is neither 0 nor 1, such as 2, also falls through to 未知.
    if (!row.sex.isNull() && row.sex.isValid() && !row.sex.toString().isEmpty()) {
        if (row.sex.toInt() == 0)
            sex = QStringLiteral("男");
        else if (row.sex.toInt() == 1)
            sex = QStringLiteral("女");
    }
    QStringList list{row.name, sex, row.addr, row.addr2, row.companyAddr, row.nationality, row.remark};
    for (int i = 0; i < ExchangeRow::PhoneColumns; ++i)
        list << row.phones.value(i);
    return list;
}

QString digitsOf(const QString& text)
{
    QString digits;
    // Only ASCII digits are kept: "(01) 234-5" becomes "012345", and full-width digits are
    // dropped.
    for (const QChar c : text)
        if (c >= u'0' && c <= u'9')
            digits += c;
    return digits;
}

QStringList storedNumbers(const ExchangeRow& row)
{
    QStringList numbers;
    for (const QString& phone : row.phones) {
        const QString digits = digitsOf(phone);
        if (!digits.isEmpty())
            numbers << digits;
    }
    return numbers;
}

} // namespace ExchangeLayout
