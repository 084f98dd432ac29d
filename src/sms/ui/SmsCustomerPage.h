// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSqlDatabase>

class QWidget;

// The "短信" page of a customer (customer editor, call window): the messages received from and
// sent to any of the customer's numbers, newest first. Empty for a caller who is no customer.
QWidget* smsCustomerPage(const QSqlDatabase& db, QWidget* parent, int custId);
