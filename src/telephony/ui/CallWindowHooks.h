// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

class QWidget;

// What a call window borrows from screens of other subsystems (telephony cannot include them),
// handed in by the application's wiring when the windows are made. An empty member leaves its
// control without effect or its page disabled.
struct CallWindowHooks
{
    // "查找已有客户": lets the operator pick an existing customer and attaches `number` to it; true
    // when a number was attached (the call window then looks the caller up again).
    using PickCustomer = std::function<bool(QWidget* callWindow, const QString& number)>;
    // The pages "订餐记录" and "订餐统计" for the window's customer (-999 when the caller is not a
    // customer): a widget made for `parent`, asked again each time the page is shown.
    using CustomerView = std::function<QWidget*(QWidget* parent, int custId)>;

    PickCustomer pickCustomer;
    CustomerView ordersView;
    CustomerView statisticsView;
    // The page "短信": the customer's messages both ways.
    CustomerView smsView;
};
