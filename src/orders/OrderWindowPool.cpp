// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/OrderWindowPool.h"

// A factory that returns null for a slot skips that slot, so the pool can hold fewer than Size
// windows. Each window starts as a new delivery order for customer -999, meaning no customer.
OrderWindowPool::OrderWindowPool(const Factory& factory)
{
    if (!factory)
        return;
    for (int i = 0; i < Size; ++i) {
        std::unique_ptr<OrderEntryWindow> w = factory();
        if (!w)
            continue;
        w->prepare(-999, Delivery, OrderEntryWindow::Mode::New, QString());
        m_windows.push_back(std::move(w));
    }
}

OrderWindowPool::~OrderWindowPool() = default;

// Scans the windows in creation order and takes the first hidden one. setCallId comes after
// prepare, as the interface requires, and the window is shown last. If every window is showing,
// nothing changes and the result is Full.
OrderWindowPool::OpenResult OrderWindowPool::open(int custId, int orderType, const QString& phoneNumber,
                                                  const QStringList& lastOrderList, int callId)
{
    if (m_windows.empty())
        return OpenResult::Unavailable;
    for (const std::unique_ptr<OrderEntryWindow>& w : m_windows) {
        if (w->isShowing())
            continue;
        w->prepare(custId, orderType, OrderEntryWindow::Mode::New, phoneNumber);
        w->setCallId(callId);
        w->setLastOrderList(lastOrderList);
        w->showModeless();
        return OpenResult::Opened;
    }
    return OpenResult::Full;
}

QString OrderWindowPool::fullWarning(int orderType)
{
    return orderType == PickUp ? QStringLiteral("订单窗口已满，请保存原有订单后再继续！")
                               : QStringLiteral("订单窗口已满，请保存当前订单后再继续！");
}

// The favourite text always comes first, even when empty. Each line of the last order becomes the
// name, then "单价[price]" and "数量[amount]", with the price written in Money's Shortest style.
QStringList OrderWindowPool::lastOrderList(const QString& favouriteText, const QList<LastOrderLine>& lines)
{
    QStringList list{favouriteText};
    for (const LastOrderLine& l : lines)
        list.append(l.productName + QStringLiteral("     单价[") + l.price.format(Money::Style::Shortest) +
                    QStringLiteral("]      数量[") + QString::number(l.amount) + u']');
    return list;
}

