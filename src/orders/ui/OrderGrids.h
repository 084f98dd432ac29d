// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "orders/OrderViews.h"

#include <QSet>
#include <QSqlDatabase>
#include <QWidget>

class OrderLineModel;
class OrderTableModel;
class QAction;
class QTableView;
struct OrderRecordingHooks;

// The two grids every order list shows: the orders (multi-select, never edited), read a page at a
// time as the grid scrolls, and, under them, the lines of the focused order ("订单信息").
class OrderGrids : public QWidget
{
    Q_OBJECT
public:
    explicit OrderGrids(const QSqlDatabase& db, QWidget* parent = nullptr);

    QTableView* ordersGrid() const { return m_orders; }
    QTableView* linesGrid() const { return m_lines; }

    // Lists `orders` (OrderViewStore::list or customerQuery). At least as many rows are read
    // as were listed before, so a list read again keeps the operator's place: the orders selected
    // and focused before stay selected and focused where they are still listed; in a list that
    // was empty the first order becomes the focused one. False with the engine's text; the list
    // is then empty.
    bool showOrders(KeysetQuery orders, QString* error = nullptr);
    // An empty list.
    void clear();
    // The orders read so far, with their lines.
    const OrderListData& data() const;
    // Whether orders beyond those read may follow.
    bool hasMoreOrders() const;
    // The orders read so far, in grid order.
    const QList<OrderListRow>& shownOrders() const;

    // The focused order; null when the list is empty.
    const OrderListRow* currentOrder() const;
    // The selected orders in grid order.
    QList<OrderListRow> selectedOrders() const;
    // Focuses the order shown in grid row `row` and selects only it.
    void focusRow(int row);

    // "播放订餐录音" for a context menu: enabled when the focused order was taken in a call whose
    // recording exists, and it plays that recording.
    QAction* recordingAction(const OrderRecordingHooks& hooks, QWidget* menuParent);

signals:
    // An order was double-clicked.
    void orderActivated();
    // The shown orders changed (a new result or another quick search).
    void shownChanged();

private:
    void showLinesOfCurrent();
    void restoreSelection(const QSet<int>& selectedIds, int currentId);

    OrderTableModel* m_orderModel = nullptr;
    OrderLineModel* m_lineModel = nullptr;
    QTableView* m_orders = nullptr;
    QTableView* m_lines = nullptr;
};
