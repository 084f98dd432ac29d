// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/CallLogWiring.h"

#include "app/DataFolder.h"
#include "app/MainActions.h"
#include "app/ui/CalendarWiring.h"
#include "app/ui/LineButtonBar.h"
#include "app/ui/SmsWiring.h"
#include "app/ui/TMainForm.h"
#include "app/ui/TfrmFirst.h"
#include "common/Clock.h"
#include "core/AppContext.h"
#include "core/ProgramValues.h"
#include "telephony/CallLog.h"
#include "telephony/CallLogRepository.h"
#include "telephony/CallRecordings.h"
#include "telephony/LineEngine.h"
#include "telephony/TelephoneSettings.h"
#include "telephony/ui/TFrmCallInfo.h"
#include "telephony/ui/TelephonyWorkspace.h"
#include "telephony/ui/TfrmPlayVoice.h"
#include "telephony/ui/TfrmQryCall.h"
#include "telephony/ui/TfrmUnreturnedCalls.h"

#include <QPointer>

namespace {

// The key of the today list in the workspace; reloadTodayCalls looks the list up by this key.
const QString TodayView = QStringLiteral("todayCalls");

// Today's date comes from the context's clock, not from the system clock.
QDate today(const AppContext& context)
{
    return context.now().date();
}

QString layoutFile(const AppContext& context)
{
    const ProgramValues* values = context.values;
    // The result is an empty string when there are no program values. Otherwise it is a per-user
    // file named with the "call" tag, so each user keeps their own grid layout.
    return values ? DataFolder(values->ProgramFolder)
                        .gridLayoutIni(values->CurrentUserId, QStringLiteral("call"))
                  : QString();
}

// The data folder the lines record into, as the telephone settings have it now (they may move
// it while the program runs); the program folder before the lines have settings.
std::function<QString()> recordingsFolder(const AppContext& context, const TelephonyWorkspace& telephony)
{
    // Pointers are captured rather than the settings themselves, so each call reads the settings
    // as they are at that moment.
    const ProgramValues* values = context.values;
    const TelephonyWorkspace* lines = &telephony;
    return [values, lines] {
        if (const TelephoneSettings* settings = lines->telephoneSettings();
            settings && !settings->DataFolder.isEmpty())
            return settings->DataFolder;
        return values ? values->ProgramFolder : QString();
    };
}

// The "未回电" button and its list, kept up to date as calls are logged.
class UnreturnedCalls : public QObject
{
public:
    // The object is parented to the main form, so it lives as long as the main form. It counts
    // once at construction so the button shows the right number before any call is logged.
    UnreturnedCalls(AppContext& context, TMainForm& mainForm)
        : QObject(&mainForm), m_context(context), m_main(&mainForm)
    {
        connect(&mainForm.lineBar(), &LineButtonBar::unreturnedCallsRequested, this, [this] { openList(); });
        recount();
    }

    void recount()
    {
        if (!m_main)
            return;
        // A count that cannot be had shows as 0. An open list is reloaded together with the count.
        const std::optional<int> count = CallLog::unreturnedCount(m_context.db(), today(m_context));
        m_main->lineBar().setUnreturnedCount(count.value_or(0));
        if (m_list)
            m_list->reload();
    }

private:
    void openList()
    {
        // The list is made once, as a child of the main form. Later requests reuse it and reload
        // its rows, since they may have gone stale while it was hidden.
        if (!m_list) {
            QPointer<TMainForm> main = m_main;
            AppContext* ctx = &m_context;
            // The date callback asks the context on every call, so a list kept open past midnight
            // uses the new day.
            m_list = new TfrmUnreturnedCalls(
                m_context.db(), [ctx] { return today(*ctx); },
                [main](const QString& number) {
                    if (main)
                        main->DialNumber(number);
                },
                m_main);
        } else {
            m_list->reload();
        }
        m_list->show();
        m_list->raise();
    }

    AppContext& m_context;
    QPointer<TMainForm> m_main;
    QPointer<TfrmUnreturnedCalls> m_list;
};

} // namespace

// The main form is held through a QPointer. The context and the telephony workspace are held as
// raw pointers, so both must outlive the returned hooks.
CallLogHooks callLogHooks(AppContext& context, TMainForm& mainForm, TelephonyWorkspace& telephony)
{
    CallLogHooks hooks;
    QPointer<TMainForm> main(&mainForm);
    const AppContext* ctx = &context;
    TelephonyWorkspace* lines = &telephony;
    hooks.showDetails = [ctx, lines](QWidget* parent, const TfrmInCall::LoggedCall& call) {
        return TfrmInCall::showLoggedCall(*ctx, lines->AreaCodes(), call, parent, {},
                                          lines->callWindowHooks());
    };
    hooks.dial = [main](const QString& number) {
        if (main)
            main->DialNumber(number);
    };
    // Returns nullopt when there is no engine or the engine has no lines; otherwise it returns the
    // first line's reject setting.
    hooks.firstLineRejects = [lines]() -> std::optional<bool> {
        LineEngine* engine = lines->engine();
        if (!engine || engine->LineCount() == 0)
            return std::nullopt;
        return engine->line(0).RejectEnabled;
    };
    hooks.recordingsFolder = recordingsFolder(context, telephony);
    // addMemo is empty when the calendar has not been wired, because addMemoHook returns an empty
    // function then.
    hooks.addMemo = addMemoHook(mainForm);
    hooks.sendSms = smsSender(mainForm);
    // The customer screens opened from the call log get the same dial, SMS and reject functions as
    // the log itself.
    hooks.customers.sendSms = hooks.sendSms;
    hooks.customers.dial = hooks.dial;
    hooks.customers.firstLineRejects = hooks.firstLineRejects;
    hooks.customers.currentUserId = [ctx] { return ctx->currentUserId(); };
    return hooks;
}

void wireCallLog(AppContext& context, TMainForm& mainForm, TelephonyWorkspace& telephony)
{
    TfrmFirst* workspace = mainForm.findChild<TfrmFirst*>();
    // Without a workspace, nothing is wired: no today list, no history page and no handlers.
    if (!workspace)
        return;
    // The base hooks are copied into two variants that differ only in todayChanged.
    const CallLogHooks baseHooks = callLogHooks(context, mainForm, telephony);
    auto* unreturned = new UnreturnedCalls(context, mainForm);

    CallLogHooks todayHooks = baseHooks;
    // Changes made in the today list only need a recount. Changes made in the history page (at
    // 426) must also reload the today list, which is a separate view.
    todayHooks.todayChanged = [unreturned] { unreturned->recount(); };
    auto* todayList = new TfrmQryCall(context, TfrmQryCall::Mode::Today, todayHooks, workspace);
    QPointer<TfrmQryCall> todayGuard(todayList);
    todayList->restoreLayout(layoutFile(context));
    todayList->setWindowTitle(QStringLiteral("今日通话记录"));
    // The today list is registered and shown, so it is the workspace's first visible page.
    workspace->addView(TodayView, todayList);
    workspace->showView(TodayView);

    // Logged calls are only followed when the telephony workspace has a call log. Each logged call
    // is appended to the list and the count is refreshed. With todayList as the connection's
    // context, the slot dies with the list.
    if (CallLogRepository* log = telephony.callLog())
        QObject::connect(log, &CallLogRepository::callLogged, todayList,
                         [todayList, unreturned](const CallRecord& r) {
                             todayList->addLoggedCall(r);
                             unreturned->recount();
                         });
    QObject::connect(workspace, &TfrmFirst::refreshToday, todayList, [todayList, unreturned] {
        todayList->refreshToday();
        unreturned->recount();
    });
    const AppContext* ctx = &context;
    // layoutFile is evaluated at shutdown, so the layout goes to the file of the user logged in at
    // that moment.
    QObject::connect(workspace, &TfrmFirst::aboutToShutDown, todayList,
                     [todayList, ctx] { todayList->saveLayout(layoutFile(*ctx)); });

    CallLogHooks historyHooks = baseHooks;
    // History pages hold the today list only through todayGuard, so they reload it only while it
    // still exists.
    historyHooks.todayChanged = [todayGuard, unreturned] {
        if (todayGuard)
            todayGuard->reload();
        unreturned->recount();
    };
    AppContext* shared = &context;
    // History pages are built on demand by the factory. Each one gets its own copy of historyHooks
    // and restores its layout from the same per-user file as the today list.
    workspace->setViewFactory(QStringLiteral("acQryCall"), [shared, historyHooks](QWidget* parent) {
        auto* history = new TfrmQryCall(*shared, TfrmQryCall::Mode::History, historyHooks, parent);
        history->restoreLayout(layoutFile(*shared));
        return history;
    });

    mainForm.setHandler(MainAction::TodayCalls, [workspace] { workspace->showView(TodayView); });
    const QSqlDatabase db = context.db();
    mainForm.setHandler(MainAction::CallStats, [&mainForm, db, ctx] {
        // The date passed to the statistics window is read when that window is built, not when the
        // handler was set.
        mainForm.openDocument(QStringLiteral("FrmCallInfo"),
                              [db, ctx] { return new TFrmCallInfo(db, today(*ctx)); });
    });
}

OrderRecordingHooks orderRecordingHooks(AppContext& context, const TelephonyWorkspace& telephony)
{
    OrderRecordingHooks hooks;
    // The folder function is called again on every use, so recordings follow the data folder if
    // the settings move it. The context is captured by reference and must outlive the hooks.
    const std::function<QString()> folder = recordingsFolder(context, telephony);
    hooks.hasRecording = [&context, folder](int callId) {
        return recordingFileOfCall(context.db(), folder(), callId).has_value();
    };
    hooks.playRecording = [&context, folder](QWidget* parent, int callId) {
        openCallRecording(parent, context.db(), folder(), callId);
    };
    return hooks;
}

void reloadTodayCalls(TMainForm& mainForm)
{
    // Does nothing when there is no workspace or the view under TodayView is not a TfrmQryCall.
    if (TfrmFirst* workspace = mainForm.findChild<TfrmFirst*>())
        if (auto* today = qobject_cast<TfrmQryCall*>(workspace->view(TodayView)))
            today->reload();
}
