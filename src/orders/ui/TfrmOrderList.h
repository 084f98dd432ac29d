// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "orders/ui/OrderViewServices.h"

#include <QWidget>

class OrderGrids;
class QMenu;

// Every order of one customer with its lines, as the pages "订餐记录" of the call window and the
// customer editor show it: new order, edit and cancel an order.
class TfrmOrderList : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmOrderList(const OrderViewServices& services, QWidget* parent = nullptr);

    // Lists the orders of `custId` (-999: no customer, an empty list).
    void showOrdersOfCustomer(int custId);
    int custId() const { return m_custId; }
    OrderGrids* grids() const { return m_grids; }

    // "新增订餐(&N)", "修改订餐(&M)", "撤销订餐(&D)".
    void newOrder();
    void editCurrent();
    void deleteCurrent();

    void fillContextMenu(QMenu* menu);

private:
    void reload();

    OrderViewServices m_services;
    int m_custId = -999;
    bool m_open = false; // a customer's orders were read
    OrderGrids* m_grids = nullptr;
};
