// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/CustomersWiring.h"

#include "app/MainActions.h"
#include "app/ui/TMainForm.h"
#include "common/Clock.h"
#include "core/AppContext.h"
#include "core/ProgramValues.h"
#include "customers/ui/CustomerHooks.h"
#include "customers/ui/TfrmCustBlack.h"
#include "customers/ui/TfrmCustInfo.h"
#include "customers/ui/TfrmQryCust.h"
#include "customers/ui/TfrmQryCust2.h"
#include "telephony/LineEngine.h"
#include "telephony/ui/CallWindowHooks.h"
#include "telephony/ui/TelephonyWorkspace.h"
#include "telephony/ui/TfrmFirst.h"

#include <QPointer>

namespace {

CustomerHooks customerHooks(AppContext& context, TMainForm& mainForm, TelephonyWorkspace* telephony)
{
    CustomerHooks hooks;
    QPointer<TMainForm> main(&mainForm);
    hooks.dial = [main](const QString& number) {
        if (main)
            main->DialNumber(number);
    };
    hooks.firstLineRejects = [main]() -> std::optional<bool> {
        LineEngine* engine = main ? main->lineEngine() : nullptr;
        if (!engine || engine->LineCount() == 0)
            return std::nullopt;
        return engine->line(0).RejectEnabled;
    };
    ProgramValues* values = context.values;
    hooks.currentUserId = [values] { return values ? values->CurrentUserId : 0; };
    if (telephony && telephony->workspace()) {
        QPointer<TfrmFirst> workspace(telephony->workspace());
        hooks.showWorkspace = [workspace] {
            if (workspace)
                workspace->bringToFront();
        };
    }
    return hooks;
}

} // namespace

void wireCustomers(AppContext& context, TMainForm& mainForm, TelephonyWorkspace* telephony)
{
    const CustomerHooks hooks = customerHooks(context, mainForm, telephony);
    const QSqlDatabase db = context.db();
    mainForm.setHandler(MainAction::CustInfo, [&mainForm, db, hooks] {
        mainForm.openDocument(QStringLiteral("frmCustInfo"), [db, hooks] { return new TfrmCustInfo(db, hooks); });
    });
    Clock* clock = context.clock;
    mainForm.setHandler(MainAction::CustBlack, [&mainForm, db, clock] {
        TfrmCustBlack dialog(db, [clock] { return clock ? clock->now() : QDateTime::currentDateTime(); }, &mainForm);
        dialog.exec();
    });

    // One picker per call window, made on first use and kept (with its last result) as the
    // window's child.
    CallWindowHooks::setPickCustomer([db, hooks](QWidget* callWindow, const QString& number) {
        auto* picker = callWindow->findChild<TfrmQryCust2*>(QString(), Qt::FindDirectChildrenOnly);
        if (!picker)
            picker = new TfrmQryCust2(db, hooks, callWindow);
        return picker->pickFor(number);
    });

    if (telephony && telephony->workspace())
        telephony->workspace()->setViewFactory(QStringLiteral("acQryCust"), [db, hooks](QWidget* parent) {
            return new TfrmQryCust(db, hooks, parent);
        });
}
