// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "telephony/CallStatistics.h"

#include <QSqlDatabase>
#include <QWidget>
#include <functional>

class CallStatisticsModel;
class QChart;
class QChartView;
class QDateEdit;
class QLabel;
class QPrinter;
class QPushButton;
class QTabWidget;
class QTableView;

// The call statistics window ("话务统计"): calls and talking time of a range of days by day, call
// type, status and line, with the daily column chart and three pie charts, and a two-part print
// (the grid, then the daily chart).
class TFrmCallInfo : public QWidget
{
    Q_OBJECT
public:
    // `today` gives the default range: today - 7 to today.
    TFrmCallInfo(const QSqlDatabase& db, const QDate& today, QWidget* parent = nullptr);
    ~TFrmCallInfo() override;

    // "统计(&Q)": runs the four statements and fills the grid, the footers and the charts.
    void btQueryClick();
    // "打印(&P)": the print preview of both parts.
    void btPrintClick();
    // Prints both parts on `printer`; the number of pages.
    int printReport(QPrinter* printer);

    QDateEdit* startDate() const { return m_start; }
    QDateEdit* endDate() const { return m_end; }
    QTableView* grid() const { return m_grid; }
    QStringList footerTexts() const;
    const CallStatistics::Result& result() const { return m_result; }
    QTabWidget* charts() const { return m_tabs; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildUi();
    void fillCharts();
    void fitColumns();

    QSqlDatabase m_db;
    CallStatistics::Result m_result;
    QDateEdit* m_start = nullptr;
    QDateEdit* m_end = nullptr;
    QPushButton* m_print = nullptr;
    QTableView* m_grid = nullptr;
    CallStatisticsModel* m_model = nullptr;
    QLabel* m_footers[3] = {};
    QTabWidget* m_tabs = nullptr;
    QChartView* m_daily = nullptr;
    QChartView* m_byType = nullptr;
    QChartView* m_byStatus = nullptr;
    QChartView* m_byLine = nullptr;
};
