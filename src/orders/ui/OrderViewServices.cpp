// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/ui/OrderViewServices.h"

#include "common/Clock.h"
#include "common/ui/Prompter.h"
#include "orders/OrderViews.h"
#include "core/UserRights.h"

bool OrderViewServices::isAdministrator() const
{
    return UserRights::isAdministrator(context.values);
}

void OrderViewServices::announceChange(QWidget* view) const
{
    if (ordersChanged)
        ordersChanged(view);
}

QDate OrderViewServices::today() const
{
    return context.now().date();
}

bool OrderViewServices::editIfAllowed(QWidget* parent, const OrderListRow* order) const
{
    // The right is checked before the order: a non-administrator gets the message even when no
    // order is focused, while a missing order is refused silently.
    if (!isAdministrator()) {
        Prompter::instance().message(parent, QStringLiteral("提示"), QStringLiteral("只有管理员才可以修改"));
        return false;
    }
    if (!order)
        return false;
    if (order->status != OrderStatus::Unsettled) {
        Prompter::instance().message(parent, QStringLiteral("提示"), QStringLiteral("该订单已经结算，不能修改"));
        return false;
    }
    // Without an editOrder function the edit is refused quietly.
    return editOrder && editOrder(parent, order->orderId, order->custId);
}

bool OrderViewServices::deleteIfAllowed(QWidget* parent, const OrderListRow* order, const QString& verb) const
{
    if (!isAdministrator()) {
        Prompter::instance().message(parent, QStringLiteral("提示"), QStringLiteral("只有管理员才有权限删除"));
        return false;
    }
    if (!order)
        return false;
    const int orderId = order->orderId;
    // For verb "撤销" and order 193 the question reads "确定要撤销 193 号订餐吗？"; answering no returns false
    // and nothing is deleted.
    if (!Prompter::instance().ask(parent, QStringLiteral("确认"),
                                  QStringLiteral("确定要") + verb + u' ' + QString::number(orderId) +
                                      QStringLiteral(" 号订餐吗？")))
        return false;
    QString error;
    if (!OrderViewStore(context.db()).deleteOrder(orderId, &error)) {
        // The store's error text is shown as a critical message.
        Prompter::instance().message(parent, QStringLiteral("错误"), error, QMessageBox::Critical);
        return false;
    }
    return true;
}
