// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

struct AppContext;
class TMainForm;
class TelephonyWorkspace;

// Plugs the customer screens into a main window: the management window, the special numbers
// dialog, the workspace's customer query page and the call windows' customer picker.
// `telephony` may be null (no workspace): the workspace parts are then left out.
void wireCustomers(AppContext& context, TMainForm& mainForm, TelephonyWorkspace* telephony);
