// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "orders/ui/SalesReportWindow.h"

// The dish ranking "餐饮销售排行表" (object name "frmProductSales"): dishes by quantity sold over
// the days chosen, with the column chart "销售量图". One window serves the menu entries
// "今日销售统计" and "销售排行表", which set its days and title and run it.
class TfrmProductSales : public SalesReportWindow
{
    Q_OBJECT
public:
    // The days default to `today` − 15 to `today`.
    TfrmProductSales(const QSqlDatabase& db, QDate today, QWidget* parent = nullptr);

    // "今日销售统计": today only, under that title, run at once.
    void showToday(QDate today);
    // "销售排行表": the last seven days up to today, titled "餐饮销售排行", run at once.
    void showRanking(QDate today);
};
