// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/ui/TfrmProductSales.h"

// Builds the dish ranking on the shared sales report window. When more dishes sold than the chart
// can show, it keeps the top ones and adds an "others" column. The two menu entries reuse the
// window: they reset the days and the title and then run the query at once.
TfrmProductSales::TfrmProductSales(const QSqlDatabase& db, QDate today, QWidget* parent)
    : SalesReportWindow(db,
                        {QStringLiteral("菜谱名称"), QStringLiteral("销售量图"), QStringLiteral("餐饮销售排行"),
                         QStringLiteral("餐饮销售排行"), QStringLiteral("餐饮销售排行趋势"),
                         SalesChart::Overflow::TopWithOthers},
                        parent)
{
    build();
    setQuery([this](QDate first, QDate last, QString* error) {
        return SalesStatistics::ranking(m_db, first, last, error);
    });
    setDays(today.addDays(-15), today);
    setTitle(QStringLiteral("餐饮销售排行表"));
}

void TfrmProductSales::showToday(QDate today)
{
    // Both ends are today, so the ranking covers a single day.
    setDays(today, today);
    setTitle(QStringLiteral("今日销售统计"));
    btQueryClick();
}

void TfrmProductSales::showRanking(QDate today)
{
    setDays(today.addDays(-7), today);
    setTitle(QStringLiteral("餐饮销售排行"));
    btQueryClick();
}
