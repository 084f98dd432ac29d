// SPDX-License-Identifier: GPL-3.0-or-later
// Every window's Alt+letter keys are unique: two controls of one window with the same letter make
// Alt+letter only move the focus between them. The whole program is walked: every entry of the
// main window, the pages and dialogs they open, the call window of a ringing call, its order
// window and the customer editor.
#include "RunningProgram.h"
#include "app/MainActions.h"
#include "app/ui/CallLogWiring.h"
#include "app/ui/CatalogueWiring.h"
#include "app/ui/CustomersWiring.h"
#include "app/ui/MaintenanceWiring.h"
#include "app/ui/OrderViewsWiring.h"
#include "app/ui/OrdersWiring.h"
#include "app/ui/SalesStatisticsWiring.h"
#include "app/ui/TFrmLogin.h"
#include "app/ui/TicketWiring.h"
#include "orders/TicketPrinting.h"
#include "telephony/ui/TfrmInCall.h"

#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMap>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTabBar>
#include <gtest/gtest.h>

namespace {

// The texts whose mnemonic a control answers to while `window` is shown.
QStringList mnemonicTexts(const QWidget* w)
{
    if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        return {b->text()};
    if (const auto* l = qobject_cast<const QLabel*>(w); l && l->buddy())
        return {l->text()};
    if (const auto* g = qobject_cast<const QGroupBox*>(w))
        return {g->title()};
    if (const auto* t = qobject_cast<const QTabBar*>(w)) {
        QStringList texts;
        for (int i = 0; i < t->count(); ++i)
            if (t->isTabVisible(i))
                texts << t->tabText(i);
        return texts;
    }
    if (const auto* m = qobject_cast<const QMenuBar*>(w)) {
        QStringList texts;
        for (const QAction* a : m->actions())
            if (a->isVisible())
                texts << a->text();
        return texts;
    }
    return {};
}

// Repeated mnemonics among `texts`, as "Alt+X: text | text".
QStringList repeated(const QStringList& texts)
{
    QMap<QString, QStringList> byKey;
    for (const QString& text : texts)
        if (const QKeySequence key = QKeySequence::mnemonic(text); !key.isEmpty())
            byKey[key.toString()] << text;
    QStringList found;
    for (auto it = byKey.cbegin(); it != byKey.cend(); ++it)
        if (it.value().size() > 1)
            found << it.key() + ": " + it.value().join(" | ");
    return found;
}

// The repeated mnemonics of a top-level window. A multi-document window's controls answer only
// while it has the focus, so each one is checked together with the frame around it.
QStringList repeatedInWindow(QWidget* window)
{
    QStringList frame;
    QHash<QMdiSubWindow*, QStringList> documents;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window || !w->isVisibleTo(window))
            continue;
        QMdiSubWindow* document = nullptr;
        for (QWidget* p = w; p && p != window && !document; p = p->parentWidget())
            document = qobject_cast<QMdiSubWindow*>(p);
        (document ? documents[document] : frame) << mnemonicTexts(w);
    }
    QStringList found = repeated(frame);
    for (auto it = documents.cbegin(); it != documents.cend(); ++it)
        for (const QString& r : repeated(frame + it.value()))
            if (!found.contains(r))
                found << r;
    for (const QMenu* menu : window->findChildren<QMenu*>()) {
        QStringList entries;
        for (const QAction* a : menu->actions())
            if (a->isVisible())
                entries << a->text();
        found << repeated(entries);
    }
    return found;
}

} // namespace

TEST(Accelerators, NoWindowRepeatsAnAltKey)
{
    RunningProgram program;
    std::unique_ptr<TicketWiring> tickets;
    std::unique_ptr<OrderViews> views;
    ASSERT_TRUE(program.start({[&](AppContext& context, TMainForm& main) {
                                   tickets = startTicketPrinting(context, main);
                                   views =
                                       std::make_unique<OrderViews>(context, main, tickets->printing.get());
                                   CallWindowOrders orders = startOrders(context, main, views.get());
                                   orders.hooks.pickCustomer = customerPicker(context, main, views.get(),
                                                                              views->customerOrdersView());
                                   orders.hooks.ordersView = views->customerOrdersView();
                                   orders.hooks.statisticsView = customerSalesView(context);
                                   wireMaintenance(context, main, [&] { return program.telephony.get(); });
                                   return orders;
                               },
                               [&](AppContext& context, TMainForm& main) {
                                   views->setRecordingHooks(orderRecordingHooks(context, *program.telephony));
                                   wireCustomers(context, main, views.get(), views->customerOrdersView());
                                   wireCallLog(context, main, *program.telephony);
                                   wireCatalogue(context, main);
                                   wireSalesStatistics(context, main);
                                   views->placeInWorkspace();
                               }}));
    QStringList problems;
    QSet<QString> checked;
    const auto checkShownWindows = [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible())
                continue;
            checked << w->objectName();
            for (const QString& r : repeatedInWindow(w))
                problems << w->objectName() + " (" + w->windowTitle() + ") " + r;
        }
    };
    // Checks what a dialog shows once it is up, then closes it.
    const auto checkWhenShown = [&] {
        QTimer::singleShot(0, [&] {
            checkShownWindows();
            // done() leaves without the questions a dialog asks before discarding its input.
            for (int open = 0; open < 5 && QApplication::activeModalWidget(); ++open)
                if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                    dialog->done(QDialog::Rejected);
        });
    };

    // Every entry of the main window (but those that leave the program).
    for (int a = 0; a <= int(MainAction::Settlement); ++a) {
        const auto action = MainAction(a);
        if (action == MainAction::Exit || action == MainAction::Manual || action == MainAction::CompanyWeb)
            continue;
        checkWhenShown();
        program.main->trigger(action);
        QApplication::processEvents();
        checkShownWindows();
    }
    // The customer editor, opened from the customer records.
    program.main->trigger(MainAction::CustInfo);
    checkWhenShown();
    // The customer window's own "增加" (other pages have a btAdd of their own).
    program.main->FindForm("frmCustInfo")->widget()->findChild<QAbstractButton*>("btAdd")->click();

    // A ringing call and the order taken in it.
    program.box->startCall(0, "13905912345");
    program.run(400);
    TfrmInCall* call = program.callWindow(0);
    ASSERT_TRUE(call->isVisible());
    call->findChild<QAbstractButton*>("AdvGlowButton1")->click();
    checkShownWindows();
    EXPECT_TRUE(checked.contains("frmInCall0"));
    EXPECT_TRUE(checked.contains("frmNewOrder"));
    EXPECT_TRUE(checked.contains("frmNewCust"));
    EXPECT_TRUE(checked.contains("MainForm"));

    // The login, before everything.
    TFrmLogin login(program.folder.db(), program.values);
    login.show();
    problems << repeatedInWindow(&login);

    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    program.box->stopCall(0);
    program.run(6000);
    program.telephony.reset();
}
