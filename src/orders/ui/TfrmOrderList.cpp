// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/ui/TfrmOrderList.h"

#include "common/ui/GridLayoutFile.h"
#include "common/ui/Prompter.h"
#include "common/ui/ViewParts.h"
#include "orders/OrderListModels.h"
#include "orders/ui/OrderGrids.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// Builds the grids first, so that activating an order in them opens it like the edit button does
// and a right click on the orders grid shows fillContextMenu's menu; the button row sits above the
// grids, which take all spare height.
TfrmOrderList::TfrmOrderList(const OrderViewServices& services, QWidget* parent)
    : QWidget(parent), m_services(services)
{
    setObjectName(QStringLiteral("frmOrderList"));
    m_grids = new OrderGrids(m_services.context.db(), this);
    QTableView* grid = m_grids->ordersGrid();
    connect(m_grids, &OrderGrids::orderActivated, this, &TfrmOrderList::editCurrent);
    // The click position comes in the viewport's coordinates, so it is mapped from the viewport
    // and not from the grid itself.
    connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint& pos) {
        QMenu menu(this);
        fillContextMenu(&menu);
        menu.exec(grid->viewport()->mapToGlobal(pos));
    });

    QPushButton* add = namedButton(this, "btNew", QStringLiteral("新增订餐(&N)"));
    QPushButton* edit = namedButton(this, "btModify", QStringLiteral("修改订餐(&M)"));
    QPushButton* remove = namedButton(this, "btDelete", QStringLiteral("撤销订餐(&D)"));
    connect(add, &QPushButton::clicked, this, &TfrmOrderList::newOrder);
    connect(edit, &QPushButton::clicked, this, &TfrmOrderList::editCurrent);
    connect(remove, &QPushButton::clicked, this, &TfrmOrderList::deleteCurrent);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {add, edit, remove}) {
        // Without auto-default, none of the buttons becomes the one Enter presses when the panel
        // sits in a dialog.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(buttons);
    layout->addWidget(m_grids, 1);
}

// The saved column layout is restored only when a layout file is configured; the Payment column is
// hidden after that, so a saved layout cannot show it again.
void TfrmOrderList::showOrdersOfCustomer(int custId)
{
    m_custId = custId;
    QHeaderView* header = m_grids->ordersGrid()->horizontalHeader();
    if (!m_services.layoutFile.isEmpty())
        GridLayoutFile::restore(header, m_services.layoutFile, QStringLiteral("orders"));
    m_grids->ordersGrid()->setColumnHidden(OrderTableModel::Payment, true);
    reload();
}

void TfrmOrderList::reload()
{
    QString error;
    // With no customer the list is cleared without a query and is marked not open.
    if (custId() == -999) {
        m_open = false;
        m_grids->clear();
        return;
    }
    // m_open follows whether the query succeeded; on failure it stays false, which makes newOrder
    // refuse and deleteCurrent pass no row.
    m_open = m_grids->showOrders(OrderViewStore::customerQuery(m_custId), &error);
    if (!m_open)
        Prompter::instance().message(this, QStringLiteral("错误"), error, QMessageBox::Critical);
}

void TfrmOrderList::newOrder()
{
    // A list whose orders could not be read is not open: no order is taken on it either.
    if (!m_open || m_custId == -999) {
        Prompter::instance().message(this, QStringLiteral("提示"),
                                     QStringLiteral("请先添加客户资料，然后再订餐!"));
        return;
    }
    // An unset newOrder callback, or one that returns false, ends here with no reload and no
    // announcement.
    if (!m_services.newOrder || !m_services.newOrder(this, m_custId))
        return;
    // The list is reloaded before the change is announced to others.
    reload();
    m_services.announceChange(this);
}

void TfrmOrderList::editCurrent()
{
    // The current order may be null; editIfAllowed alone decides, and only its true result
    // refreshes and announces.
    if (!m_services.editIfAllowed(this, m_grids->currentOrder()))
        return;
    reload();
    m_services.announceChange(this);
}

void TfrmOrderList::deleteCurrent()
{
    // On a list that is not open deleteIfAllowed gets a null row; the last argument is the verb it
    // uses, "撤消".
    const OrderListRow* current = m_open && m_custId != -999 ? m_grids->currentOrder() : nullptr;
    if (!m_services.deleteIfAllowed(this, current, QStringLiteral("撤消")))
        return;
    reload();
    m_services.announceChange(this);
}

void TfrmOrderList::fillContextMenu(QMenu* menu)
{
    // The menu holds a single action, the recording action the grids make from
    // m_services.recordings.
    menu->addAction(m_grids->recordingAction(m_services.recordings, menu));
}
