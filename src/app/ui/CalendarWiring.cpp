// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/CalendarWiring.h"

#include "app/MainActions.h"
#include "app/ui/TMainForm.h"
#include "app/ui/TfrmFirst.h"
#include "calendar/MemoCalendar.h"
#include "calendar/ui/TfrmMemoCalendar.h"
#include "calendar/ui/TfrmReminder.h"
#include "common/ui/Prompter.h"
#include "core/AppContext.h"

#include <QPointer>

namespace {

// The key of the memo page in the workspace. The Memo handler, the reminder window's callback and
// addMemoHook all find the page through this key.
const QString MemoView = QStringLiteral("acMemo");

void reportFailure(QWidget* parent, const QString& error)
{
    Prompter::instance().message(parent, QStringLiteral("错误"), error, QMessageBox::Critical);
}

} // namespace

void wireCalendar(AppContext& context, TMainForm& mainForm,
                  std::function<void(QWidget* parent, int custId)> openCustomer)
{
    TfrmFirst* workspace = mainForm.findChild<TfrmFirst*>();
    // Without a workspace or a clock nothing is wired. The Memo action then has no handler, and
    // addMemoHook finds no page.
    if (!workspace || !context.clock)
        return;
    // The calendar is a child of the workspace, so it lives exactly as long as the workspace does.
    // The page and the reminder window only hold references to it.
    auto* calendar = new MemoCalendar(context.db(), *context.clock, workspace);
    MemoCalendarHooks hooks;
    hooks.openCustomer = std::move(openCustomer);
    auto* page = new TfrmMemoCalendar(*calendar, hooks, workspace);
    workspace->addView(MemoView, page);
    mainForm.setHandler(MainAction::Memo, [workspace] { workspace->showView(MemoView); });

    auto* reminders = new TfrmReminder(calendar->reminders(), &mainForm);
    // The reminder window belongs to the main form, while the page belongs to the workspace. The
    // callback therefore checks through a QPointer that the page still exists before editing an
    // entry.
    const QPointer<TfrmMemoCalendar> guardedPage(page);
    reminders->setOpenEntry([workspace, guardedPage](int id) {
        if (!guardedPage)
            return;
        workspace->showView(MemoView);
        guardedPage->editEntry(id);
    });
    // Due reminders are fed into the reminder window, and schedule failures are shown over the
    // main window.
    QObject::connect(&calendar->reminders(), &ReminderSchedule::remindersDue, reminders,
                     &TfrmReminder::addEntries);
    QObject::connect(&calendar->reminders(), &ReminderSchedule::failed, &mainForm,
                     [&mainForm](const QString& error) { reportFailure(&mainForm, error); });

    QString error;
    // Both signals are connected before open(), so anything open() emits reaches them. A failed
    // open is reported, but the page and the handler stay wired.
    if (!calendar->open(&error))
        reportFailure(&mainForm, error);
    // The calendar is closed when the workspace announces shutdown. Because the calendar is the
    // connection's context, the slot is dropped if the calendar is already gone.
    QObject::connect(workspace, &TfrmFirst::aboutToShutDown, calendar, [calendar, &mainForm] {
        QString closeError;
        if (!calendar->close(&closeError))
            reportFailure(&mainForm, closeError);
    });
}

// Returns an empty function when there is no workspace, so callers can test the result before
// using it.
AddMemoHook addMemoHook(TMainForm& mainForm)
{
    TfrmFirst* workspace = mainForm.findChild<TfrmFirst*>();
    if (!workspace)
        return {};
    // The page is looked up when used, so screens wired before the calendar get the hook too.
    const QPointer<TfrmFirst> guarded(workspace);
    return [guarded](const QString& caption, const QString& message, const QVariant& custId,
                     const QString& custName) {
        if (!guarded)
            return;
        // The page is looked up on every call. If the memo view was never registered, or is not a
        // TfrmMemoCalendar, the call does nothing.
        auto* page = qobject_cast<TfrmMemoCalendar*>(guarded->view(MemoView));
        if (!page)
            return;
        guarded->showView(MemoView);
        page->AddMemo(caption, message, custId, custName);
    };
}
