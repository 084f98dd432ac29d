// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/TelephonyWiring.h"

#include "app/MainActions.h"
#include "app/ui/ActionTable.h"
#include "app/ui/LineButtonBar.h"
#include "app/ui/TMainForm.h"
#include "app/ui/TfrmFirst.h"
#include "customers/ui/CustomerPages.h"
#include "telephony/ui/InCallWindowFactory.h"
#include "telephony/ui/TelephonyWorkspace.h"
#include "telephony/ui/TfrmSysConf.h"
#include "voice/VoiceLineServices.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace {

TfrmFirst* createWorkspaceWindow(AppContext& context, TMainForm& mainForm)
{
    // The workspace is created without a parent; addSubWindow below takes it into the MDI area.
    auto* workspace = new TfrmFirst(context);
    // The workspace lives as long as the main window: it has no close button and stays maximised.
    QMdiSubWindow* frame = mainForm.mdiArea()->addSubWindow(
        workspace, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Only a title hint is set among the window flags, so no close button is added.
    frame->showMaximized();
    QObject::connect(workspace, &TfrmFirst::dialRequested, &mainForm, &TMainForm::DialNumber);
    // The callback holds a reference to the main window, so it stays valid only while that window
    // lives.
    const auto dial = [&mainForm](const QString& number) { mainForm.DialNumber(number); };
    workspace->addPages(customerPages(context, dial));
    return workspace;
}

void routeMenuEntries(TMainForm& mainForm, TfrmFirst* workspace, TelephonyWorkspace* telephony)
{
    // Menu entries whose views live in the workspace.
    const struct
    {
        MainAction action;
        const char* workspaceAction;
    } views[] = {
        {MainAction::CustQuery, "acQryCust"},          {MainAction::CallHistory, "acQryCall"},
        {MainAction::CommonPhoneQuery, "acQryCommphone"}, {MainAction::AreaCodeQuery, "acQryArea"},
        {MainAction::MobileQuery, "acQry130"},         {MainAction::SmsQuery, "acQrySms"},
        {MainAction::OrderQuery, "acQryOrders"},       {MainAction::SpecialRequirements, "acSpec"},
    };
    // An entry whose page is not built yet stays disabled until a subsystem offers the page.
    const auto route = [&mainForm, workspace](MainAction entry, const QString& name) {
        // An entry is routed only when the workspace has both the named action and a page for it.
        QAction* action = workspace->action(name);
        if (action && workspace->hasPage(name))
            mainForm.setHandler(entry, [action] { action->trigger(); });
    };
    for (const auto& v : views) {
        route(v.action, QString::fromLatin1(v.workspaceAction));
        // A page added later routes its entry then. The connection is tied to the main window, and
        // the copied `route` carries the main-window reference and workspace pointer.
        QObject::connect(workspace, &TfrmFirst::pageAdded, &mainForm,
                         [route, v](const QString& name) {
                             if (name == QLatin1String(v.workspaceAction))
                                 route(v.action, name);
                         });
    }
    mainForm.setHandler(MainAction::TodayCalls, [workspace] { workspace->bringToFront(); });
    // The handler holds the raw TelephonyWorkspace pointer; the object returned by startTelephony
    // has to outlive the use of this entry.
    mainForm.setHandler(MainAction::SysConf,
                        [telephony] { telephony->openTelephoneSettings(TfrmSysConf::LinesPage); });
}

} // namespace

std::unique_ptr<TelephonyWorkspace> startTelephony(AppContext& context, TMainForm& mainForm,
                                                   const CallWindowOrders& orders)
{
    TfrmFirst* workspace = createWorkspaceWindow(context, mainForm);
    auto telephony = std::make_unique<TelephonyWorkspace>(context, mainForm.lineBar(), mainForm, &mainForm);
    // The shutdown hook announces only while the workspace still exists; the QPointer turns null
    // once it is deleted.
    const QPointer<TfrmFirst> guarded(workspace);
    telephony->setBeforeShutdown([guarded] {
        if (guarded)
            guarded->announceShutdown();
    });
    // The lines answer with the voice menu and the mailboxes where their mode asks for them.
    telephony->setVoiceServices(std::make_unique<VoiceLineServices>());
    telephony->setOrderWindows(orders.pooledWindows);
    telephony->setCallWindowHooks(orders.hooks);
    // Low on space, the administrator gets the recording clean-up window when it is offered.
    if (mainForm.actions().hasHandler(MainAction::ClrFiles))
        telephony->setRecordingCleanup([&mainForm] { mainForm.trigger(MainAction::ClrFiles); });
    telephony->start();
    // The main window receives the engine after start(), so dialling and notice clicks can reach
    // the lines.
    mainForm.setLineEngine(telephony->engine());
    // Each call window gets the order modifier. The loop stops at the first line for which
    // window() returns null.
    if (orders.modifier && telephony->callWindows())
        for (int line = 0; TfrmInCall* window = telephony->callWindows()->window(line); ++line)
            window->setOrderModifier(orders.modifier);
    // Routing comes last, once the telephony object exists to back the SysConf handler.
    routeMenuEntries(mainForm, workspace, telephony.get());
    return telephony;
}
