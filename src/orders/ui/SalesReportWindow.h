// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "orders/statistics/SalesStatistics.h"
#include "orders/ui/SalesChart.h"
#include "orders/ui/SalesReportPrinting.h"
#include "orders/ui/SalesTableModel.h"

#include <QDate>
#include <QSqlDatabase>
#include <QWidget>
#include <functional>

class QDateEdit;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;

// What the two report windows share: the date boxes "开始日期：" and "结束日期：", "统计(&Q)" and
// "打印(&P)" (enabled after the first run), the title, a page with the table and its footer sums
// and a page with the column chart of the quantities, and the printout of both. Enter in a date
// box runs the report.
class SalesReportWindow : public QWidget
{
    Q_OBJECT
public:
    struct Texts
    {
        QString keyCaption;   // "菜谱名称", "日期"
        QString chartPage;    // "销售量图", "趋势图"
        QString documentName; // printout
        QString tableTitle;
        QString chartTitle;
        SalesChart::Overflow overflow = SalesChart::Overflow::TopWithOthers; // many dishes or many days
    };

    QDate firstDay() const;
    QDate lastDay() const;
    void setDays(QDate first, QDate last);
    // The caption of the window and the title above the table.
    void setTitle(const QString& title);
    QString title() const;

    // Runs the report for the dates in the boxes; false (after the error message) on a database
    // error.
    bool btQueryClick();
    // The print preview of table and chart.
    void btPrintClick();
    // The printout as the preview shows it, for printing elsewhere (a PDF).
    SalesReportPrinting::Printout printout() const;

    SalesTableModel* model() const { return m_model; }
    QTableView* grid() const { return m_grid; }
    SalesChart* salesChart() const { return m_chart; }
    QString footerText() const;

protected:
    using Query = std::function<std::optional<QList<SalesRow>>(QDate first, QDate last, QString* error)>;
    SalesReportWindow(const QSqlDatabase& db, Texts texts, QWidget* parent);
    // Builds the screen; `extra` adds controls after the date boxes.
    void build(const std::function<void(QHBoxLayout* row)>& extra = {});
    void setQuery(Query query) { m_query = std::move(query); }
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Enter in `box` runs the report.
    void runOnEnter(QWidget* box);

    QSqlDatabase m_db;

private:
    void showRows(const QList<SalesRow>& rows);

    Texts m_texts;
    Query m_query;
    QDateEdit* m_start = nullptr;
    QDateEdit* m_end = nullptr;
    QPushButton* m_print = nullptr;
    QLabel* m_title = nullptr;
    QTabWidget* m_pages = nullptr;
    SalesTableModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    QLabel* m_footer = nullptr;
    SalesChart* m_chart = nullptr;
    // The days of the last run: what the printout covers.
    QDate m_shownFirst;
    QDate m_shownLast;
};
