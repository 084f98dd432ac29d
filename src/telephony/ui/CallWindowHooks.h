// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

class QWidget;

// What a call window borrows from screens of other subsystems, set once by the application's
// wiring (telephony cannot include them). Empty until set.
namespace CallWindowHooks {

// "查找已有客户": lets the operator pick an existing customer and attaches `number` to it; true
// when a number was attached (the call window then looks the caller up again).
using PickCustomer = std::function<bool(QWidget* callWindow, const QString& number)>;
void setPickCustomer(PickCustomer pick);
const PickCustomer& pickCustomer();

} // namespace CallWindowHooks
