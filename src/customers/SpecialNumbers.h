// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "customers/CustomerRecords.h"

#include <QDateTime>
#include <QSqlRecord>

// The rules of a spec_phone row typed into the special numbers dialog.
namespace SpecialNumbers {

// Completes a row before it is written: a new row takes the page's list type; a cust_id below 1
// (or none) becomes -1; an empty cust_name becomes "未知"; a Create_date not set becomes `now`.
void completeRow(QSqlRecord& row, SpecialList list, bool isNew, const QDateTime& now);

} // namespace SpecialNumbers
