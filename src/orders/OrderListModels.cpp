// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/OrderListModels.h"

OrderTableModel::OrderTableModel(QObject* parent)
    : RowListModel({QStringLiteral("订单号"), QStringLiteral("客户名称"), QStringLiteral("订餐时间"),
                    QStringLiteral("订单类型"), QStringLiteral("状态"), QStringLiteral("付款方式"),
                    QStringLiteral("总金额"), QStringLiteral("送餐地址"), QStringLiteral("联系电话"),
                    QStringLiteral("送餐时间")},
                   parent)
{
}

QVariant OrderTableModel::data(const QModelIndex& index, int role) const
{
    const OrderListRow* o = rowAt(index);
    if (!o)
        return {};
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

OrderLineModel::OrderLineModel(QObject* parent)
    : OrderLineListModel({QStringLiteral("菜名"), QStringLiteral("单价"), QStringLiteral("数量"),
                          QStringLiteral("小计"), QStringLiteral("特殊要求")},
                         parent)
{
}

QList<OrderListRow> quickFilter(const QList<OrderListRow>& orders, const QString& text)
{
    const QString needle = text.trimmed();
    if (needle.isEmpty())
        return orders;
    QList<OrderListRow> shown;
    for (const OrderListRow& o : orders)
        if (o.custName.contains(needle, Qt::CaseInsensitive) ||
            o.shipAddr.contains(needle, Qt::CaseInsensitive) ||
            o.shipTel.contains(needle, Qt::CaseInsensitive))
            shown.append(o);
    return shown;
}
