// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "orders/ui/OrderViewServices.h"
#include "telephony/ui/TfrmQryCall.h"

struct AppContext;
class TMainForm;
class TelephonyWorkspace;

// Puts the call log into a running main window: the today list of the workspace (fed by the line
// engine as calls are logged, moved to the new day by the 30-minute refresh, its layout kept in
// Config/<user>call.ini), the history page "历史通话记录", the call statistics window "话务统计"
// and the line bar's "未回电" button with its list. Everything it makes lives with the main window.
void wireCallLog(AppContext& context, TMainForm& mainForm, TelephonyWorkspace& telephony);

// What the call log pages borrow from the main window, the lines and the customer screens.
CallLogHooks callLogHooks(AppContext& context, TMainForm& mainForm, TelephonyWorkspace& telephony);

// Reads the rows of the workspace's list of today's calls again (calls deleted elsewhere).
void reloadTodayCalls(TMainForm& mainForm);

// "播放订餐录音" of the order views: whether an order's call has a recording on disk, and the
// recording player opened on it. Recordings are found in the data folder the lines record into.
OrderRecordingHooks orderRecordingHooks(AppContext& context, const TelephonyWorkspace& telephony);
