// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "orders/OrderWindowPool.h"
#include "orders/ui/OrderEntryServices.h"

class QWidget;

// The ways into order entry. Every screen that takes or edits an order goes through these.
namespace OrderEntry {

// A new order, modal: asks for delivery or pick-up ("选择订餐类型"), then takes the order for
// `custId` (-999: unknown; the customer is then found or created from the contact phone).
// True when an order was stored. ("新订单", "订餐", "新增订餐(&N)")
bool openNewOrder(QWidget* parent, const OrderEntryServices& services, int custId = -999);
// The same once the opener has asked for the type itself (`orderType` 0 delivery, 2 pick-up).
bool openOrder(QWidget* parent, const OrderEntryServices& services, int custId, int orderType);

// Edits a stored order, modal. Refused with the usual messages for users other than the
// administrator and for settled orders. True when the order was saved. ("修改订单",
// "修改订餐(&M)")
bool openOrderEditor(QWidget* parent, const OrderEntryServices& services, int orderId, int custId);

// The pooled windows of a call window: each hides after its save and is shown again for the
// next caller.
OrderWindowPool::Factory pooledWindows(const OrderEntryServices& services, QWidget* mainWindow);

} // namespace OrderEntry
