// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

struct AppContext;
class OrderTicketSink;
class TMainForm;

// Plugs the customer screens into a main window: the management window, the special numbers
// dialog, the workspace's customer query page and the call windows' customer picker.
// Without a workspace window in the main window the workspace parts are left out.
void wireCustomers(AppContext& context, TMainForm& mainForm, OrderTicketSink* tickets = nullptr);
