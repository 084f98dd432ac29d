// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/Prompter.h"
#include "orders/ui/SalesChart.h"
#include "orders/ui/SalesReportPrinting.h"
#include "orders/ui/SalesTableModel.h"
#include "orders/ui/TfrmCustSales.h"
#include "orders/ui/TfrmProductDays.h"
#include "orders/ui/TfrmProductSales.h"
#include "support/PdfText.h"
#include "support/QtPrinters.h"
#include "support/TempDataFolder.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Fixed "today" used by every window. Default ranges count back from it.
const QDate Today(2026, 1, 20);

class SalesScreens : public ::testing::Test
{
protected:
    // Four orders: two on Today (one at 23:59, one in the morning), one the day before, and one 18
    // days earlier. The last one falls outside the 15-day default range.
    SalesScreens()
    {
        folder.exec("delete from product");
        folder.exec("insert into product(product_id, product_name, cost) values"
                    "(1, '荔枝肉', 50000), (2, '醉排骨', 20000), (3, '鱼丸汤', 30000)");
        order("2026-01-20 23:59:00", 1, 2, 76);
        order("2026-01-20 08:00:00", 2, 5, 60);
        order("2026-01-19 12:00:00", 3, 1, 15);
        order("2026-01-02 12:00:00", 3, 9, 135);
    }
    void order(const QString& at, int product, int quantity, int units, int custId = 7)
    {
        // Inserts the order header, then a detail line tied to the highest order_id, which is the
        // header just inserted. The total is units converted through Money.
        folder.exec("insert into orders(cust_id, sale_time) values(?, ?)", {custId, at});
        folder.exec("insert into Order_detail(order_id, product_id, amount, total) "
                    "select max(order_id), ?, ?, ? from orders",
                    {product, quantity, Money(units).toDb()});
    }
    // Row keys in the order the model holds them. For the ranking that is its sort order; for the
    // trend it is the day order.
    static QStringList keys(const SalesTableModel* model)
    {
        QStringList list;
        for (const SalesRow& row : model->rows())
            list << row.key;
        return list;
    }
    QString printToPdf(const SalesReportWindow& window, const QString& name)
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString file = folder.file(name);
        printer.setOutputFileName(file);
        // The printout must report at least 2, matching the table and chart pages checked later.
        EXPECT_GE(SalesReportPrinting::print(window.printout(), &printer), 2);
        return file;
    }

    TempDataFolder folder;
    ScopedScriptedPrompter prompter;
};

TEST_F(SalesScreens, RankingEntriesSetDaysAndTitleAndRunAtOnce)
{
    TfrmProductSales window(folder.db(), Today);
    EXPECT_EQ(window.windowTitle(), "餐饮销售排行表");
    // Before any run, the first day is 15 days before Today.
    EXPECT_EQ(window.firstDay(), Today.addDays(-15));
    auto* print = window.findChild<QPushButton*>("btPrint");
    EXPECT_FALSE(print->isEnabled()) << "nothing to print before the first run";

    window.showToday(Today);
    EXPECT_EQ(window.windowTitle(), "今日销售统计");
    EXPECT_EQ(window.title(), "今日销售统计");
    // On Today, 醉排骨 has quantity 5 and 荔枝肉 quantity 2. The totals 76 + 60 give the 136.00 in the
    // footer.
    EXPECT_EQ(keys(window.model()), (QStringList{"醉排骨", "荔枝肉"})) << "the 23:59 order counts today";
    EXPECT_EQ(window.footerText(), "数量: 7    总金额: 136.00");
    EXPECT_TRUE(print->isEnabled());
    EXPECT_TRUE(window.grid()->isColumnHidden(window.model()->column(SalesTableModel::Field::Cost)));

    // Seven days back adds the previous day's 鱼丸汤 sale (quantity 1, total 15), giving 151.00. The
    // order 18 days back stays outside the range.
    window.showRanking(Today);
    EXPECT_EQ(window.windowTitle(), "餐饮销售排行");
    EXPECT_EQ(window.firstDay(), Today.addDays(-7));
    EXPECT_EQ(keys(window.model()), (QStringList{"醉排骨", "荔枝肉", "鱼丸汤"}));
    EXPECT_EQ(window.model()->totals().last(), "总金额: 151.00");
}

TEST_F(SalesScreens, EnterInADateBoxRunsTheReport)
{
    TfrmProductSales window(folder.db(), Today);
    // A range of one day, 18 days before Today, holds only the 鱼丸汤 order. Return in the end-date
    // box must run the query without a button click.
    window.setDays(QDate(2026, 1, 2), QDate(2026, 1, 2));
    QTest::keyClick(window.findChild<QDateEdit*>("deEnd"), Qt::Key_Return);
    EXPECT_EQ(keys(window.model()), QStringList{"鱼丸汤"});
}

TEST_F(SalesScreens, TrendForAllDishesOrTheDishTypedOrChosen)
{
    // A name with an apostrophe and double quotes. Choosing it must still find its sales, so the
    // name has to survive being used in the query.
    folder.exec("insert into product(product_id, product_name) values(4, ?)", {"老王's \"鸡\""});
    order("2026-01-10 12:00:00", 4, 2, 40);
    TfrmProductDays window(folder.db(), Today);
    EXPECT_EQ(window.windowTitle(), "餐饮销售趋势图");
    EXPECT_EQ(window.title(), "销售趋势图");
    QComboBox* dish = window.dishBox();
    // One "all dishes" entry plus the four products.
    ASSERT_EQ(dish->count(), 5);
    EXPECT_EQ(dish->itemText(0), "全部菜谱");

    window.btQueryClick();
    // Sales days inside the default 15 days. The order 18 days back is left out.
    EXPECT_EQ(keys(window.model()), (QStringList{"2026-01-10", "2026-01-19", "2026-01-20"}));
    dish->setCurrentText("鱼丸汤");
    QTest::keyClick(dish->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(keys(window.model()), QStringList{"2026-01-19"}) << "only the days the dish sold";
    dish->setCurrentText("老王's \"鸡\"");
    window.btQueryClick();
    EXPECT_EQ(keys(window.model()), QStringList{"2026-01-10"});
    dish->setCurrentText("没有这道菜");
    window.btQueryClick();
    // An unknown dish gives an empty result without any prompt to the user.
    EXPECT_TRUE(window.model()->rows().isEmpty());
    EXPECT_TRUE(prompter.shown.isEmpty());
}

// The printout holds the table with its sums and the chart, each titled with the dates once,
// however often it is printed; the hidden cost stays off the paper.
TEST_F(SalesScreens, PrintingTwiceShowsTheDatesOnceInEachTitle)
{
    TfrmProductSales window(folder.db(), Today);
    window.showRanking(Today);
    printToPdf(window, "first.pdf");
    const QString file = printToPdf(window, "second.pdf");
    // Normalises the extracted PDF text before matching. The range must appear exactly twice, once
    // in the table title and once in the chart title, even though the window was printed twice.
    const QString text = PdfText::withoutSpaces(PdfText::foldRadicals(PdfText::read(file)));
    const QString range = "(2026-01-13至2026-01-20)";
    EXPECT_EQ(text.count(range), 2) << text.toStdString();
    EXPECT_TRUE(text.contains("餐饮销售排行" + range));
    EXPECT_TRUE(text.contains("餐饮销售排行趋势" + range));
    EXPECT_TRUE(text.contains("总金额:151.00"));
    // The hidden cost column must not reach the paper.
    EXPECT_FALSE(text.contains("成本"));

    const QList<PdfText::Page> pages = PdfText::words(file);
    ASSERT_GE(pages.size(), 2);
    const QSizeF paper = SalesReportPrinting::pageSize().size(QPageSize::Point);
    EXPECT_NEAR(pages[0].width, paper.width(), 1.0);
    EXPECT_NEAR(pages[0].height, paper.height(), 1.0);
}

TEST(SalesReportPaper, LetterUnlessTheSystemPrinterSaysOtherwise)
{
    const QPrinterInfo system = QPrinterInfo::defaultPrinter();
    // Falls back to Letter when there is no default printer or its default page size is invalid.
    const QPageSize expected = system.isNull() || !system.defaultPageSize().isValid()
                                   ? QPageSize(QPageSize::Letter)
                                   : system.defaultPageSize();
    EXPECT_TRUE(SalesReportPrinting::pageSize().isEquivalentTo(expected));
    EXPECT_EQ(SalesReportPrinting::titled("快餐销售趋势图", QDate(2026, 1, 1), QDate(2026, 1, 31)),
              "快餐销售趋势图 (2026-01-01至2026-01-31)");
}

TEST(SalesChartColumns, TwoHundredDishesFoldIntoTheTopAndOthers)
{
    QList<SalesRow> rows;
    for (int i = 0; i < 200; ++i)
        rows.append(SalesRow{QStringLiteral("超长名字的招牌菜第%1号").arg(i), 1, 200 - i, {}, Money(1)});
    const QList<SalesRow> columns = SalesChart::columnRows(rows, SalesChart::Overflow::TopWithOthers);
    // Columns are the top TopColumns-1 dishes plus one "其他" column. That column sums the amounts
    // of every remaining dish and counts how many dishes it folded together.
    ASSERT_EQ(columns.size(), SalesChart::TopColumns);
    EXPECT_EQ(columns.last().key, "其他");
    qint64 rest = 0;
    for (int i = SalesChart::TopColumns - 1; i < 200; ++i)
        rest += 200 - i;
    EXPECT_EQ(columns.last().amount, rest);
    EXPECT_EQ(columns.last().times, 200 - SalesChart::TopColumns + 1);
    EXPECT_EQ(SalesChart::columnRows(rows, SalesChart::Overflow::Scroll).size(), 200);

    SalesChart chart({{"销售量", [](const SalesRow& r) { return double(r.amount); }}},
                     SalesChart::Overflow::TopWithOthers);
    chart.setRows(rows, "销售量图");
    auto* axis = qobject_cast<QBarCategoryAxis*>(chart.chart()->axes(Qt::Horizontal).value(0));
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(axis->count(), SalesChart::TopColumns) << "labels cut to the same text stay distinct columns";
    for (const QString& label : axis->categories())
        EXPECT_LE(label.size(), SalesChart::MaxLabelLength + SalesChart::TopColumns);
    EXPECT_EQ(axis->labelsAngle(), -90);
}

TEST(SalesChartColumns, DayChartScrollsOnlyWhenTheDaysDoNotFit)
{
    SalesChart chart({{"销售量", [](const SalesRow& r) { return double(r.amount); }}},
                     SalesChart::Overflow::Scroll);
    // An 800-pixel-wide chart holds 16 and 3 days without scrolling, but not 200. Running 3 after
    // 200 checks that the scroll bar goes away again. processEvents lets the layout settle before
    // the checks.
    chart.resize(800, 400);
    chart.show();
    const auto days = [](int count) {
        QList<SalesRow> rows;
        for (int i = 0; i < count; ++i)
            rows.append(SalesRow{Today.addDays(i).toString("yyyy-MM-dd"), 1, i + 1, {}, Money(1)});
        return rows;
    };
    for (const auto& [count, scrolls] : {std::pair{16, false}, std::pair{200, true}, std::pair{3, false}}) {
        chart.setRows(days(count), "销售趋势图");
        QCoreApplication::processEvents();
        EXPECT_EQ(chart.horizontalScrollBar()->isVisible(), scrolls) << count << " days";
        EXPECT_EQ(chart.horizontalScrollBar()->maximum() > 0, scrolls) << count << " days";
        // Only the outer scroll bar may ever appear. The chart view itself never scrolls.
        EXPECT_FALSE(chart.chartView()->horizontalScrollBar()->isVisible()) << count << " days";
        EXPECT_FALSE(chart.chartView()->verticalScrollBar()->isVisible()) << count << " days";
    }
}

TEST_F(SalesScreens, CustomerPanelShowsTheCustomersDishesWithTwoSeries)
{
    order("2026-01-05 12:00:00", 1, 1, 38);
    // The second order belongs to customer 8, so the panel for customer 7 must leave it out.
    order("2026-01-05 12:00:00", 1, 3, 114, 8);
    std::unique_ptr<QWidget> page(makeCustomerSalesPanel(nullptr, folder.db(), 7));
    auto* panel = qobject_cast<TfrmCustSales*>(page.get());
    ASSERT_NE(panel, nullptr);
    // Customer 7 totals: 鱼丸汤 1+9=10, 醉排骨 5, 荔枝肉 2+1=3, listed by quantity. Five orders give 18
    // items and 76+60+15+135+38=324. The order 18 days back is included, so this panel uses no
    // date range.
    EXPECT_EQ(keys(panel->model()), (QStringList{"鱼丸汤", "醉排骨", "荔枝肉"}));
    EXPECT_EQ(panel->footerText(), "订餐次数: 5    数量: 18    总金额: 324.00");
    auto* bars = qobject_cast<QBarSeries*>(panel->salesChart()->chart()->series().value(0));
    ASSERT_NE(bars, nullptr);
    ASSERT_EQ(bars->count(), 2);
    EXPECT_EQ(bars->barSets()[0]->label(), "购买量");
    EXPECT_EQ(bars->barSets()[1]->label(), "订餐次数");
    EXPECT_EQ(bars->barSets()[1]->at(0), 2.0) << "鱼丸汤 in two orders";
}

} // namespace
