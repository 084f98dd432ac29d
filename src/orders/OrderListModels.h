// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/KeysetListModel.h"
#include "orders/OrderLineListModel.h"
#include "orders/OrderViews.h"

// The order grid of the order views and the customer order lists: one row per order, read a page
// at a time as the view scrolls (KeysetListModel), each page with the lines of its orders.
class OrderTableModel : public KeysetListModel
{
    Q_OBJECT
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
    explicit OrderTableModel(const QSqlDatabase& db, QObject* parent = nullptr);

    // Lists `orders` (OrderViewStore::list or customerQuery) from its first page, reading at
    // least `firstRows` rows at once. False with the engine's text; the list is then empty.
    bool showOrders(KeysetQuery orders, QString* error = nullptr, int firstRows = PageSize);
    // No orders, and none to read.
    void clear();
    // The orders read so far, in list order, with their lines.
    const OrderListData& loaded() const { return m_loaded; }
    // Null past the rows read.
    const OrderListRow* order(int row) const;

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    int loadedRows() const override { return int(m_loaded.orders.size()); }
    void clearRows() override { m_loaded = {}; }
    void appendRow(const QSqlRecord& row) override { m_loaded.orders.append(OrderViewStore::orderFrom(row)); }
    bool rowsRead(int first, QString* error) override;

private:
    OrderListData m_loaded;
};

// The lines of one order ("订单信息").
class OrderLineModel : public OrderLineListModel<OrderLineRow>
{
public:
    explicit OrderLineModel(QObject* parent = nullptr);
};
