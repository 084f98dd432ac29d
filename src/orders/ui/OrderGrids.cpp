// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/ui/OrderGrids.h"

#include "common/ui/ViewParts.h"
#include "orders/OrderListModels.h"
#include "orders/ui/OrderViewServices.h"

#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSet>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

OrderGrids::OrderGrids(QWidget* parent) : QWidget(parent)
{
    m_orderModel = new OrderTableModel(this);
    m_lineModel = new OrderLineModel(this);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    // The orders grid takes extended selection; the ship date column is hidden and the columns can
    // be dragged into another order.
    m_orders = readOnlyGrid(splitter, "grdOrders", m_orderModel, QAbstractItemView::ExtendedSelection);
    m_orders->setColumnHidden(OrderTableModel::ShipDate, true);
    // Room for a whole time and a street address before the user's own layout applies.
    m_orders->setColumnWidth(OrderTableModel::SaleTime, 150);
    m_orders->setColumnWidth(OrderTableModel::ShipAddr, 260);
    m_orders->horizontalHeader()->setSectionsMovable(true);
    // No built-in menu: the grid emits customContextMenuRequested for whoever builds one.
    m_orders->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* linesBox = new QGroupBox(QStringLiteral("订单信息"), splitter);
    auto* linesLayout = new QVBoxLayout(linesBox);
    linesLayout->setContentsMargins(2, 2, 2, 2);
    m_lines = readOnlyGrid(linesBox, "grdLines", m_lineModel);
    linesLayout->addWidget(m_lines);
    splitter->addWidget(m_orders);
    splitter->addWidget(linesBox);
    // Of the spare height, the orders take three quarters and the lines one quarter.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    connect(m_orders, &QTableView::doubleClicked, this, [this] { emit orderActivated(); });
    // The lines follow the focused order both when the focus moves and when the order model is
    // reset, since a reset can leave the focus on another order or on none.
    connect(m_orders->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &OrderGrids::showLinesOfCurrent);
    connect(m_orderModel, &QAbstractItemModel::modelReset, this, &OrderGrids::showLinesOfCurrent);
}

void OrderGrids::setData(OrderListData data)
{
    m_data = std::move(data);
    // Re-applies the current search to the new data, which also restores the selection.
    setQuickFilter(m_filter);
}

void OrderGrids::setQuickFilter(const QString& text)
{
    // The operator's selection is kept by order id: a list reloaded because an order was stored
    // elsewhere must not turn "结算" into settling whatever moved into the selected rows.
    const bool hadRows = m_orderModel->rowCount() > 0;
    // The ids are read while the old rows are still in the model, because setRows replaces them.
    QSet<int> selectedIds;
    for (const OrderListRow& o : selectedOrders())
        selectedIds.insert(o.orderId);
    const OrderListRow* current = currentOrder();
    const int currentId = current ? current->orderId : 0;

    m_filter = text;
    m_orderModel->setRows(quickFilter(m_data.orders, text));
    // A list that had no rows has no selection to keep, so the first row is focused instead; if
    // the new list is empty too, focusRow only clears the lines.
    if (hadRows)
        restoreSelection(selectedIds, currentId);
    else
        focusRow(0);
    emit shownChanged();
}

void OrderGrids::restoreSelection(const QSet<int>& selectedIds, int currentId)
{
    // Selected rows are gathered into runs of adjacent rows, one selection range per run: with
    // shown ids 5, 7, 9, 11, selected {7, 9} and current 9, one range covers rows 1–2 and
    // currentRow becomes 2.
    QItemSelection selection;
    int currentRow = -1;
    const QList<OrderListRow>& shown = m_orderModel->rows();
    const int last = m_orderModel->columnCount() - 1;
    for (int row = 0; row < shown.size(); ++row) {
        if (shown.at(row).orderId == currentId)
            currentRow = row;
        if (!selectedIds.contains(shown.at(row).orderId))
            continue;
        int end = row;
        // The inner loop consumes the rows of a run, so it checks them for the current id as well;
        // the outer loop then continues after `end`.
        while (end + 1 < shown.size() && selectedIds.contains(shown.at(end + 1).orderId)) {
            ++end;
            if (shown.at(end).orderId == currentId)
                currentRow = end;
        }
        selection.select(m_orderModel->index(row, 0), m_orderModel->index(end, last));
        row = end;
    }
    QItemSelectionModel* model = m_orders->selectionModel();
    // NoUpdate moves the focus without touching the selection; if the focused order is no longer
    // listed, the focus goes to row 0 (an invalid index in an empty list), and the next call
    // replaces the whole selection with the restored ranges.
    model->setCurrentIndex(m_orderModel->index(std::max(currentRow, 0), 0), QItemSelectionModel::NoUpdate);
    model->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    showLinesOfCurrent();
}

const QList<OrderListRow>& OrderGrids::shownOrders() const
{
    return m_orderModel->rows();
}

const OrderListRow* OrderGrids::currentOrder() const
{
    return m_orderModel->order(m_orders->currentIndex().row());
}

QList<OrderListRow> OrderGrids::selectedOrders() const
{
    QList<OrderListRow> selected;
    // selectedRows() comes in selection order, so the row numbers are sorted to give grid order;
    // rows the model has no order for are skipped.
    const QModelIndexList rows = m_orders->selectionModel()->selectedRows();
    QList<int> numbers;
    for (const QModelIndex& index : rows)
        numbers << index.row();
    std::sort(numbers.begin(), numbers.end());
    for (int row : numbers)
        if (const OrderListRow* o = m_orderModel->order(row))
            selected << *o;
    return selected;
}

void OrderGrids::focusRow(int row)
{
    // An out-of-range row, such as -1 or any row of an empty list, changes neither focus nor
    // selection and only refreshes the lines.
    if (row < 0 || row >= m_orderModel->rowCount()) {
        showLinesOfCurrent();
        return;
    }
    m_orders->setCurrentIndex(m_orderModel->index(row, 0));
    m_orders->selectRow(row);
    showLinesOfCurrent();
}

void OrderGrids::showLinesOfCurrent()
{
    const OrderListRow* o = currentOrder();
    // With no focused order, or no lines stored for it, the lines grid is emptied.
    m_lineModel->setRows(o ? m_data.lines.value(o->orderId) : QList<OrderLineRow>());
}

QAction* OrderGrids::recordingAction(const OrderRecordingHooks& hooks, QWidget* menuParent)
{
    auto* action = new QAction(QStringLiteral("播放订餐录音"), menuParent);
    action->setObjectName(QStringLiteral("acPlayRecording"));
    const OrderListRow* o = currentOrder();
    // The call id is read once here, so the action plays the call of the order focused when the
    // menu was built, even if the focus moves afterwards.
    const int callId = o ? o->callId : 0;
    // hasRecording is asked only when there is a call id above 0 and both hooks are set.
    action->setEnabled(callId > 0 && hooks.hasRecording && hooks.playRecording && hooks.hasRecording(callId));
    const auto play = hooks.playRecording;
    connect(action, &QAction::triggered, this, [this, play, callId] {
        if (play)
            play(this, callId);
    });
    return action;
}
