// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/SalesStatisticsWiring.h"
#include "app/ui/TMainForm.h"
#include "common/Clock.h"
#include "common/IniFile.h"
#include "common/ui/Prompter.h"
#include "core/AppContext.h"
#include "core/ProgramValues.h"
#include "orders/ui/TfrmProductDays.h"
#include "orders/ui/TfrmProductSales.h"
#include "support/FakeProcessRunner.h"
#include "support/QtPrinters.h"
#include "support/TempDataFolder.h"

#include <QMdiSubWindow>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Members are built in declaration order: the context needs the folder's database, values, conf,
// clock and runner, and the form is built last from that context.
class SalesEntries : public ::testing::Test
{
protected:
    SalesEntries()
    {
        values.ProgramFolder = folder.path();
        // The wiring runs in the constructor, after every member exists, so each test starts with
        // the three sales entries already connected to the form.
        wireSalesStatistics(context, form);
    }

    TempDataFolder folder;
    ProgramValues values;
    IniFile conf{folder.file("conf.ini")};
    // A fixed virtual clock makes the expected days exact: today's sales is the clock's day, and
    // the ranking starts seven days before it.
    VirtualClock clock{QDateTime(QDate(2026, 3, 10), QTime(23, 30))};
    FakeProcessRunner runner;
    AppContext context{&folder.database(), &values, &conf, &clock, &runner};
    ScopedScriptedPrompter prompter;
    TMainForm form{context};
};

TEST_F(SalesEntries, TodayAndRankingShareOneWindowAndTheTrendHasItsOwn)
{
    for (const char* bar : {"nbTodaySales", "nbSalesRanking", "nbSalesTrend"})
        EXPECT_TRUE(form.findChild<QToolButton*>(bar)->isEnabled()) << bar;

    // Today's sales opens the frmProductSales subwindow with its first and last day both set to
    // the clock's day.
    form.trigger(MainAction::TodaySales);
    QMdiSubWindow* window = form.FindForm("frmProductSales");
    ASSERT_NE(window, nullptr);
    auto* ranking = qobject_cast<TfrmProductSales*>(window->widget());
    ASSERT_NE(ranking, nullptr);
    EXPECT_EQ(ranking->windowTitle(), "今日销售统计");
    EXPECT_EQ(ranking->firstDay(), QDate(2026, 3, 10));
    EXPECT_EQ(ranking->lastDay(), QDate(2026, 3, 10));

    // The ranking goes to the same subwindow and only changes its title and moves its first day
    // seven days back.
    form.trigger(MainAction::SalesRanking);
    EXPECT_EQ(form.FindForm("frmProductSales"), window) << "the open window is reused";
    EXPECT_EQ(ranking->windowTitle(), "餐饮销售排行");
    EXPECT_EQ(ranking->firstDay(), QDate(2026, 3, 3));

    form.trigger(MainAction::SalesTrend);
    QMdiSubWindow* trend = form.FindForm("frmProductDays");
    ASSERT_NE(trend, nullptr);
    EXPECT_NE(qobject_cast<TfrmProductDays*>(trend->widget()), nullptr);
    EXPECT_EQ(trend->widget()->windowTitle(), "餐饮销售趋势图");
    // An empty prompter shows that none of the three entries reported a problem while opening.
    EXPECT_TRUE(prompter.shown.isEmpty());
}

} // namespace
