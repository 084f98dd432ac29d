// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVariant>
#include <functional>

struct AppContext;
class QWidget;
class TMainForm;

// Puts the memo calendar into the workspace of a running main window: the page "备忘录" (menu
// entry "备忘录"), the birthday memos of the day, the reminder window, and the removal of old
// entries when the workspace goes at exit. `openCustomer` opens the customer a memo is about.
void wireCalendar(AppContext& context, TMainForm& mainForm,
                  std::function<void(QWidget* parent, int custId)> openCustomer);

// The calendar's AddMemo for other screens (the call log's "添加到备忘录"): shows the page and
// opens the editor on a new memo. Empty when the calendar is not wired.
using AddMemoHook = std::function<void(const QString& caption, const QString& message, const QVariant& custId,
                                       const QString& custName)>;
AddMemoHook addMemoHook(TMainForm& mainForm);
