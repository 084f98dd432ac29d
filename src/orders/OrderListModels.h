// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/RowListModel.h"
#include "orders/OrderLineListModel.h"
#include "orders/OrderViews.h"

// The order grid of the order views and the customer order lists: one row per order.
class OrderTableModel : public RowListModel<OrderListRow>
{
public:
    enum Column
    {
        OrderId,
        CustName,
        SaleTime,
        Type,
        Status,
        Payment,
        TotalPrice,
        ShipAddr,
        ShipTel,
        ShipDate, // hidden unless the user shows it
        ColumnCount
    };
    explicit OrderTableModel(QObject* parent = nullptr);
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    const OrderListRow* order(int row) const { return rowAt(index(row, 0)); }
};

// The lines of one order ("订单信息").
class OrderLineModel : public OrderLineListModel<OrderLineRow>
{
public:
    explicit OrderLineModel(QObject* parent = nullptr);
};

// The quick search of the order views: the orders whose customer name, delivery address or
// contact number contains `text` (trimmed; letters in any case). An empty text keeps them all.
QList<OrderListRow> quickFilter(const QList<OrderListRow>& orders, const QString& text);
