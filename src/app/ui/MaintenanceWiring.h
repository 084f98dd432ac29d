// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

struct AppContext;
class TMainForm;
class TelephonyWorkspace;

// Puts the maintenance into a running main window: "数据备份", "数据恢复", "压缩数据库" and
// "录音文件整理" (also what the low-space check opens for the administrator), and the recording
// compressor on its timer. `telephony` gives the lines once they exist (null before): the data
// folder they record into and the recordings they are writing. Everything it makes lives with
// the main window.
void wireMaintenance(AppContext& context, TMainForm& mainForm,
                     std::function<TelephonyWorkspace*()> telephony);
