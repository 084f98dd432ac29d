// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/CustomersWiring.h"

#include "app/MainActions.h"
#include "app/ui/CalendarWiring.h"
#include "app/ui/OrdersWiring.h"
#include "app/ui/SalesStatisticsWiring.h"
#include "app/ui/SmsWiring.h"
#include "app/ui/TMainForm.h"
#include "app/ui/TfrmFirst.h"
#include "common/ui/Prompter.h"
#include "common/ui/WindowModal.h"
#include "core/AppContext.h"
#include "core/UserRights.h"
#include "customers/NumberLocation.h"
#include "customers/ui/CustomerHooks.h"
#include "customers/ui/TfrmCustBlack.h"
#include "customers/ui/TfrmCustInfo.h"
#include "customers/ui/TfrmExportCust.h"
#include "customers/ui/TfrmImportCust.h"
#include "customers/ui/TfrmNewCust.h"
#include "customers/ui/TfrmSyncOut.h"
#include "customers/ui/TfrmQryCust.h"
#include "customers/ui/TfrmQryCust2.h"
#include "customers/ui/TfrmSyncOut.h"
#include "orders/ui/OrderEntryOpeners.h"
#include "telephony/LineEngine.h"
#include "telephony/ui/CallWindowHooks.h"
#include "telephony/ui/TfrmInCall.h"

#include <QPointer>

namespace {

// An exchange wizard, for administrators only (the main window's own refusal for others); true
// when it ran to its end, so customers may have changed.
template <typename Wizard>
bool openExchangeWizard(AppContext& context, QWidget* parent, MainAction rightsOf)
{
    // The refusal depends on the action's rules and on whether the current user id is the
    // administrator's. A non-empty refusal is shown and the wizard never opens.
    const QString refusal = MainActions::refusal(rightsOf, UserRights::isAdministratorId(context.currentUserId()));
    if (!refusal.isEmpty()) {
        Prompter::instance().message(parent, QStringLiteral("提示"), refusal, QMessageBox::Warning);
        return false;
    }
    Wizard wizard(context, parent);
    // True only when the wizard was accepted.
    return execWindowModal(wizard) == QDialog::Accepted;
}

// Each caller gets a fresh set of hooks built from the same parts. The main form is held through a
// QPointer; the context is held by reference or raw pointer and must outlive the hooks.
CustomerHooks customerHooks(AppContext& context, TMainForm& mainForm, OrderTicketSink* tickets,
                            CustomerHooks::CustomerView ordersView)
{
    CustomerHooks hooks;
    QPointer<TMainForm> main(&mainForm);
    hooks.dial = [main](const QString& number) {
        if (main)
            main->DialNumber(number);
    };
    // Follows the same rule as the call log's firstLineRejects, but reaches the engine through the
    // guarded main form. It answers nullopt when the form is gone or has no lines.
    hooks.firstLineRejects = [main]() -> std::optional<bool> {
        LineEngine* engine = main ? main->lineEngine() : nullptr;
        if (!engine || engine->LineCount() == 0)
            return std::nullopt;
        return engine->line(0).RejectEnabled;
    };
    // The order services are built once here and copied into the openNewOrder lambda.
    const OrderEntryServices orders = orderEntryServices(context, mainForm, tickets);
    hooks.openNewOrder = [orders](QWidget* parent, int custId) {
        OrderEntry::openNewOrder(parent, orders, custId);
    };
    hooks.ordersView = std::move(ordersView);
    hooks.statisticsView = customerSalesView(context);
    hooks.smsView = smsCustomerView(context);
    const AppContext* ctx = &context;
    // The records window is given the same orders, statistics and SMS views as the customer
    // screens.
    CallWindowHooks pages;
    pages.ordersView = hooks.ordersView;
    pages.statisticsView = hooks.statisticsView;
    pages.smsView = hooks.smsView;
    hooks.viewRelatedRecords = [ctx, pages](QWidget* parent, int custId, const QString& custName) {
        // The window locates no caller (its customer page stays hidden), so no area codes.
        static const AreaCodeCache noAreaCodes;
        TfrmInCall::showCustomerRecords(*ctx, noAreaCodes, custId, custName, parent, pages);
    };
    hooks.currentUserId = [ctx] { return ctx->currentUserId(); };
    hooks.sendSms = smsSender(mainForm);
    AppContext* exchangeContext = &context;
    hooks.importCustomers = [exchangeContext](QWidget* parent) {
        return openExchangeWizard<TfrmImportCust>(*exchangeContext, parent, MainAction::ImportCust);
    };
    hooks.exportCustomers = [exchangeContext](QWidget* parent) {
        return openExchangeWizard<TfrmExportCust>(*exchangeContext, parent, MainAction::ExportCust);
    };
    hooks.syncContacts = [exchangeContext](QWidget* parent) {
        // Syncing is checked against the ExportCust rules, so it is refused to the same users as
        // exporting.
        return openExchangeWizard<TfrmSyncOut>(*exchangeContext, parent, MainAction::ExportCust);
    };
    // addMemo stays empty when the calendar is not wired. Otherwise the memo uses the customer
    // name both as its caption and as the customer, with an empty message.
    if (const AddMemoHook addMemo = addMemoHook(mainForm))
        hooks.addMemo = [addMemo](int custId, const QString& custName) {
            addMemo(custName, QString(), custId, custName);
        };
    // showWorkspace stays empty when the main form has no workspace.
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
    // The main-window hooks are built once, and every handler and factory below copies them.
    const CustomerHooks hooks = customerHooks(context, mainForm, tickets, std::move(ordersView));
    const QSqlDatabase db = context.db();
    mainForm.setHandler(MainAction::CustInfo, [&mainForm, db, hooks] {
        mainForm.openDocument(QStringLiteral("frmCustInfo"),
                              [db, hooks] { return new TfrmCustInfo(db, hooks); });
    });
    const AppContext* ctx = &context;
    mainForm.setHandler(MainAction::CustBlack, [&mainForm, db, ctx] {
        // The blacklist dialog reads the time through the context's clock.
        TfrmCustBlack dialog(db, [ctx] { return ctx->now(); }, &mainForm);
        execWindowModal(dialog);
    });

    // From the main window the customer window's list is reloaded after an import, if it is open.
    const auto fromMainWindow = [&mainForm](const std::function<bool(QWidget*)>& open) {
        return [&mainForm, open] {
            if (open(&mainForm))
                if (auto* window = mainForm.findChild<TfrmCustInfo*>())
                    window->setFilterText(QString());
        };
    };
    // The wizard's own refusal applies here as well. The filter is only cleared when the wizard
    // reports that it ran to its end.
    mainForm.setHandler(MainAction::ImportCust, fromMainWindow(hooks.importCustomers));
    mainForm.setHandler(MainAction::ExportCust, fromMainWindow(hooks.exportCustomers));

    // The customer query page is made on demand by the workspace's factory.
    if (TfrmFirst* workspace = mainForm.findChild<TfrmFirst*>())
        workspace->setViewFactory(QStringLiteral("acQryCust"), [db, hooks](QWidget* parent) {
            return new TfrmQryCust(db, hooks, parent);
        });
}

std::function<void(QWidget* parent, int custId)> customerEditorOpener(AppContext& context, TMainForm& mainForm,
                                                                     OrderTicketSink* tickets,
                                                                     CustomerHooks::CustomerView ordersView)
{
    // These hooks are separate from the ones wireCustomers makes, since customerHooks builds a new
    // set on each call.
    const CustomerHooks hooks = customerHooks(context, mainForm, tickets, std::move(ordersView));
    const QSqlDatabase db = context.db();
    return [db, hooks](QWidget* parent, int custId) {
        TfrmNewCust editor(db, hooks, parent);
        bool gone = false;
        // When startEdit fails, the editor is never shown. The message here covers only a customer
        // that no longer exists.
        if (!editor.startEdit(custId, &gone)) {
            if (gone) // otherwise the editor has shown why it could not read the customer
                Prompter::instance().message(parent, QStringLiteral("提示"), QStringLiteral("该客户资料已不存在！"),
                                             QMessageBox::Warning);
            return;
        }
        execWindowModal(editor);
    };
}

CallWindowHooks::PickCustomer customerPicker(AppContext& context, TMainForm& mainForm,
                                             OrderTicketSink* tickets, CustomerHooks::CustomerView ordersView)
{
    const CustomerHooks hooks = customerHooks(context, mainForm, tickets, std::move(ordersView));
    const QSqlDatabase db = context.db();
    // One picker per call window, made on first use and kept (with its last result) as the
    // window's child.
    return [db, hooks](QWidget* callWindow, const QString& number) {
        // Only direct children of this call window are searched, so each call window reuses its
        // own picker and never another window's.
        auto* picker = callWindow->findChild<TfrmQryCust2*>(QString(), Qt::FindDirectChildrenOnly);
        if (!picker)
            picker = new TfrmQryCust2(db, hooks, callWindow);
        // The picker's answer for the number is returned to the call window as it is.
        return picker->pickFor(number);
    };
}
