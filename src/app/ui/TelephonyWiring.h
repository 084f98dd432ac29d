// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

struct AppContext;
class TMainForm;
class TelephonyWorkspace;

// Starts the lines inside a main window: the workspace, the engine, the call windows, and the
// menu entries and dial requests that lead into them. The result must be destroyed before the
// main window.
std::unique_ptr<TelephonyWorkspace> startTelephony(AppContext& context, TMainForm& mainForm);
