// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/ui/TelephonyWiring.h"
#include "orders/ui/OrderEntryServices.h"

struct AppContext;
class OrderTicketSink;
class TMainForm;

// Puts order entry into a main window: the "新订单" entry, and the order windows and the
// order editor the call windows open. What it sets up lives as long as the main window.
CallWindowOrders startOrders(AppContext& context, TMainForm& mainForm, OrderTicketSink* tickets = nullptr);

// What every order window of the program is given: the one place where the special-requirement
// picker (one per main window) and the ticket printer join order entry.
OrderEntryServices orderEntryServices(AppContext& context, TMainForm& mainForm, OrderTicketSink* tickets = nullptr);
