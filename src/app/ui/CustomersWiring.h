// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "customers/ui/CustomerHooks.h"
#include "telephony/ui/CallWindowHooks.h"

#include <functional>

struct AppContext;
class QWidget;
class OrderTicketSink;
class TMainForm;

// Plugs the customer screens into a main window: the management window, the special numbers
// dialog and the workspace's customer query page.
// Without a workspace window in the main window the workspace parts are left out.
// `ordersView` fills the customer editor's page "订餐记录"; empty leaves it disabled.
void wireCustomers(AppContext& context, TMainForm& mainForm, OrderTicketSink* tickets = nullptr,
                   std::function<QWidget*(QWidget* parent, int custId)> ordersView = {});

// Opens the customer editor on a stored customer, window-modal over `parent` (a memo about a
// customer offers it).
std::function<void(QWidget* parent, int custId)> customerEditorOpener(AppContext& context, TMainForm& mainForm,
                                                                     OrderTicketSink* tickets = nullptr,
                                                                     CustomerHooks::CustomerView ordersView = {});

// The call windows' "查找已有客户": the customer picker of the customer screens, for the call
// window hooks.
CallWindowHooks::PickCustomer customerPicker(AppContext& context, TMainForm& mainForm,
                                             OrderTicketSink* tickets = nullptr,
                                             CustomerHooks::CustomerView ordersView = {});
