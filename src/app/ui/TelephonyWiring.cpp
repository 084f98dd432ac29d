// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/TelephonyWiring.h"

#include "app/MainActions.h"
#include "app/ui/TMainForm.h"
#include "telephony/ui/InCallWindowFactory.h"
#include "telephony/ui/TelephonyWorkspace.h"
#include "telephony/ui/TfrmFirst.h"
#include "telephony/ui/TfrmSysConf.h"

#include <QAction>

std::unique_ptr<TelephonyWorkspace> startTelephony(AppContext& context, TMainForm& mainForm,
                                                   const CallWindowOrders& orders)
{
    auto telephony = std::make_unique<TelephonyWorkspace>(context, mainForm, mainForm, mainForm.mdiArea(), &mainForm);
    telephony->setOrderWindows(orders.pooledWindows);
    telephony->start();
    mainForm.setLineEngine(telephony->engine());
    if (orders.modifier && telephony->callWindows())
        for (int line = 0; TfrmInCall* window = telephony->callWindows()->window(line); ++line)
            window->setOrderModifier(orders.modifier);

    TfrmFirst* workspace = telephony->workspace();
    if (!workspace)
        return telephony;
    QObject::connect(workspace, &TfrmFirst::dialRequested, &mainForm, &TMainForm::DialNumber);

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
    for (const auto& v : views) {
        QAction* action = workspace->action(QString::fromLatin1(v.workspaceAction));
        if (action)
            mainForm.setHandler(v.action, [action] { action->trigger(); });
    }
    mainForm.setHandler(MainAction::TodayCalls, [workspace] {
        workspace->showMaximized();
        workspace->raise();
    });
    mainForm.setHandler(MainAction::SysConf,
                        [workspace] { workspace->openTelephoneSettings(TfrmSysConf::LinesPage); });
    return telephony;
}
