// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/Database.h"
#include "data/SqlUtil.h"
#include "orders/statistics/SalesStatistics.h"
#include "support/PlainSalesStatements.h"
#include "support/QtPrinters.h"
#include "support/TempDataFolder.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

inline void PrintTo(const SalesRow& row, std::ostream* os)
{
    *os << "{" << row.key.toStdString() << " times=" << row.times << " amount=" << row.amount
        << " cost=" << row.cost.raw() << " total=" << row.total.raw() << "}";
}

namespace {

// A shop with four dishes (two of them sharing a name) and helpers to store orders the way any
// writer would: plain rows, so the summary's triggers see what they will see in the field.
class SalesShop : public ::testing::Test
{
protected:
    SalesShop()
    {
        folder.exec("delete from product");
        // Costs in 1/10000 units: 5, 2, 3, 4.
        folder.exec("insert into product(product_id, product_name, cost) values"
                    "(1, '荔枝肉', 50000), (2, '醉排骨', 20000), (3, '鱼丸汤', 30000), (4, '醉排骨', 40000)");
    }
    // An order at `saleTime` (stored text) with lines of (product, quantity, subtotal in units).
    int order(const QString& saleTime, const QList<std::tuple<int, int, int>>& lines, int custId = 7)
    {
        folder.exec("insert into orders(cust_id, sale_time, status) values(?, ?, 0)", {custId, saleTime});
        const int id = folder.scalar("select max(order_id) from orders").toInt();
        for (const auto& [product, quantity, units] : lines)
            folder.exec("insert into Order_detail(order_id, product_id, amount, total) values(?, ?, ?, ?)",
                        {id, product, quantity, Money(units).toDb()});
        return id;
    }
    QList<SalesRow> ranking(QDate first, QDate last)
    {
        QString error;
        const auto rows = SalesStatistics::ranking(folder.db(), first, last, &error);
        EXPECT_TRUE(rows.has_value()) << error.toStdString();
        return rows.value_or(QList<SalesRow>());
    }
    QList<SalesRow> trend(QDate first, QDate last, const QString& dish = {})
    {
        QString error;
        const auto rows = SalesStatistics::trend(folder.db(), first, last, dish, &error);
        EXPECT_TRUE(rows.has_value()) << error.toStdString();
        return rows.value_or(QList<SalesRow>());
    }
    QList<SalesRow> customer(int custId)
    {
        QString error;
        const auto rows = SalesStatistics::forCustomer(folder.db(), custId, &error);
        EXPECT_TRUE(rows.has_value()) << error.toStdString();
        return rows.value_or(QList<SalesRow>());
    }
    // Every report equals the plain statements on the same rows.
    void expectSameAsPlain(QDate first, QDate last)
    {
        EXPECT_EQ(ranking(first, last), PlainSalesStatements::ranking(folder.db(), first, last));
        EXPECT_EQ(trend(first, last), PlainSalesStatements::trend(folder.db(), first, last, {}));
        for (const QString& dish : {QStringLiteral("醉排骨"), QStringLiteral("荔枝肉")})
            EXPECT_EQ(trend(first, last, dish), PlainSalesStatements::trend(folder.db(), first, last, dish));
        EXPECT_EQ(customer(7), PlainSalesStatements::forCustomer(folder.db(), 7));
    }
    static SalesRow row(const QString& key, qint64 amount, int costUnits, int totalUnits, qint64 times = 0)
    {
        return SalesRow{key, times, amount, Money(costUnits), Money(totalUnits)};
    }

    TempDataFolder folder;
};

const QDate Jan1(2026, 1, 1);

TEST_F(SalesShop, DayBoundariesAreHalfOpenOnTheStoredText)
{
    order("2025-12-31 23:59:59", {{1, 1, 10}});
    order("2026-01-01 00:00:00", {{1, 2, 20}});
    order("2026-01-01 23:59:59", {{1, 4, 40}}); // the 23:59 order belongs to its day
    order("2026-01-02 00:00:00", {{1, 8, 80}});
    order("2026-01-31 23:59:59", {{1, 16, 160}});
    order("2026-02-01 00:00:00", {{1, 32, 320}});

    struct Case
    {
        QDate first, last;
        qint64 amount;
    };
    const Case cases[] = {
        {Jan1, Jan1, 2 + 4},                          // a single day is the whole day
        {Jan1, QDate(2026, 1, 31), 2 + 4 + 8 + 16},   // 1 to 31 January inclusive
        {QDate(2026, 1, 2), Jan1, 0},                 // an end before the start selects nothing
        {QDate(2025, 12, 31), QDate(2025, 12, 31), 1},
    };
    for (const Case& c : cases) {
        const QList<SalesRow> rows = ranking(c.first, c.last);
        EXPECT_EQ(totalsOf(rows).amount, c.amount) << c.first.toString().toStdString();
        expectSameAsPlain(c.first, c.last);
    }
}

TEST_F(SalesShop, RankingMergesEqualNamesDropsDeletedProductsAndUsesThePresentCost)
{
    order("2026-01-05 12:00:00", {{1, 1, 38}, {2, 2, 25}, {4, 3, 36}, {3, 1, 15}});
    folder.exec("delete from product where product_id = 3");
    EXPECT_EQ(ranking(Jan1, QDate(2026, 1, 31)),
              (QList<SalesRow>{row("醉排骨", 5, 2 * 2 + 4 * 3, 61), row("荔枝肉", 1, 5, 38)}));
    folder.exec("update product set cost = 100000 where product_id = 1");
    EXPECT_EQ(ranking(Jan1, QDate(2026, 1, 31)).at(1).cost, Money(10)) << "past reports follow the cost";
    expectSameAsPlain(Jan1, QDate(2026, 1, 31));
}

TEST_F(SalesShop, TrendShowsOnlyTheDaysOfTheChosenDishAndTakesANameLiterally)
{
    folder.exec("insert into product(product_id, product_name, cost) values(9, ?, 0)", {"O'Brien 的\"鸡\" %"});
    order("2026-01-03 09:00:00", {{1, 1, 38}});
    order("2026-01-05 09:00:00", {{2, 2, 25}});
    order("2026-01-05 19:00:00", {{9, 3, 30}, {1, 1, 38}});
    EXPECT_EQ(trend(Jan1, QDate(2026, 1, 31)),
              (QList<SalesRow>{row("2026-01-03", 1, 5, 38), row("2026-01-05", 6, 4 + 5, 93)}));
    EXPECT_EQ(trend(Jan1, QDate(2026, 1, 31), "醉排骨"), (QList<SalesRow>{row("2026-01-05", 2, 4, 25)}));
    EXPECT_EQ(trend(Jan1, QDate(2026, 1, 31), "O'Brien 的\"鸡\" %"), (QList<SalesRow>{row("2026-01-05", 3, 0, 30)}));
    EXPECT_TRUE(trend(Jan1, QDate(2026, 1, 31), "O'Brien%").isEmpty()) << "no pattern matching";
    expectSameAsPlain(Jan1, QDate(2026, 1, 31));
}

TEST_F(SalesShop, CustomerSummaryCountsLinesOverAllDates)
{
    order("2024-03-01 12:00:00", {{2, 1, 12}, {2, 2, 25}}); // one dish in two lines of one order
    order("2026-01-05 12:00:00", {{1, 1, 38}, {3, 1, 15}});
    order("2026-01-05 12:00:00", {{1, 5, 190}}, 8); // another customer
    folder.exec("delete from product where product_id = 3");
    EXPECT_EQ(customer(7), (QList<SalesRow>{row("醉排骨", 3, 0, 37, 2), row("荔枝肉", 1, 0, 38, 1)}));
    EXPECT_TRUE(customer(-999).isEmpty());
}

// The summary stays equal to the lines whatever a writer does, in whichever order.
TEST_F(SalesShop, SummaryFollowsEveryChangeOfOrdersAndLines)
{
    const int a = order("2026-01-05 12:00:00", {{1, 1, 38}, {2, 2, 25}});
    const int b = order("2026-01-06 12:00:00", {{1, 3, 114}});
    const int c = order("2026-01-07 12:00:00", {{3, 1, 15}, {2, 1, 12}});
    const QDate last(2026, 1, 31);

    // Lines before their order (the order arrives with its key afterwards).
    folder.exec("insert into Order_detail(order_id, product_id, amount, total) values(900, 1, 2, 760000)");
    expectSameAsPlain(Jan1, last);
    folder.exec("insert into orders(order_id, cust_id, sale_time) values(900, 7, '2026-01-08 08:00:00')");
    expectSameAsPlain(Jan1, last);

    folder.exec("update orders set sale_time = '2026-02-02 10:00:00' where order_id = ?", {a}); // moved day
    expectSameAsPlain(Jan1, last);
    expectSameAsPlain(QDate(2026, 2, 1), QDate(2026, 2, 28));
    folder.exec("update Order_detail set amount = 7, total = 70000, product_id = 2 where order_id = ?", {b});
    expectSameAsPlain(Jan1, last);
    folder.exec("delete from Order_detail where order_id = ?", {c}); // lines first, then the order
    folder.exec("delete from orders where order_id = ?", {c});
    expectSameAsPlain(Jan1, last);
    folder.exec("delete from orders where order_id = ?", {b}); // the order first, then its lines
    expectSameAsPlain(Jan1, last);
    folder.exec("delete from Order_detail where order_id = ?", {b});
    expectSameAsPlain(Jan1, last);
    EXPECT_EQ(folder.scalar("select count(*) from sales_day_product where lines <> 0 and sale_day = '2026-01-06'")
                  .toInt(),
              0);
}

// Other tools replace rows with INSERT OR REPLACE, whose implicit delete fires no delete trigger
// unless recursive_triggers is on; INSERT OR IGNORE runs the BEFORE triggers of a row it drops.
TEST_F(SalesShop, SummaryStaysExactWhenRowsAreReplacedOrIgnored)
{
    for (const bool recursive : {false, true}) {
        SCOPED_TRACE(recursive ? "recursive triggers" : "plain");
        folder.exec(QStringLiteral("PRAGMA recursive_triggers=%1").arg(recursive ? 1 : 0));
        folder.exec("delete from Order_detail");
        folder.exec("delete from orders");
        const int a = order("2026-01-05 12:00:00", {{1, 2, 76}, {2, 1, 12}});
        const int line =
            folder.scalar("select min(Order_Detail_ID) from Order_detail where order_id=?", {a}).toInt();
        const QDate last(2026, 1, 31);

        // A 2-unit line replaced by a 3-unit one counts 3, not 5.
        folder.exec(
            "insert or replace into Order_detail(Order_Detail_ID, order_id, product_id, amount, total) "
            "values(?, ?, 1, 3, ?)",
            {line, a, Money(114).toDb()});
        EXPECT_EQ(
            folder.scalar("select amount from sales_day_product where sale_day='2026-01-05' and product_id=1")
                .toInt(),
            3);
        expectSameAsPlain(Jan1, last);
        // Replaced by another dish of another order's day.
        const int b = order("2026-01-06 12:00:00", {{3, 1, 15}});
        folder.exec("replace into Order_detail(Order_Detail_ID, order_id, product_id, amount, total) "
                    "values(?, ?, 3, 4, ?)",
                    {line, b, Money(60).toDb()});
        expectSameAsPlain(Jan1, last);
        // Ignored: the row stays as it was and so does the summary.
        folder.exec(
            "insert or ignore into Order_detail(Order_Detail_ID, order_id, product_id, amount, total) "
            "values(?, ?, 1, 9, 0)",
            {line, a});
        expectSameAsPlain(Jan1, last);
        // The order itself replaced, moving its lines to another day, then an ignored replacement.
        folder.exec(
            "insert or replace into orders(order_id, cust_id, sale_time) values(?, 7, '2026-01-09 08:00:00')",
            {a});
        expectSameAsPlain(Jan1, last);
        folder.exec(
            "insert or ignore into orders(order_id, cust_id, sale_time) values(?, 7, '2026-01-10 08:00:00')",
            {b});
        expectSameAsPlain(Jan1, last);
    }
}

// Times not in the stored form (written by hand or by another tool) are counted exactly as the
// plain comparison on the text counts them.
TEST_F(SalesShop, OddTimesCountAsTheTextComparisonSays)
{
    order("2026-01-05 9:00:00", {{1, 1, 38}});
    order("2026-01-05", {{1, 2, 76}});
    order("2026-01-05T10:00:00", {{2, 1, 12}});
    folder.exec("insert into orders(cust_id, sale_time) values(7, NULL)");
    folder.exec("insert into Order_detail(order_id, product_id, amount, total) "
                "select max(order_id), 1, 4, 0 from orders");
    order("2026-01-05 10:00:00", {{1, 4, 152}});
    for (QDate day : {QDate(2026, 1, 4), QDate(2026, 1, 5)})
        expectSameAsPlain(day, day);
    expectSameAsPlain(Jan1, QDate(2026, 1, 31));
}

// Many random orders with random edits: every report equals the plain statements.
TEST_F(SalesShop, RandomShopMatchesThePlainStatements)
{
    QRandomGenerator random(14);
    Sql::inTransaction(
        folder.db(),
        [&](QString*) {
            for (int i = 0; i < 400; ++i) {
                const QDateTime at(Jan1.addDays(random.bounded(60)),
                                   QTime(random.bounded(24), random.bounded(60), random.bounded(60)));
                QList<std::tuple<int, int, int>> lines;
                for (int l = random.bounded(1, 5); l > 0; --l)
                    lines.append({random.bounded(1, 6), random.bounded(1, 4), random.bounded(5, 90)});
                order(at.toString("yyyy-MM-dd HH:mm:ss"), lines, random.bounded(5, 10));
            }
            return true;
        },
        nullptr);
    folder.exec("delete from orders where order_id % 7 = 0");
    folder.exec("delete from Order_detail where Order_Detail_ID % 11 = 0");
    folder.exec("update orders set sale_time = '2026-01-15 12:00:00' where order_id % 13 = 0");
    folder.exec("delete from product where product_id = 5");
    const QDate ranges[][2] = {{Jan1, Jan1.addDays(59)}, {QDate(2026, 1, 10), QDate(2026, 1, 20)},
                               {QDate(2026, 2, 3), QDate(2026, 2, 3)}};
    for (const auto& range : ranges)
        expectSameAsPlain(range[0], range[1]);
    for (int cust = 5; cust < 10; ++cust)
        EXPECT_EQ(customer(cust), PlainSalesStatements::forCustomer(folder.db(), cust));
}

TEST(SalesSummaryUpgrade, AFileOfTheEarlierVersionGetsItsPastSalesSummed)
{
    TempDataFolder folder;
    folder.exec("insert into product(product_id, product_name, cost) values(501, '荔枝肉', 50000)");
    folder.exec("insert into orders(order_id, cust_id, sale_time) values(1, 7, '2026-01-05 12:00:00')");
    // Lines the summary does not know of, as after writes by a program without it; the file is
    // taken back to the earlier version with the summary's objects still in it.
    folder.exec("drop trigger tr_sales_line_insert");
    folder.exec("insert into Order_detail(order_id, product_id, amount, total) values(1, 501, 3, 1140000)");
    folder.exec("delete from sales_day_product");
    folder.exec("PRAGMA user_version=6");
    folder.reopen();
    EXPECT_EQ(folder.scalar("PRAGMA user_version").toInt(), Database::SchemaVersion);
    const auto rows = SalesStatistics::ranking(folder.db(), QDate(2026, 1, 5), QDate(2026, 1, 5));
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), 1);
    EXPECT_EQ(rows->at(0).amount, 3);
    EXPECT_EQ(rows->at(0).total, Money(114));
}

} // namespace
