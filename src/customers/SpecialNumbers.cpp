// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/SpecialNumbers.h"

#include "common/DateText.h"

void SpecialNumbers::completeRow(QSqlRecord& row, SpecialList list, bool isNew, const QDateTime& now)
{
    // Only a new row gets its type set, so editing an existing row never moves it to another list.
    if (isNew) {
        row.setValue(QStringLiteral("type"), int(list));
        // setGenerated(true) makes the field part of the written statement.
        row.setGenerated(QStringLiteral("type"), true);
    }
    const QVariant id = row.value(QStringLiteral("cust_id"));
    // A null, blank or non-numeric cust_id (toInt gives 0) and any value below 1, such as "abc" or
    // 0, all become -1.
    if (id.isNull() || id.toString().trimmed().isEmpty() || id.toInt() < 1) {
        row.setValue(QStringLiteral("cust_id"), -1);
        row.setGenerated(QStringLiteral("cust_id"), true);
    }
    if (row.value(QStringLiteral("cust_name")).toString().trimmed().isEmpty()) {
        row.setValue(QStringLiteral("cust_name"), QStringLiteral("未知"));
        row.setGenerated(QStringLiteral("cust_name"), true);
    }
    // An existing Create_date is kept, so editing a row never resets its creation time.
    if (row.value(QStringLiteral("Create_date")).toString().trimmed().isEmpty()) {
        row.setValue(QStringLiteral("Create_date"), DateText::toDbText(now));
        row.setGenerated(QStringLiteral("Create_date"), true);
    }
}
