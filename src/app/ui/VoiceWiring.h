// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

struct AppContext;
class TMainForm;
class TelephonyWorkspace;

// Puts the voice menu editor ("自动语音导航管理"), the mailbox manager ("语音信箱管理") and the
// voice job window ("语音群呼") into a running main window, on the lines of `telephony`. All are
// the administrator's.
void wireVoiceScreens(AppContext& context, TMainForm& mainForm, TelephonyWorkspace& telephony);
