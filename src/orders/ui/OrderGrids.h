// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "orders/OrderViews.h"

#include <QSet>
#include <QWidget>

class OrderLineModel;
class OrderTableModel;
class QAction;
class QTableView;
struct OrderRecordingHooks;

// The two grids every order list shows: the orders (multi-select, never edited) and, under them,
// the lines of the focused order ("订单信息").
class OrderGrids : public QWidget
{
    Q_OBJECT
public:
    explicit OrderGrids(QWidget* parent = nullptr);

    QTableView* ordersGrid() const { return m_orders; }
    QTableView* linesGrid() const { return m_lines; }

    // Shows `data`, keeping the quick search. The orders selected and focused before stay
    // selected and focused where they are still listed; in a list that was empty the first
    // order becomes the focused one.
    void setData(OrderListData data);
    const OrderListData& data() const { return m_data; }
    // Shows only the orders the quick search finds (empty: all of them).
    void setQuickFilter(const QString& text);
    // The orders shown, in grid order.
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

    OrderListData m_data;
    QString m_filter;
    OrderTableModel* m_orderModel = nullptr;
    OrderLineModel* m_lineModel = nullptr;
    QTableView* m_orders = nullptr;
    QTableView* m_lines = nullptr;
};
