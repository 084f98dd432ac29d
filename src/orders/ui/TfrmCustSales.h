// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSqlDatabase>
#include <QWidget>

class QLabel;
class QTableView;
class SalesChart;
class SalesTableModel;

// The customer's order statistics, the page "订餐统计" of the call window and of the customer
// editor: every dish the customer has bought (all dates) with "订餐次数" (order lines), "数量"
// and "金额", footer sums, and a column chart of "购买量" and "订餐次数" per dish.
class TfrmCustSales : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmCustSales(const QSqlDatabase& db, QWidget* parent = nullptr);

    // Reads the customer's lines afresh; false (after the error message) on a database error.
    // A customer id of -999 (none) or without orders shows an empty report.
    bool loadForCustomer(int custId);

    SalesTableModel* model() const { return m_model; }
    SalesChart* salesChart() const { return m_chart; }
    QString footerText() const;

private:
    QSqlDatabase m_db;
    SalesTableModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    QLabel* m_footer = nullptr;
    SalesChart* m_chart = nullptr;
};

// The page "订餐统计" for `custId`, loaded, as the customer editor and the call window ask for it.
QWidget* makeCustomerSalesPanel(QWidget* parent, const QSqlDatabase& db, int custId);
