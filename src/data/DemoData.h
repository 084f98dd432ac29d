// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSqlDatabase>
#include <QString>

// A small living shop for a first look: customers with numbers, a menu with categories and
// extras, orders with lines, calls and SMS. Calls, orders and SMS carry the sample markers
// ("demo" in call_info.preserve8 and orders.presave8, client_no -888 in SmsRecordTable).
namespace DemoData {

bool insert(QSqlDatabase& db, QString* error);

} // namespace DemoData
