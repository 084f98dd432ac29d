// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "customers/CustomerRecords.h"
#include "customers/ui/CustomerHooks.h"

#include <QSqlDatabase>
#include <QString>

class CustomerListModel;
class QMenu;
class QTreeView;
class QWidget;

// Pieces the customer screens share.

// The customer grid: customers over `model`, each expandable to its numbers with a "拨号"
// button that dials the trimmed number through `hooks.dial`.
QTreeView* customerTree(QWidget* parent, const char* name, CustomerListModel* model, const CustomerHooks& hooks);

// The texts of one "put the customer's numbers on a list" entry.
struct SpecialListTexts
{
    QString question; // asked first, Yes/No, captioned "提示"
    QString failure;  // shown on failure, captioned "错误"
};
// Asks, puts the numbers of `custId` on `list`, and reports "成功加入" or the failure.
void addToSpecialList(QWidget* parent, const QSqlDatabase& db, int custId, SpecialList list,
                      const SpecialListTexts& texts);

// The "订餐" entry: order entry's own way into a new order for the customer (it asks delivery or
// pick-up first).
void orderForCustomer(QWidget* parent, const CustomerHooks& hooks, int custId);

// "发送短信": the composer with all mobile numbers (type 1) of the customer.
void smsToCustomer(QWidget* parent, const QSqlDatabase& db, const CustomerHooks& hooks, int custId);
