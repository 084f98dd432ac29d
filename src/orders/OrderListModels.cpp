// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/OrderListModels.h"

#include <algorithm>

OrderTableModel::OrderTableModel(const QSqlDatabase& db, QObject* parent) : KeysetListModel(db, parent) {}

// The first read takes max(firstRows, PageSize) rows. For example, firstRows 10 with a larger
// PageSize reads PageSize rows.
bool OrderTableModel::showOrders(KeysetQuery orders, QString* error, int firstRows)
{
    return startList(std::move(orders), error, std::max(firstRows, int(PageSize)));
}

// Rows are emptied and the running read stopped inside one reset, so attached views show an empty
// grid as soon as it ends.
void OrderTableModel::clear()
{
    beginResetModel();
    clearRows();
    stopReading();
    endResetModel();
}

// After a batch of orders from index `first` is read, loads the lines of just those orders into
// m_loaded.lines. For example, with 80 orders loaded and first 50, it loads orders 50 to 79. A
// failed line read fails the batch.
bool OrderTableModel::rowsRead(int first, QString* error)
{
    QList<int> ids;
    for (qsizetype i = first; i < m_loaded.orders.size(); ++i)
        ids << m_loaded.orders.at(i).orderId;
    return OrderViewStore(database()).readLines(ids, &m_loaded.lines, error);
}

// Null for any row outside the loaded orders, negative rows included.
const OrderListRow* OrderTableModel::order(int row) const
{
    return row >= 0 && row < m_loaded.orders.size() ? &m_loaded.orders.at(row) : nullptr;
}

int OrderTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant OrderTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Captions indexed by Column, one for each column in enum order.
    static const char* const captions[ColumnCount] = {"订单号",   "客户名称", "订餐时间", "订单类型",
                                                      "状态",     "付款方式", "总金额",   "送餐地址",
                                                      "联系电话", "送餐时间"};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return {};
    return QString::fromUtf8(captions[section]);
}

QVariant OrderTableModel::data(const QModelIndex& index, int role) const
{
    const OrderListRow* o = index.isValid() ? order(index.row()) : nullptr;
    if (!o)
        return {};
    // Only the order id and total are right-aligned; the other columns use the view's default.
    if (role == Qt::TextAlignmentRole)
        return index.column() == TotalPrice || index.column() == OrderId
                   ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                   : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case OrderId:
        return o->orderId;
    case CustName:
        return o->custName;
    case SaleTime:
        return o->saleTime;
    case Type:
        // Type and status codes are shown by name, as the export writes them.
        return orderTypeName(o->orderType);
    case Status:
        return orderStatusName(o->status);
    case Payment:
        return o->paymentName;
    case TotalPrice:
        return o->totalPrice.format();
    case ShipAddr:
        return o->shipAddr;
    case ShipTel:
        return o->shipTel;
    case ShipDate:
        return o->shipDate;
    default:
        return {};
    }
}

// Five captions in the order of OrderLineListModel's columns.
OrderLineModel::OrderLineModel(QObject* parent)
    : OrderLineListModel({QStringLiteral("菜名"), QStringLiteral("单价"), QStringLiteral("数量"),
                          QStringLiteral("小计"), QStringLiteral("特殊要求")},
                         parent)
{
}
