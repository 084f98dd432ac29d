// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/OrderViewsWiring.h"

#include "app/DataFolder.h"
#include "app/MainActions.h"
#include "app/ui/OrdersWiring.h"
#include "app/ui/TMainForm.h"
#include "app/ui/TfrmFirst.h"
#include "core/ProgramValues.h"
#include "orders/TicketPrinting.h"
#include "orders/ui/OrderEntryOpeners.h"
#include "orders/ui/TfrmOrderList.h"
#include "orders/ui/TfrmQryOrders.h"

namespace {
// Keys shared by the workspace's addView, showView and setViewFactory calls below.
const QString kTodayView = QStringLiteral("todayOrders");
const QString kSettlementView = QStringLiteral("settlementOrders");
const QString kQueryAction = QStringLiteral("acQryOrders");
} // namespace

OrderViews::OrderViews(AppContext& context, TMainForm& mainForm, TicketPrinting* printing)
    : m_context(context), m_mainForm(mainForm), m_printing(printing)
{
}

OrderViews::~OrderViews() = default;

void OrderViews::orderSaved(int orderId)
{
    // Printing comes first; then both lists are read again.
    if (m_printing)
        m_printing->orderSaved(orderId);
    reloadLists();
}

void OrderViews::reloadLists(const QWidget* alreadyReloaded)
{
    // A QPointer reads null once its list is deleted, so deleted lists are skipped. So is the one
    // that reported the change.
    for (TfrmQryOrders* list : {m_today.data(), m_settlement.data()})
        if (list && list != alreadyReloaded)
            list->reload();
}

OrderViewServices OrderViews::services()
{
    OrderViewServices s;
    s.context = m_context;
    // Order entry reports its saves here, so the lists follow every stored order.
    const OrderEntryServices entry = orderEntryServices(m_context, m_mainForm, this);
    s.editOrder = [entry](QWidget* parent, int orderId, int custId) {
        return OrderEntry::openOrderEditor(parent, entry, orderId, custId);
    };
    s.newOrder = [entry](QWidget* parent, int custId) { return OrderEntry::openNewOrder(parent, entry, custId); };
    if (TicketPrinting* printing = m_printing)
        s.printPreview = [printing](const QString& ids) { printing->printOrders(ids, false); };
    // Captures this, so the views must not outlive this object.
    s.ordersChanged = [this](QWidget* changedIn) { reloadLists(changedIn); };
    if (m_context.values)
        s.layoutFile = DataFolder(m_context.values->ProgramFolder).gridLayoutIni(m_context.values->CurrentUserId,
                                                                                 QStringLiteral("orders"));
    s.recordings = m_recordings;
    return s;
}

std::function<QWidget*(QWidget*, int)> OrderViews::customerOrdersView()
{
    // Each call makes a new list, owned by the given parent.
    return [this](QWidget* parent, int custId) -> QWidget* {
        auto* list = new TfrmOrderList(services(), parent);
        list->showOrdersOfCustomer(custId);
        return list;
    };
}

void OrderViews::placeInWorkspace()
{
    // Without a workspace nothing is placed and the main window's two handlers stay unset.
    TfrmFirst* workspace = m_mainForm.findChild<TfrmFirst*>();
    if (!workspace)
        return;
    const OrderViewServices s = services();
    m_today = new TfrmQryOrders(s, TfrmQryOrders::Mode::Today);
    m_settlement = new TfrmQryOrders(s, TfrmQryOrders::Mode::Settlement);
    m_today->setWindowTitle(QStringLiteral("今日订单"));
    m_settlement->setWindowTitle(QStringLiteral("送餐结算"));
    workspace->addView(kTodayView, m_today);
    workspace->addView(kSettlementView, m_settlement);
    // The query page is built on demand from a copy of these services.
    workspace->setViewFactory(kQueryAction, [s](QWidget* parent) {
        return new TfrmQryOrders(s, TfrmQryOrders::Mode::Query, parent);
    });

    // The lambdas check these guards, so a signal arriving after a list is gone does nothing. The
    // connection context m_today also drops both connections when that list is deleted.
    const QPointer<TfrmQryOrders> today = m_today;
    const QPointer<TfrmQryOrders> settlement = m_settlement;
    QObject::connect(workspace, &TfrmFirst::refreshToday, m_today, [today] {
        if (today)
            today->refreshToday();
    });
    QObject::connect(workspace, &TfrmFirst::aboutToShutDown, m_today, [today] {
        if (today)
            today->saveLayout();
    });
    m_mainForm.setHandler(MainAction::TodayOrders, [workspace] { workspace->showView(kTodayView); });
    // The settlement list is read again before each showing.
    m_mainForm.setHandler(MainAction::Settlement, [workspace, settlement] {
        if (settlement)
            settlement->reload();
        workspace->showView(kSettlementView);
    });
    // Today's orders is the page the workspace opens on.
    workspace->showView(kTodayView);
}
