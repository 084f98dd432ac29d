// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "orders/OrderViews.h"
#include "orders/ui/OrderViewServices.h"

#include <QWidget>
#include <functional>
#include <optional>

class HistoryComboBox;
class OrderGrids;
class QComboBox;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;

// The order view of the workspace, in one of three modes: today's orders (refreshed after every
// stored order and when the day changes), settlement (every unsettled order; the operator marks
// a selection as paid) and the order query (date range, customer name, order number, export).
class TfrmQryOrders : public QWidget
{
    Q_OBJECT
public:
    enum class Mode
    {
        Query = 0,
        Today = 1,
        Settlement = 2
    };
    // Asks the operator to confirm a settlement (TfrmCheckOut2); true for OK.
    using SettlementConfirm =
        std::function<bool(QWidget* parent, int count, const QString& amount, const QString& orderIds)>;

    TfrmQryOrders(const OrderViewServices& services, Mode mode, QWidget* parent = nullptr);

    Mode mode() const { return m_mode; }
    OrderGrids* grids() const { return m_grids; }

    // "查询(&F)": reads the query panel (query mode) and lists what it selects.
    void runQuery();
    // The workspace's timer: outside settlement nothing happens while the view still shows the
    // current day; otherwise the view moves to today and lists again.
    void refreshToday();
    // Lists again for the current day (today's orders), every unsettled order (settlement) or
    // the query panel's selection (query).
    void reload();

    // Actions of the view, as the buttons and the context menu run them.
    void settleSelected();
    void editCurrent();
    void deleteCurrent();
    void printCurrent();
    void exportRows();

    // The entries of the grid's context menu for this mode and user.
    void fillContextMenu(QMenu* menu);

    void setSettlementConfirm(SettlementConfirm confirm) { m_confirmSettlement = std::move(confirm); }

    // The grid's column layout in the user's layout file.
    bool restoreLayout();
    bool saveLayout() const;

    // The start date the view lists from (the day of its last refresh in today mode).
    QDate startDate() const { return m_startDate; }

private:
    void buildUi();
    QWidget* buildQueryPanel();
    void showContextMenu(const QPoint& pos);
    void showFooter();
    bool load(const OrderSelection& selection);
    OrderSelection querySelection(bool* ok);
    void changed();

    OrderViewServices m_services;
    Mode m_mode;
    SettlementConfirm m_confirmSettlement;
    QDate m_startDate;
    QDate m_endDate;
    // What the query page lists: the panel as it was at the last successful "查询". Reloading
    // after an edit and exporting use it, so a text typed since then changes nothing until the
    // next query.
    std::optional<OrderSelection> m_lastQuery;
    // What the grid lists (before the quick search), and its footer.
    std::optional<OrderSelection> m_shown;
    OrderTotals m_totals;

    OrderGrids* m_grids = nullptr;
    QLabel* m_dateLabel = nullptr;
    QLabel* m_sumLabel = nullptr;
    QLabel* m_countLabel = nullptr;
    QComboBox* m_quickSearch = nullptr;
    HistoryComboBox* m_orderNumber = nullptr;
    HistoryComboBox* m_custName = nullptr;
    QDateEdit* m_start = nullptr;
    QDateEdit* m_end = nullptr;
    QPushButton* m_print = nullptr;
};
