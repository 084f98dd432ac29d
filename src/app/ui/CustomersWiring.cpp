// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/CustomersWiring.h"

#include "app/MainActions.h"
#include "app/ui/OrdersWiring.h"
#include "app/ui/SalesStatisticsWiring.h"
#include "app/ui/TMainForm.h"
#include "app/ui/TfrmFirst.h"
#include "common/Clock.h"
#include "common/ui/WindowModal.h"
#include "core/AppContext.h"
#include "core/ProgramValues.h"
#include "customers/NumberLocation.h"
#include "customers/ui/CustomerHooks.h"
#include "customers/ui/TfrmCustBlack.h"
#include "customers/ui/TfrmCustInfo.h"
#include "customers/ui/TfrmQryCust.h"
#include "customers/ui/TfrmQryCust2.h"
#include "orders/ui/OrderEntryOpeners.h"
#include "telephony/LineEngine.h"
#include "telephony/ui/CallWindowHooks.h"
#include "telephony/ui/TfrmInCall.h"

#include <QPointer>

namespace {

CustomerHooks customerHooks(AppContext& context, TMainForm& mainForm, OrderTicketSink* tickets)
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
    const OrderEntryServices orders = orderEntryServices(context, mainForm, tickets);
    hooks.openOrder = [orders](QWidget* parent, int custId, int orderType) {
        OrderEntry::openOrder(parent, orders, custId, orderType);
    };
    hooks.statisticsView = customerSalesView(context);
    const AppContext* ctx = &context;
    hooks.viewRelatedRecords = [ctx](QWidget* parent, int custId, const QString& custName) {
        // The window locates no caller (its customer page stays hidden), so no area codes.
        static const AreaCodeCache noAreaCodes;
        TfrmInCall::showCustomerRecords(*ctx, noAreaCodes, custId, custName, parent);
    };
    ProgramValues* values = context.values;
    hooks.currentUserId = [values] { return values ? values->CurrentUserId : 0; };
    if (TfrmFirst* first = mainForm.findChild<TfrmFirst*>()) {
        QPointer<TfrmFirst> workspace(first);
        hooks.showWorkspace = [workspace] {
            if (workspace)
                workspace->bringToFront();
        };
    }
    return hooks;
}

} // namespace

void wireCustomers(AppContext& context, TMainForm& mainForm, OrderTicketSink* tickets,
                   std::function<QWidget*(QWidget* parent, int custId)> ordersView)
{
    CustomerHooks hooks = customerHooks(context, mainForm, tickets);
    hooks.ordersView = std::move(ordersView);
    const QSqlDatabase db = context.db();
    mainForm.setHandler(MainAction::CustInfo, [&mainForm, db, hooks] {
        mainForm.openDocument(QStringLiteral("frmCustInfo"),
                              [db, hooks] { return new TfrmCustInfo(db, hooks); });
    });
    Clock* clock = context.clock;
    mainForm.setHandler(MainAction::CustBlack, [&mainForm, db, clock] {
        TfrmCustBlack dialog(
            db, [clock] { return clock ? clock->now() : QDateTime::currentDateTime(); }, &mainForm);
        execWindowModal(dialog);
    });

    // One picker per call window, made on first use and kept (with its last result) as the
    // window's child.
    CallWindowHooks::setPickCustomer([db, hooks](QWidget* callWindow, const QString& number) {
        auto* picker = callWindow->findChild<TfrmQryCust2*>(QString(), Qt::FindDirectChildrenOnly);
        if (!picker)
            picker = new TfrmQryCust2(db, hooks, callWindow);
        return picker->pickFor(number);
    });

    if (TfrmFirst* workspace = mainForm.findChild<TfrmFirst*>())
        workspace->setViewFactory(QStringLiteral("acQryCust"), [db, hooks](QWidget* parent) {
            return new TfrmQryCust(db, hooks, parent);
        });
}
