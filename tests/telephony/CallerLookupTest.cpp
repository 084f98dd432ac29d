// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/CallerLookup.h"
#include "common/DateText.h"
#include "orders/OrderWindowPool.h"
#include "support/TempDataFolder.h"
#include "telephony/FakeOrderWindow.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace CallerLookup;

namespace {

// Two customers of the same household: one stored the number with its area code, the other
// without. Customer 3 has a mobile number; phone rows of customer 9 have no customer row.
class CallerLookupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        f.exec(
            "insert into cust_info(cust_id,cust_name,sex,addr,addr2,company,company_addr,nationality,remark) "
            "values(1,'张三',0,'福州路1号','仓山区2号','三和公司','五一路','B3','爱吃辣'),"
            "(2,'李四',1,'鼓楼路8号','','','','',''),(3,'王五',null,'','','','','','')");
        f.addPhone(1, "059187654321", 0);
        f.addPhone(2, "87654321", 0);
        f.addPhone(3, "13912345678", 1);
        f.addPhone(9, "88880000", 0);
        // Product rows hold the catalogue names that the spending summary shows. Order lines whose
        // product_id is not among them are not counted.
        f.exec("insert into product(product_id,product_name) values(1,'宫保鸡丁'),(2,'米饭'),(3,'可乐')");
    }

    // Totals are in raw money units of a ten-thousandth, so 150000 is 15 yuan. The new id is read
    // back as max(order_id), which relies on each insert getting a higher id than every earlier
    // row.
    int addOrder(int custId, const QString& saleTime, qint64 totalRaw, int status = 0)
    {
        f.exec("insert into orders(cust_id,sale_time,total_price,status) values(?,?,?,?)",
               {custId, saleTime, totalRaw, status});
        return f.scalar("select max(order_id) from orders").toInt();
    }

    // The stored line total is price times amount in raw units; for example 125000 x 2 gives
    // 250000, shown as 25.
    void addLine(int orderId, int productId, const QString& name, qint64 priceRaw, int amount,
                 const QString& special = {})
    {
        f.exec("insert into Order_detail(order_id,product_id,product_name,price,amount,total,special_desc) "
               "values(?,?,?,?,?,?,?)",
               {orderId, productId, name, priceRaw, amount, priceRaw * amount, special});
    }

    TempDataFolder f;
};

} // namespace

TEST_F(CallerLookupTest, StoredNumberMustEndWithCallerNumberAndShortestWins)
{
    struct Case
    {
        const char* caller;
        int custId;
    };
    const Case cases[] = {
        {"87654321", 2},     // both stored numbers end with it: the one without area code is shorter
        {"059187654321", 1}, // a stored number without the area code does not match the full number
        {"654321", 2},
        {"321", 2},     // 3 characters are enough
        {"21", NoId},   // 2 characters never identify anybody
        {"1", NoId},    //
        {"", NoId},     //
        {"0000", NoId}, // only a phone row whose customer does not exist
        {"99999999", NoId},
        {"13912345678", 3},
        {"+13912345678", NoId}, // a sign is a character like any other
        {"8_654321", 2},        // '_' keeps its one-character wildcard meaning, bound as a value
        {"5%4321", 2},          // '%' too
        {"1' or '1'='1", NoId}, // quotes are just characters
    };
    for (const Case& c : cases) {
        QString error;
        // Every case must come back without an error, with the caller number echoed as given and
        // with the default location text, since nothing here sets a location.
        const CallerRecord r = LookupCaller(f.db(), c.caller, &error);
        EXPECT_EQ(r.custId, c.custId) << c.caller;
        EXPECT_TRUE(error.isEmpty()) << c.caller << ": " << error.toStdString();
        EXPECT_EQ(r.phoneNumber, c.caller);
        EXPECT_EQ(r.location, "未知");
    }
}

// nationalNumber removes spaces and dashes and then a leading "+86" or "0086"; any other form
// comes back unchanged. "+8659187654321" becomes "59187654321", which still ends customer 1's
// "059187654321", so the suffix rule finds that customer.
TEST_F(CallerLookupTest, InternationalFormFindsTheCustomerOfTheNationalNumber)
{
    struct Case
    {
        const char* caller;
        const char* national;
        int custId;
    };
    const Case cases[] = {
        {"+8613912345678", "13912345678", 3},
        {"008613912345678", "13912345678", 3},
        {" +86 139-1234-5678", "13912345678", 3},
        {"+8659187654321", "59187654321", 1}, // a fixed line, written without its trunk 0
        {"0086", "", NoId},
        {"13912345678", "13912345678", 3},
        {"8613912345678", "8613912345678", NoId}, // without + or 00 it may be a local number
        {"+13912345678", "+13912345678", NoId},   // another country
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caller);
        EXPECT_EQ(nationalNumber(c.caller), c.national);
        const CallerRecord r = LookupCaller(f.db(), c.caller);
        EXPECT_EQ(r.custId, c.custId);
        EXPECT_EQ(r.phoneNumber, c.caller); // shown as it arrived
    }
}

// "0EXT" and "ext" both end "800Ext" when case is ignored. "xext" does not, because the stored
// number ends in "0Ext".
TEST_F(CallerLookupTest, LettersMatchInEitherCaseLikeTheOriginalPattern)
{
    f.exec("insert into cust_info(cust_id,cust_name) values(4,'总机')");
    f.addPhone(4, "800Ext");
    EXPECT_EQ(LookupCaller(f.db(), "0EXT").custId, 4);
    EXPECT_EQ(LookupCaller(f.db(), "ext").custId, 4);
    EXPECT_EQ(LookupCaller(f.db(), "xext").custId, NoId);
}

// :rev is the caller number reversed and :revUpper is the string just above it, which turns the
// suffix match into a range on reversed numbers. "1234" up to "1235" covers every stored number
// ending in "4321". Column 3 of SQLite's query plan rows is the detail text.
TEST_F(CallerLookupTest, DigitNumbersAreFoundThroughTheReversedNumberIndex)
{
    QSqlQuery plan(f.db());
    ASSERT_TRUE(plan.prepare("explain query plan " + indexedLookupSql()));
    plan.bindValue(":rev", "1234");
    plan.bindValue(":revUpper", "1235");
    ASSERT_TRUE(plan.exec());
    QStringList steps;
    while (plan.next())
        steps << plan.value(3).toString();
    ASSERT_FALSE(steps.isEmpty());
    // cust_phone is searched by the reversed-number index, cust_info by its key: no scan of all numbers.
    EXPECT_TRUE(steps.first().contains("ix_cust_phone_tel_rev")) << steps.join(" | ").toStdString();
    for (const QString& s : steps)
        EXPECT_FALSE(s.startsWith("SCAN")) << s.toStdString();
}

TEST_F(CallerLookupTest, FoundCallerFillsTheCustomerRows)
{
    // A found caller carries every customer column. A customer without orders gets the no-orders
    // spending text rather than an empty one.
    const CallerRecord r = LookupCaller(f.db(), "059187654321");
    EXPECT_EQ(r.custId, 1);
    EXPECT_EQ(r.phoneNumber, "059187654321");
    EXPECT_EQ(r.custName, "张三");
    EXPECT_EQ(r.sex.toInt(), 0);
    EXPECT_EQ(r.addr, "福州路1号");
    EXPECT_EQ(r.addr2, "仓山区2号");
    EXPECT_EQ(r.companyAddr, "五一路");
    EXPECT_EQ(r.nationality, "B3");
    EXPECT_EQ(r.remark, "爱吃辣");
    EXPECT_EQ(r.tel, "059187654321");
    EXPECT_EQ(r.spending, "该客户没有订过餐");
    EXPECT_EQ(r.location, "未知");

    // A null sex column stays a null QVariant, not 0.
    EXPECT_TRUE(LookupCaller(f.db(), "13912345678").sex.isNull());

    // An unknown number gives NoId, the default name text and empty customer fields. Unlike a
    // known customer, its spending text is empty too.
    const CallerRecord none = LookupCaller(f.db(), "22223333");
    EXPECT_EQ(none.custId, NoId);
    EXPECT_EQ(none.custName, "未知");
    EXPECT_TRUE(none.addr.isEmpty() && none.addr2.isEmpty() && none.remark.isEmpty() &&
                none.spending.isEmpty());
    EXPECT_TRUE(none.sex.isNull());
    EXPECT_EQ(none.location, "未知");
}

TEST_F(CallerLookupTest, SpendingSummaryNeedsOrderLinesOfKnownDishes)
{
    // Orders without lines.
    addOrder(2, "2026-01-02 12:00:00", 150000);
    addOrder(2, "2026-01-03 12:00:00", 80000);
    // Orders without lines still produce a totals row, but buildSpendingSummary needs exactly
    // three rows, so a single row yields the no-orders text.
    EXPECT_EQ(LookupCaller(f.db(), "87654321").spending, "该客户没有订过餐");
    EXPECT_EQ(spendingRows(f.db(), 2).size(), 1);

    // A line whose dish has left the catalogue does not count either.
    addLine(addOrder(2, "2026-01-04 12:00:00", 10000), 77, "旧菜", 10000, 1);
    EXPECT_EQ(LookupCaller(f.db(), "87654321").spending, "该客户没有订过餐");

    // No order at all: the totals row alone.
    const QList<SpendingRow> rows = spendingRows(f.db(), 3);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].times, 0);
    EXPECT_TRUE(rows[0].price.isZero());
}

TEST_F(CallerLookupTest, SpendingSummaryTexts)
{
    const int first = addOrder(1, "2026-01-02 12:00:00", 275000, 1);
    addLine(first, 1, "宫保鸡丁(大)", 125000, 1); // the catalogue name is shown, not the line's copy
    addLine(first, 2, "米饭", 20000, 3);
    addLine(first, 3, "可乐", 30000, 3);
    const int latest = addOrder(1, "2026-01-04 18:30:00", 300050);
    addLine(latest, 1, "宫保鸡丁", 125000, 2);
    addLine(latest, 3, "可乐", 50050, 1);
    addOrder(1, "2026-01-01 09:00:00", 5000); // counted in the totals though it has no lines

    // Totals are 275000 + 300050 + 5000 = 580050 raw, shown rounded as 58.01. The latest order is
    // found by sale time, and its 300050 is shown as 30.01. The favourite counts lines, not
    // amounts: product 3 has amounts 3 + 1 = 4 against 1 + 2 = 3 for product 1, yet the two tie at
    // two lines each.
    const CallerRecord r = LookupCaller(f.db(), "059187654321");
    // 宫保鸡丁 and 可乐 are on 2 lines each; the lower product number is taken.
    EXPECT_EQ(r.spending.toStdString(), "订餐次数: [3次]  消费总额: [58.01元] \n"
                                        "最喜欢的菜:[宫保鸡丁]订了[2次]\n"
                                        "最近订餐：[2026-01-04 18:30:00] 消费额: [30.01元]");
    EXPECT_EQ(r.favouriteText, "最喜欢的菜:[宫保鸡丁]订了[2次]");

    // The next caller without orders carries no favourite dish of this one.
    EXPECT_TRUE(LookupCaller(f.db(), "87654321").favouriteText.isEmpty());
}

TEST(SpendingSummary, IsBuiltOnlyFromExactlyThreeRows)
{
    // The totals row gives the count and the sum (123456 raw, shown as 12.35). The favourite row
    // gives the dish and its count. The latest row gives the time, with its surrounding spaces
    // trimmed, and the price (-5 raw, shown as 0.00 with no minus sign).
    const SpendingRow totals{1, "", "", 2, Money::fromRaw(123456), ""};
    const SpendingRow favourite{2, "", "饺子", 5, Money(10), ""};
    const SpendingRow latest{3, "", "饺子", 0, Money::fromRaw(-5), " 2026-01-04 18:30:00 "};
    EXPECT_EQ(buildSpendingSummary({totals}).text, "该客户没有订过餐");
    EXPECT_EQ(buildSpendingSummary({totals, favourite}).text, "该客户没有订过餐");
    // Four rows are refused as well as fewer than three, and then the favourite text is left
    // empty.
    EXPECT_EQ(buildSpendingSummary({totals, favourite, latest, latest}).text, "该客户没有订过餐");
    EXPECT_TRUE(buildSpendingSummary({totals, favourite, latest, latest}).favouriteText.isEmpty());
    EXPECT_EQ(buildSpendingSummary({totals, favourite, latest}).text.toStdString(),
              "订餐次数: [2次]  消费总额: [12.35元] \n最喜欢的菜:[饺子]订了[5次]\n"
              "最近订餐：[2026-01-04 18:30:00] 消费额: [0.00元]");
    // A dish name that looks like a placeholder stays as it is.
    const SpendingRow odd{2, "", "50%2份", 1, Money(1), ""};
    EXPECT_EQ(buildSpendingSummary({totals, odd, latest}).favouriteText, "最喜欢的菜:[50%2份]订了[1次]");
}

TEST_F(CallerLookupTest, LastOrderIsTheHighestOrderNumberAndOnlyUnsettledOnesAreModifiable)
{
    // With no orders, and for the NoId customer, lastOrder returns NoId as its order id.
    EXPECT_EQ(lastOrder(f.db(), 1).orderId, NoId);
    EXPECT_EQ(lastOrder(f.db(), NoId).orderId, NoId);

    const int older = addOrder(1, "2026-01-05 12:00:00", 10000, 0);
    const int newer = addOrder(1, "2026-01-01 12:00:00", 20000, 1); // taken later, dated earlier
    addLine(older, 1, "宫保鸡丁", 10000, 1);
    addLine(newer, 2, "米饭", 20000, 1, "加辣");
    addLine(newer, 3, "可乐", 30000, 2);

    // The order with the highest order_id wins even though its sale time is earlier. Status 1
    // makes it not modifiable.
    LastOrder last = lastOrder(f.db(), 1);
    EXPECT_EQ(last.orderId, newer);
    EXPECT_FALSE(last.modifiable);
    ASSERT_EQ(last.lines.size(), 2);
    EXPECT_EQ(last.lines[0].productName, "米饭");
    EXPECT_EQ(last.lines[0].specialDesc, "加辣");
    EXPECT_EQ(last.lines[1].amount, 2);
    // 30000 raw x 2 = 60000 raw, which equals 6 yuan.
    EXPECT_EQ(last.lines[1].total, Money(6));

    const int open = addOrder(1, "2026-01-06 12:00:00", 0, 0);
    last = lastOrder(f.db(), 1);
    EXPECT_EQ(last.orderId, open);
    // Only an order with status 0 is modifiable, and an order without lines gives an empty line
    // list.
    EXPECT_TRUE(last.modifiable);
    EXPECT_TRUE(last.lines.isEmpty());
}

TEST(CallDisplay, StatusTypeRecordingAndDurationTexts)
{
    const QVariant null;
    struct Case
    {
        QVariant callType, status;
        const char* typeText;
        const char* statusText;
    };
    // Both arguments are QVariants that are read after trimming spaces. A null or empty type falls
    // to the outgoing texts, a null status on an incoming call reads as answered, and type 2 has
    // its own pair of texts.
    const Case cases[] = {
        {0, 0, "来电", "未接"},         {0, 1, "来电", "已接"},    {0, 2, "来电", "拒接"},
        {1, 0, "呼出", "呼出"},         {1, 1, "呼出", "呼出"},    {2, 0, "留言", "未收听"},
        {2, 1, "留言", "已收听"},       {null, 0, "呼出", "呼出"}, {0, null, "来电", "已接"},
        {" 0 ", " 0 ", "来电", "未接"}, {"", "", "呼出", "呼出"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(callTypeText(c.callType), c.typeText) << c.callType.toString().toStdString();
        EXPECT_EQ(callStatusText(c.callType, c.status), c.statusText)
            << c.callType.toString().toStdString() << "/" << c.status.toString().toStdString();
    }

    // Only a value that reads as 0 after trimming gives the "not recorded" text; null counts as
    // recorded.
    EXPECT_EQ(recordedText(0), "否");
    EXPECT_EQ(recordedText(" 0"), "否");
    EXPECT_EQ(recordedText(1), "是");
    EXPECT_EQ(recordedText(null), "是");

    // Durations under a minute show seconds only. Minutes are never folded into hours: 3725 s
    // becomes 62 minutes 5 seconds.
    const std::pair<QVariant, const char*> durations[] = {
        {null, "0秒"},  {"", "0秒"},       {0, "0秒"},         {59, "59秒"},
        {60, "1分0秒"}, {3725, "62分5秒"}, {" 61 ", "1分1秒"},
    };
    for (const auto& [seconds, text] : durations)
        EXPECT_EQ(durationText(seconds), text) << seconds.toString().toStdString();

    EXPECT_EQ(callCountText(0), "通话次数:0");
    EXPECT_EQ(callCountText(100), "通话次数:100");
}

TEST_F(CallerLookupTest, CallsPageListsTheCustomersCallsOrTheNumbersNewestFirst)
{
    // Customer 1 called from two numbers; an unknown caller used one of them before.
    f.exec("insert into call_info(call_id,start_time,call_tel,cust_id,cust_name,call_type,status,if_record,"
           "call_dur,line_no,GuiShuDi,remark) values"
           "(1,'2026-01-01 10:00:00','059187654321',1,'张三',0,1,1,75,2,'福建福州','要发票'),"
           "(2,'2026-01-03 10:00:00','13800000000',1,'张三',1,1,0,5,1,'',''),"
           "(3,'2026-01-02 10:00:00','059187654321',-999,'未知',0,0,0,null,1,'',''),"
           "(4,'2026-01-04 10:00:00','059187654321',-999,'未知',0,2,0,0,1,'','')");

    // For a known customer the page lists calls by cust_id from any number, such as call 2 from
    // another phone, and leaves out calls 3 and 4 that the same number made under -999. Rows come
    // newest start_time first.
    QList<CallHistoryRow> rows = callHistory(f.db(), 1, "059187654321");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].callId, 2);
    EXPECT_EQ(rows[0].status, "呼出");
    EXPECT_EQ(rows[1].callId, 1);
    EXPECT_EQ(rows[1].custName, "张三");
    EXPECT_EQ(rows[1].callTel, "059187654321");
    EXPECT_EQ(rows[1].startTime, "2026-01-01 10:00:00");
    EXPECT_EQ(rows[1].status, "已接");
    EXPECT_EQ(rows[1].callType, "来电");
    EXPECT_EQ(rows[1].recorded, "是");
    EXPECT_EQ(rows[1].duration, "1分15秒");
    EXPECT_EQ(rows[1].lineNo.toInt(), 2);
    EXPECT_EQ(rows[1].location, "福建福州");
    EXPECT_EQ(rows[1].remark, "要发票");

    // An unknown caller: every call of the number, whoever it was logged for.
    rows = callHistory(f.db(), NoId, "059187654321");
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].callId, 4);
    EXPECT_EQ(rows[0].status, "拒接");
    EXPECT_EQ(rows[1].callId, 3);
    EXPECT_EQ(rows[1].status, "未接");
    // A null call_dur shows as zero seconds.
    EXPECT_EQ(rows[1].duration, "0秒");
    EXPECT_EQ(rows[2].callId, 1);
}

TEST_F(CallerLookupTest, CallsPageShowsAtMostTheLatestHundred)
{
    // The 130 inserts run in one transaction, one minute apart, so the newest call has the highest
    // id.
    ASSERT_TRUE(f.db().transaction());
    const QDateTime start(QDate(2026, 1, 1), QTime(10, 0));
    for (int i = 1; i <= 130; ++i)
        f.exec("insert into call_info(call_id,start_time,call_tel,cust_id) values(?,?,?,?)",
               {i, DateText::toDbText(start.addSecs(60 * i)), "87654321", 2});
    ASSERT_TRUE(f.db().commit());
    const QList<CallHistoryRow> rows = callHistory(f.db(), 2, {});
    // Only the newest CallHistoryLimit calls remain: ids 130 down to 31 is 100 rows.
    ASSERT_EQ(rows.size(), CallHistoryLimit);
    EXPECT_EQ(rows.first().callId, 130);
    EXPECT_EQ(rows.last().callId, 31);
}

TEST(OrderWindowPool, EightWindowsThenTheNinthIsRefused)
{
    // The pool builds all its windows up front through the factory, and each starts empty, hidden
    // and in new-order mode.
    OrderWindowPool pool([] { return std::make_unique<FakeOrderWindow>(); });
    ASSERT_EQ(pool.size(), OrderWindowPool::Size);
    auto fake = [&](int i) { return static_cast<FakeOrderWindow*>(pool.window(i)); };
    for (int i = 0; i < pool.size(); ++i) {
        EXPECT_EQ(fake(i)->custId, NoId);
        EXPECT_EQ(fake(i)->orderType, OrderWindowPool::Delivery);
        EXPECT_EQ(fake(i)->mode, OrderEntryWindow::Mode::New);
        EXPECT_TRUE(fake(i)->phone.isEmpty());
        EXPECT_FALSE(fake(i)->showing);
    }

    // Each open fills a free window in order. Window 3 gets customer 10 + 3 = 13, and the odd
    // index makes it pick-up.
    for (int i = 0; i < OrderWindowPool::Size; ++i)
        ASSERT_EQ(pool.open(10 + i, i % 2 ? OrderWindowPool::PickUp : OrderWindowPool::Delivery, "87654321",
                            {"fav"}),
                  OrderWindowPool::OpenResult::Opened);
    EXPECT_EQ(fake(3)->custId, 13);
    EXPECT_EQ(fake(3)->orderType, OrderWindowPool::PickUp);
    EXPECT_EQ(fake(3)->phone, "87654321");
    EXPECT_EQ(fake(3)->lastOrder, QStringList{"fav"});

    // With every window showing, open returns Full and leaves every window as it was.
    EXPECT_EQ(pool.open(99, OrderWindowPool::Delivery, "1", {}), OrderWindowPool::OpenResult::Full);
    for (int i = 0; i < pool.size(); ++i)
        EXPECT_NE(fake(i)->custId, 99);

    // A saved order hides its window, which is the one reused next.
    fake(5)->showing = false;
    // Hiding window 5 makes it the only free window, so the next open reuses it.
    EXPECT_EQ(pool.open(99, OrderWindowPool::PickUp, "1", {}), OrderWindowPool::OpenResult::Opened);
    EXPECT_EQ(fake(5)->custId, 99);

    // The warning text depends on the order type.
    EXPECT_EQ(OrderWindowPool::fullWarning(OrderWindowPool::Delivery),
              "订单窗口已满，请保存当前订单后再继续！");
    EXPECT_EQ(OrderWindowPool::fullWarning(OrderWindowPool::PickUp),
              "订单窗口已满，请保存原有订单后再继续！");
}

TEST(OrderWindowPool, WithoutOrderWindowsNothingOpens)
{
    // A null factory builds no windows, and open reports Unavailable rather than Full.
    OrderWindowPool pool(nullptr);
    EXPECT_EQ(pool.size(), 0);
    EXPECT_EQ(pool.open(1, OrderWindowPool::Delivery, "87654321", {}),
              OrderWindowPool::OpenResult::Unavailable);
}

TEST(OrderWindowPool, LastOrderListStartsWithTheFavouriteDish)
{
    // The favourite text comes first, then one line per dish. Raw prices are shown without
    // trailing zeros, up to four decimals: 125000 gives 12.5 and 33333 gives 3.3333.
    EXPECT_EQ(
        OrderWindowPool::lastOrderList("最喜欢的菜:[米饭]订了[3次]", {{"宫保鸡丁", Money::fromRaw(125000), 2},
                                                                      {"米饭", Money(2), 1},
                                                                      {"汤", Money::fromRaw(33333), 10}}),
        (QStringList{"最喜欢的菜:[米饭]订了[3次]", "宫保鸡丁     单价[12.5]      数量[2]",
                     "米饭     单价[2]      数量[1]", "汤     单价[3.3333]      数量[10]"}));
    // With no favourite and no lines, the list still holds one empty string.
    EXPECT_EQ(OrderWindowPool::lastOrderList({}, {}), QStringList{QString()});
}
