// SPDX-License-Identifier: GPL-3.0-or-later
// The order lists after the call: which orders each selection reads (day bounds, literal name
// fragments, the plain statements' results), settlement, deletion with the lines, the export read
// back, and the views' rules for the administrator, settled orders and the day change.
#include "orders/OrderViews.h"
#include "common/Clock.h"
#include "common/ui/FileChooser.h"
#include "common/ui/Prompter.h"
#include "core/ProgramValues.h"
#include "data/SqliteHandle.h"
#include "orders/OrderExport.h"
#include "orders/OrderListModels.h"
#include "orders/Ticket.h"
#include "orders/ui/OrderGrids.h"
#include "orders/ui/TfrmOrderList.h"
#include "orders/ui/TfrmQryOrders.h"
#include "support/TempDataFolder.h"
#include "support/TestWorkbooks.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTableView>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Test helper that writes an order row and its detail lines into the temporary folder's database.
// It keeps a reference to the folder, so the fixtures declare `folder` before `rows`; members are
// built in declaration order, so the folder exists first.
class OrderRows
{
public:
    explicit OrderRows(TempDataFolder& folder) : m_folder(folder) {}

    // An order with `lines` lines of 1/10000 units each; returns its id.
    int add(const QString& custName, const QString& saleTime, qint64 totalRaw, int status = 0, int custId = 1,
            int lines = 2, int callId = 0)
    {
        // Each order gets type 0, the cash payment id, the address `custName + "路1号"` and the same
        // phone number. The quick-search test relies on both: "李四路" matches one order's address,
        // and "139000" matches every order's phone.
        m_folder.exec("insert into orders(cust_id,cust_name,sale_time,order_type,status,payment,total_price,"
                      "ship_addr,ship_tel,call_id) values(?,?,?,0,?,?,?,?,?,?)",
                      {custId, custName, saleTime, status, cashPayment(), totalRaw, custName + "路1号",
                       "13900000000", callId});
        // Reads the new order's id back as the largest order_id in the table, then uses it as the
        // parent id of the detail rows.
        const int id = m_folder.scalar("select max(order_id) from orders").toInt();
        // Every line is product l+1 named 菜1, 菜2, … with price and total 125000 raw and amount 1.
        // That is 12.5 per line in the export. The lines are not summed into the order: its
        // total_price is whatever `totalRaw` was passed.
        for (int l = 0; l < lines; ++l)
            m_folder.exec(
                "insert into Order_detail(order_id,product_id,product_name,price,amount,total,special_desc) "
                "values(?,?,?,?,1,?,'')",
                {id, l + 1, QStringLiteral("菜%1").arg(l + 1), 125000, 125000});
        return id;
    }

private:
    // Looks up the sys_params id of the type-1 parameter whose value is 现金. The export test then
    // expects the payment column to read 现金, showing the export writes the payment by name rather
    // than by id.
    QVariant cashPayment() const
    {
        return m_folder.scalar(
            "select param_id from sys_params where param_type_id=1 and param_value='现金'");
    }

    TempDataFolder& m_folder;
};

// Keeps the order of `data.orders`, so every EXPECT_EQ on these lists checks the newest-first
// ordering as well as membership.
QList<int> idsOf(const OrderListData& data)
{
    QList<int> ids;
    for (const OrderListRow& o : data.orders)
        ids << o.orderId;
    return ids;
}

// Builds a Query-mode selection covering whole days from `first` to `last`. An empty name puts no
// filter on customer names, as the "" case in the fragment test shows.
OrderSelection query(QDate first, QDate last, const QString& name = {})
{
    OrderSelection s;
    s.mode = OrderSelection::Mode::Query;
    s.first = first;
    s.last = last;
    s.custName = name;
    return s;
}

// Each test gets a fresh TempDataFolder, and an OrderViewStore built on that folder's connection.
// Tests can therefore mix direct SQL through `folder` with calls through `store`.
class OrderStoreTest : public ::testing::Test
{
protected:
    // Fails the test with the store's error text but still returns whatever data was filled, so
    // the caller's expectations report their own mismatch too.
    OrderListData load(const OrderSelection& s)
    {
        OrderListData data;
        QString error;
        EXPECT_TRUE(store.load(s, &data, &error)) << error.toStdString();
        return data;
    }

    TempDataFolder folder;
    OrderRows rows{folder};
    OrderViewStore store{folder.db()};
};

TEST_F(OrderStoreTest, DaysAreHalfOpenRangesOnTheStoredText)
{
    // The four orders sit on both sides of two day boundaries: the last second of 31 December,
    // midnight of 1 January, late on 31 January and midnight of 1 February.
    const int lastOfDecember = rows.add("甲", "2025-12-31 23:59:59", 10000);
    const int firstOfJanuary = rows.add("乙", "2026-01-01 00:00:00", 10000);
    const int lateOn31st = rows.add("丙", "2026-01-31 23:59:00", 10000);
    const int firstOfFebruary = rows.add("丁", "2026-02-01 00:00:00", 10000);

    // For 31 January the bounds are sale_time >= '2026-01-31 00:00:00' and < '2026-02-01
    // 00:00:00'. The order at exactly the upper bound belongs only to 1 February, which the next
    // line confirms.
    EXPECT_EQ(idsOf(load(OrderSelection::today(QDate(2026, 1, 31)))), QList<int>{lateOn31st});
    EXPECT_EQ(idsOf(load(OrderSelection::today(QDate(2026, 2, 1)))), QList<int>{firstOfFebruary});
    // 1 to 31 January, both days whole, newest first.
    EXPECT_EQ(idsOf(load(query(QDate(2026, 1, 1), QDate(2026, 1, 31)))),
              (QList<int>{lateOn31st, firstOfJanuary}));
    // A one-day query on 31 December still catches 23:59:59, because the exclusive upper bound is
    // the next day's midnight, not 23:59:59 itself.
    EXPECT_EQ(idsOf(load(query(QDate(2025, 12, 31), QDate(2025, 12, 31)))), QList<int>{lastOfDecember});
    // Lines come with their orders only.
    const OrderListData day = load(OrderSelection::today(QDate(2026, 1, 31)));
    // `lines` is keyed by order id, so its key list names exactly the orders whose lines were
    // read.
    EXPECT_EQ(day.lines.keys(), QList<int>{lateOn31st});
    EXPECT_EQ(day.lines.value(lateOn31st).size(), 2);
}

TEST_F(OrderStoreTest, NameFragmentsAreSearchedLiterally)
{
    // The names hold a quote, a %, an _ and near-misses of each. If the fragment went into SQL
    // unescaped, "%" would also find 满1000送 and "_" would also find axb.
    const int quoted = rows.add("O'Brien", "2026-01-10 12:00:00", 10000);
    const int percent = rows.add("满100%送", "2026-01-10 12:00:00", 10000);
    const int digits = rows.add("满1000送", "2026-01-10 12:00:00", 10000);
    const int underscore = rows.add("a_b", "2026-01-10 12:00:00", 10000);
    const int plain = rows.add("axb", "2026-01-10 12:00:00", 10000);
    const struct
    {
        QString fragment;
        QList<int> found;
    } cases[] = {
        {"'", {quoted}},     {"o'b", {quoted}},
        {"%", {percent}},    {"0%", {percent}},
        {"_", {underscore}}, {"a_", {underscore}},
        {"1000", {digits}},  {"", {plain, underscore, digits, percent, quoted}},
    };
    // Streams the fragment into each failure message, so a failing case can be told apart in the
    // loop.
    for (const auto& c : cases)
        EXPECT_EQ(idsOf(load(query(QDate(2026, 1, 1), QDate(2026, 1, 31), c.fragment))), c.found)
            << c.fragment.toStdString();
}

// Each case gives the parser's return value and the id it must leave behind. An error message is
// expected exactly when parsing fails.
TEST_F(OrderStoreTest, OrderNumbersAreWholeNumbers)
{
    const struct
    {
        QString text;
        bool ok;
        std::optional<int> id;
    } cases[] = {{"", true, std::nullopt},
                 {" 12 ", true, 12},
                 {"12a", false, std::nullopt},
                 {"1.5", false, std::nullopt}};
    for (const auto& c : cases) {
        // Starts from 99 so every case proves the parser writes `id`. On empty or invalid text it
        // resets it to nullopt rather than leaving the old value.
        std::optional<int> id = 99;
        QString error;
        EXPECT_EQ(parseOrderNumber(c.text, &id, &error), c.ok) << c.text.toStdString();
        EXPECT_EQ(id, c.id) << c.text.toStdString();
        EXPECT_EQ(error.isEmpty(), c.ok);
    }
    // Two orders share name, time and total. Only the `orderId` field can tell them apart inside
    // the same date range.
    const int wanted = rows.add("甲", "2026-01-10 12:00:00", 10000);
    rows.add("甲", "2026-01-10 12:00:00", 10000);
    OrderSelection s = query(QDate(2026, 1, 1), QDate(2026, 1, 31));
    s.orderId = wanted;
    EXPECT_EQ(idsOf(load(s)), QList<int>{wanted});
}

TEST_F(OrderStoreTest, SettlementListsUnsettledOrdersAndSettlesInOneStatement)
{
    const int a = rows.add("甲", "2026-01-10 12:00:00", 100000);
    const int b = rows.add("乙", "2026-01-10 12:00:00", 205000);
    // A zero total is still an open order: it is listed and settled like the others.
    const int c = rows.add("丙", "2026-01-10 12:00:00", 0);
    // Status 1 marks a settled order. The settlement list only reads status 0, so this one must
    // not appear, nor its lines.
    const int settled = rows.add("丁", "2026-01-10 12:00:00", 10000, 1);
    const int untouched = rows.add("戊", "2026-01-10 12:00:00", 10000);

    const OrderListData open = load(OrderSelection::settlement());
    // The ids grow a, b, c, settled, untouched; newest first without the settled one gives
    // untouched, c, b, a.
    EXPECT_EQ(idsOf(open), (QList<int>{untouched, c, b, a}));
    EXPECT_FALSE(open.lines.contains(settled));

    QString error;
    ASSERT_TRUE(store.settle({a, b, c}, &error)) << error.toStdString();
    // Four, not three: the three just settled plus the one that was already status 1.
    EXPECT_EQ(folder.scalar("select count(*) from orders where status=1").toInt(), 4);
    EXPECT_EQ(idsOf(load(OrderSelection::settlement())), QList<int>{untouched});
}

// An operator may select every unsettled order of years. A standard SQLite build takes at most
// 32,766 values in one statement; the selection goes in chunks, still all or nothing.
TEST_F(OrderStoreTest, SelectionsBeyondTheStatementLimitSettleAndPrintInChunks)
{
    // Sets this connection's host-parameter limit to 32766 whatever the build's default is. A list
    // of 40000 ids then has to be split into several statements.
    sqlite3_limit(sqliteHandle(folder.db()), SQLITE_LIMIT_VARIABLE_NUMBER, 32766);
    // A recursive CTE inserts orders 1 to 40000 with explicit ids in one statement. None of them
    // has detail lines.
    folder.exec("with recursive n(i) as (select 1 union all select i+1 from n where i<40000) "
                "insert into orders(order_id, cust_name, sale_time, status, total_price) "
                "select i, 'c' || i, '2026-01-10 12:00:00', 0, 10000 from n");
    // The ids are passed newest first, matching how the grids hand over selections.
    QList<int> ids;
    for (int id = 40000; id >= 1; --id)
        ids << id;

    QList<Ticket> tickets;
    QString error;
    ASSERT_TRUE(TicketQuery::load(folder.db(), ids, &tickets, &error)) << error.toStdString();
    ASSERT_EQ(tickets.size(), 40000);
    // Tickets come back in ascending order id, whatever order the ids were passed in.
    EXPECT_EQ(tickets.first().orderId, 1);
    EXPECT_EQ(tickets.last().orderId, 40000);

    // A failure in the last chunk leaves every order as it was.
    folder.exec("create trigger no_settle before update of status on orders when old.order_id = 39999 "
                "begin select raise(abort, 'locked'); end");
    // The settle fails because of the trigger. A status=1 count of 0 shows that updates made by
    // the other chunks were rolled back with the failing one.
    EXPECT_FALSE(store.settle(ids, &error));
    EXPECT_EQ(folder.scalar("select count(*) from orders where status=1").toInt(), 0);
    folder.exec("drop trigger no_settle");
    // With the trigger gone, the same 40000-id call succeeds, so the earlier failure came only
    // from the trigger.
    ASSERT_TRUE(store.settle(ids, &error)) << error.toStdString();
    EXPECT_EQ(folder.scalar("select count(*) from orders where status=1").toInt(), 40000);
}

TEST_F(OrderStoreTest, DeletingAnOrderTakesItsLinesInOneTransaction)
{
    // Both orders have three lines. `kept` must lose none of them when `gone` is deleted.
    const int kept = rows.add("甲", "2026-01-10 12:00:00", 10000, 0, 1, 3);
    const int gone = rows.add("乙", "2026-01-10 12:00:00", 10000, 1, 1, 3); // settled orders can be deleted
    QString error;
    ASSERT_TRUE(store.deleteOrder(gone, &error)) << error.toStdString();
    EXPECT_EQ(folder.scalar("select count(*) from orders where order_id=?", {gone}).toInt(), 0);
    EXPECT_EQ(folder.scalar("select count(*) from Order_detail where order_id=?", {gone}).toInt(), 0);
    EXPECT_EQ(folder.scalar("select count(*) from Order_detail where order_id=?", {kept}).toInt(), 3);

    // When the order row cannot go, its lines stay too.
    folder.exec(
        "create trigger keep_orders before delete on orders begin select raise(abort, 'locked'); end");
    EXPECT_FALSE(store.deleteOrder(kept, &error));
    EXPECT_EQ(folder.scalar("select count(*) from Order_detail where order_id=?", {kept}).toInt(), 3);
}

// The selections give exactly what the plain statements give, on a few hundred random orders.
TEST_F(OrderStoreTest, ResultsEqualThePlainStatements)
{
    // A fixed seed makes the 400 orders identical on every run, so any failure can be reproduced.
    QRandomGenerator random(7);
    const QStringList names = {"张三", "李四", "王五", "张小三", "O'Neil", "赵_六"};
    for (int i = 0; i < 400; ++i) {
        // Sale times are spread over 60 days from 1 January, so the 10 January to 8 February range
        // catches only part of them.
        const QDateTime t = QDateTime(QDate(2026, 1, 1), QTime(0, 0)).addSecs(random.bounded(60 * 86400));
        // The other random arguments give totals under 50.00, status 0 or 1, customer ids 1 to 20
        // and 1 to 4 lines per order.
        rows.add(names.at(random.bounded(names.size())), t.toString("yyyy-MM-dd HH:mm:ss"),
                 random.bounded(500000), random.bounded(2), 1 + random.bounded(20), 1 + random.bounded(4));
    }
    // The reference query runs plain SQL with positional bindings and returns the first column as
    // ints, in the statement's own order.
    const auto plain = [this](const QString& sql, const QVariantList& values) {
        QList<int> ids;
        QSqlQuery q(folder.db());
        q.prepare(sql);
        for (const QVariant& v : values)
            q.addBindValue(v);
        EXPECT_TRUE(q.exec());
        while (q.next())
            ids << q.value(0).toInt();
        return ids;
    };
    // Flattens the per-order line lists and sorts the detail ids, so they can be compared with the
    // `order by 1` of the reference statement.
    const auto lineIds = [](const OrderListData& data) {
        QList<int> ids;
        for (const auto& lines : data.lines)
            for (const OrderLineRow& l : lines)
                ids << l.detailId;
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    // Three name cases: none, "张" (matches 张三 and 张小三) and "小三" (matches only 张小三).
    for (const QString& name : {QString(), QString("张"), QString("小三")}) {
        const OrderSelection s = query(QDate(2026, 1, 10), QDate(2026, 2, 8), name);
        // The last day 8 February turns into the exclusive bound '2026-02-09 00:00:00'. These
        // fragments hold no wildcard characters, so a plain LIKE gives the same rows as the
        // literal search.
        const QString where = name.isEmpty() ? "sale_time>=? and sale_time<?"
                                             : "sale_time>=? and sale_time<? and (cust_name like ?)";
        QVariantList values{"2026-01-10 00:00:00", "2026-02-09 00:00:00"};
        if (!name.isEmpty())
            values << "%" + name + "%";
        const OrderListData data = load(s);
        EXPECT_EQ(idsOf(data),
                  plain("select * from orders where " + where + " order by order_id desc", values));
        EXPECT_EQ(lineIds(data),
                  plain("select Order_Detail_ID from order_detail where order_id in (select order_id "
                        "from orders where " +
                            where + ") order by 1",
                        values));
        // Guards against a vacuous pass where both sides are empty.
        EXPECT_FALSE(data.orders.isEmpty());
    }
    // Settlement has no date bounds: it must equal every status-0 order, with all of their lines.
    const OrderListData open = load(OrderSelection::settlement());
    EXPECT_EQ(idsOf(open), plain("select * from orders where status=0 order by order_id desc", {}));
    EXPECT_EQ(lineIds(open),
              plain("select Order_Detail_ID from order_detail where order_id in (select order_id "
                    "from orders where status=0) order by 1",
                    {}));
}

TEST_F(OrderStoreTest, ExportReadsBackWithItsHeadingsAndNumbers)
{
    // The first order is settled, customer 7, with two lines and a total of 305000 raw (30.5). The
    // March order lies outside the January range.
    const int id = rows.add("O'Brien", "2026-01-10 12:00:00", 305000, 1, 7, 2);
    rows.add("别人", "2026-03-10 12:00:00", 10000);
    QList<OrderExportRow> exportRows;
    QString error;
    ASSERT_TRUE(store.exportRows(query(QDate(2026, 1, 1), QDate(2026, 1, 31)), &exportRows, &error));
    // The export has one row per detail line, so the in-range order's two lines give two rows.
    ASSERT_EQ(exportRows.size(), 2);
    QTemporaryDir dir;
    const QString path = dir.filePath("订单.xlsx");
    ASSERT_TRUE(OrderExport::write(exportRows, path, &error)) << error.toStdString();
    // Each string read back starts with 订单 and the row number (0 for the headings), followed by
    // the cells joined with '|'.
    const QStringList read = TestWorkbooks::readAll(path);
    ASSERT_EQ(read.size(), 3);
    EXPECT_EQ(read.at(0),
              "订单|0|订单号|客户号|客户名称|订餐时间|订单类型|状态|付款方式|总金额|送餐地址|联系电话|"
              "明细编号|菜名|特殊要求|单价|数量|小计");
    // The first exported row belongs to the order's lowest detail id.
    const int firstLine =
        folder.scalar("select min(Order_Detail_ID) from Order_detail where order_id=?", {id}).toInt();
    // Numbers come back as numbers (30.5, not "30.50"); the coded columns by name.
    EXPECT_EQ(read.at(1),
              QStringLiteral("订单|1|%1|7|O'Brien|2026-01-10 12:00:00|外卖|已结帐|现金|30.5|O'Brien路1号|"
                             "13900000000|%2|菜1||12.5|1|12.5")
                  .arg(id)
                  .arg(firstLine))
        << read.at(1).toStdString();
}

// --- the screens ---------------------------------------------------------------------------

class OrderViewTest : public ::testing::Test
{
protected:
    // Points the context at the folder's database, the test's ProgramValues and the virtual clock.
    // Each service callback only records its call, so no real editor, print preview or other
    // window opens.
    OrderViewTest()
    {
        context.database = &folder.database();
        context.values = &values;
        context.clock = &clock;
        services.context = context;
        // Records the (order id, customer id) pair it was asked to edit and reports success.
        services.editOrder = [this](QWidget*, int orderId, int custId) {
            edited << qMakePair(orderId, custId);
            return true;
        };
        services.newOrder = [this](QWidget*, int custId) {
            newFor << custId;
            return true;
        };
        // Print preview receives the ids as one string, compared as text below.
        services.printPreview = [this](const QString& ids) { printed << ids; };
        services.ordersChanged = [this](QWidget*) { ++changes; };
        // Column layouts are saved to this file inside the temporary folder, shared by every view
        // the test builds.
        services.layoutFile = folder.file("Config/0orders.ini");
    }

    // Lists the menu's non-separator texts, appending " (disabled)" to disabled ones, so a single
    // comparison checks both the entries and their states.
    static QStringList actionsOf(QMenu& menu)
    {
        QStringList names;
        for (QAction* a : menu.actions())
            if (!a->isSeparator())
                names << a->text() + (a->isEnabled() ? "" : " (disabled)");
        return names;
    }

    TempDataFolder folder;
    OrderRows rows{folder};
    ProgramValues values;
    // The clock starts at 23:00 on 31 January 2026, one hour before the day change the first
    // screen test needs.
    VirtualClock clock{QDateTime(QDate(2026, 1, 31), QTime(23, 0))};
    AppContext context;
    OrderViewServices services;
    // The scripted prompter records every message in `shown` and answers confirmations from
    // `answers`.
    ScopedScriptedPrompter prompter;
    QList<QPair<int, int>> edited;
    QList<int> newFor;
    QStringList printed;
    int changes = 0;
};

TEST_F(OrderViewTest, TodayViewMovesToTheNewDayOnTheFirstRefreshAfterMidnight)
{
    const int late = rows.add("甲", "2026-01-31 23:59:00", 10000);
    TfrmQryOrders today(services, TfrmQryOrders::Mode::Today);
    EXPECT_EQ(idsOf(today.grids()->data()), QList<int>{late});
    EXPECT_EQ(today.findChild<QLabel*>("lbDate")->text(), "2026 年 01 月 31 日");
    // 10000 raw is shown as 1.00 in the footer.
    EXPECT_EQ(today.findChild<QLabel*>("lbSum")->text(), "合计：1.00");
    EXPECT_EQ(today.findChild<QLabel*>("lbCount")->text(), "订餐数:1");

    const int next = rows.add("乙", "2026-02-01 08:00:00", 10000);
    // The new order belongs to 1 February. While the clock still reads the 31st, a refresh keeps
    // the old day's list.
    today.refreshToday(); // still the 31st: nothing moves
    EXPECT_EQ(idsOf(today.grids()->data()), QList<int>{late});
    // Ten hours in milliseconds moves the clock from 23:00 to 09:00 on 1 February, after the 08:00
    // order.
    clock.advance(10 * 60 * 60 * 1000);
    today.refreshToday();
    EXPECT_EQ(today.startDate(), QDate(2026, 2, 1));
    EXPECT_EQ(idsOf(today.grids()->data()), QList<int>{next});
}

TEST_F(OrderViewTest, QuickSearchFiltersNameAddressAndNumberAndTheFooterFollows)
{
    rows.add("张三", "2026-01-31 10:00:00", 100000);
    rows.add("李四", "2026-01-31 11:00:00", 205000);
    TfrmQryOrders today(services, TfrmQryOrders::Mode::Today);
    auto* search = today.findChild<QComboBox*>("edtSearch");
    // The padded text is trimmed. "李四路" matches only 李四's address, so the footer sums 205000 raw
    // as 20.50.
    search->setEditText(" 李四路 ");
    ASSERT_EQ(today.grids()->shownOrders().size(), 1);
    EXPECT_EQ(today.grids()->shownOrders().first().custName, "李四");
    EXPECT_EQ(today.findChild<QLabel*>("lbSum")->text(), "合计：20.50");
    // Every order made by OrderRows carries the phone 13900000000, so this fragment matches both.
    search->setEditText("139000");
    EXPECT_EQ(today.grids()->shownOrders().size(), 2);
    search->setEditText("");
    EXPECT_EQ(today.findChild<QLabel*>("lbCount")->text(), "订餐数:2");
}

TEST_F(OrderViewTest, SettlingTheSelectionShowsItsSumAndMarksItPaid)
{
    const int a = rows.add("甲", "2026-01-30 12:00:00", 100000);
    const int b = rows.add("乙", "2026-01-30 12:00:00", 205000);
    const int c = rows.add("丙", "2026-01-30 12:00:00", 0);
    TfrmQryOrders view(services, TfrmQryOrders::Mode::Settlement);
    QString shownAmount, shownIds;
    int shownCount = 0;
    view.setSettlementConfirm([&](QWidget*, int count, const QString& amount, const QString& ids) {
        shownCount = count;
        shownAmount = amount;
        shownIds = ids;
        return true;
    });

    // With nothing selected, settling only prompts; the confirmation callback is never reached, so
    // `shownCount` stays 0.
    view.grids()->ordersGrid()->clearSelection();
    view.settleSelected();
    EXPECT_EQ(prompter.shown, QStringList{"请先选中(按Ctrl键可多选)，然后结算"});
    EXPECT_EQ(shownCount, 0);

    view.grids()->ordersGrid()->selectAll();
    // The confirmation sees the grid's newest-first order c, b, a. The amount is 100000 + 205000 +
    // 0 = 305000 raw, shown as ￥30.5 without the footer's trailing zero.
    view.settleSelected();
    EXPECT_EQ(shownCount, 3);
    EXPECT_EQ(shownAmount, "￥30.5");
    EXPECT_EQ(shownIds, QStringLiteral("%1,%2,%3").arg(c).arg(b).arg(a));
    EXPECT_EQ(prompter.shown.last(), "结算成功");
    EXPECT_EQ(folder.scalar("select count(*) from orders where status=1").toInt(), 3);
    // After settling, the page reloads and has no open orders left. `ordersChanged` fired once.
    EXPECT_TRUE(view.grids()->shownOrders().isEmpty());
    EXPECT_EQ(changes, 1);
}

// Every stored order reloads the settlement page; the operator's selection stays on the same
// orders, so "结算" afterwards settles what was selected and nothing that moved into its rows.
TEST_F(OrderViewTest, SettlementSelectionSurvivesAReloadByOrderId)
{
    const int a = rows.add("甲", "2026-01-30 12:00:00", 100000);
    const int b = rows.add("乙", "2026-01-30 12:00:00", 205000);
    const int c = rows.add("丙", "2026-01-30 12:00:00", 0);
    TfrmQryOrders view(services, TfrmQryOrders::Mode::Settlement);
    QTableView* grid = view.grids()->ordersGrid();
    // Rows newest first: c, b, a. The operator picks b and a, focusing a.
    grid->selectionModel()->setCurrentIndex(grid->model()->index(2, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    grid->selectionModel()->select(grid->model()->index(1, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const auto selectedIds = [&] {
        QList<int> ids;
        for (const OrderListRow& o : view.grids()->selectedOrders())
            ids << o.orderId;
        return ids;
    };
    // Selected orders come back in grid order, b before a.
    ASSERT_EQ(selectedIds(), (QList<int>{b, a}));

    const int d = rows.add("丁", "2026-01-31 12:00:00", 10000); // stored in a call window
    // Between the selection and the reload, a new open order appears and `c` is settled directly
    // in the database.
    folder.exec("update orders set status=1 where order_id=?", {c});
    view.reload();
    EXPECT_EQ(idsOf(view.grids()->data()), (QList<int>{d, b, a}));
    // The selection and current row are restored by order id, not by position.
    EXPECT_EQ(selectedIds(), (QList<int>{b, a}));
    ASSERT_NE(view.grids()->currentOrder(), nullptr);
    EXPECT_EQ(view.grids()->currentOrder()->orderId, a);

    view.setSettlementConfirm([](QWidget*, int, const QString&, const QString&) { return true; });
    view.settleSelected();
    // Only `d` is still open. group_concat of a single id reads back as that id.
    EXPECT_EQ(folder.scalar("select group_concat(order_id) from orders where status=0").toInt(), d);

    // A selection whose orders are all gone selects nothing rather than the first row.
    EXPECT_TRUE(selectedIds().isEmpty());
}

TEST_F(OrderViewTest, OnlyTheAdministratorEditsOrDeletesAndNeverASettledOrder)
{
    // The settled order belongs to customer 3 and the open one to customer 4, so the edit
    // callback's customer id can be checked.
    const int settled = rows.add("甲", "2026-01-31 10:00:00", 10000, 1, 3);
    const int open = rows.add("乙", "2026-01-31 11:00:00", 10000, 0, 4);

    // A non-zero user is refused editing and deleting. The line below copies the pointer again
    // because `services` holds its own copy of the context.
    values.CurrentUserId = 2;
    services.context.values = &values;
    TfrmQryOrders clerkView(services, TfrmQryOrders::Mode::Today);
    clerkView.editCurrent();
    clerkView.deleteCurrent();
    EXPECT_EQ(prompter.shown, (QStringList{"只有管理员才可以修改", "只有管理员才有权限删除"}));
    QMenu clerkMenu;
    clerkView.fillContextMenu(&clerkMenu);
    EXPECT_EQ(actionsOf(clerkMenu),
              (QStringList{"修改订单", "打印", "删除订单 (disabled)", "刷新", "播放订餐录音 (disabled)"}));
    EXPECT_TRUE(edited.isEmpty());
    EXPECT_EQ(folder.scalar("select count(*) from orders").toInt(), 2);

    // Id 0 is the administrator here. The view built next reads the changed values.
    values.CurrentUserId = 0;
    prompter.shown.clear();
    TfrmQryOrders view(services, TfrmQryOrders::Mode::Today);
    view.grids()->focusRow(0); // newest first: the open order
    view.editCurrent();
    EXPECT_EQ(edited, (QList<QPair<int, int>>{{open, 4}}));
    view.grids()->focusRow(1);
    view.editCurrent();
    EXPECT_EQ(prompter.shown, QStringList{"该订单已经结算，不能修改"});

    // Both deletes target the settled order in row 1. The first confirmation answers no and
    // deletes nothing; the second answers yes. Settled orders can be deleted even though they
    // cannot be edited.
    prompter.answers = {false, true};
    view.deleteCurrent();
    EXPECT_EQ(folder.scalar("select count(*) from orders").toInt(), 2);
    view.deleteCurrent();
    // mid(1) skips the edit refusal shown just before. Both confirmations name the settled order.
    EXPECT_EQ(prompter.shown.mid(1), (QStringList{QStringLiteral("确定要删除 %1 号订餐吗？").arg(settled),
                                                  QStringLiteral("确定要删除 %1 号订餐吗？").arg(settled)}));
    EXPECT_EQ(folder.scalar("select count(*) from Order_detail where order_id=?", {settled}).toInt(), 0);
    EXPECT_EQ(idsOf(view.grids()->data()), QList<int>{open});

    // After the deletion the remaining open order is current, and its id is printed.
    view.printCurrent();
    EXPECT_EQ(printed, QStringList{QString::number(open)});
}

TEST_F(OrderViewTest, QueryPageReadsItsPanelAndKeepsTheHistory)
{
    rows.add("O'Brien", "2026-01-05 12:00:00", 10000);
    rows.add("别人", "2026-01-06 12:00:00", 10000);
    rows.add("O'Brien", "2025-12-01 12:00:00", 10000); // before today − 30
    TfrmQryOrders view(services, TfrmQryOrders::Mode::Query);
    // The query page runs nothing on opening, so the grid is empty and printing is disabled.
    EXPECT_TRUE(view.grids()->data().orders.isEmpty());
    auto* print = view.findChild<QWidget*>("btPrint");
    EXPECT_FALSE(print->isEnabled());
    auto* name = view.findChild<QComboBox*>("edtCustName");
    // The text is trimmed and matched case-insensitively, finding the one January O'Brien order.
    // The trimmed text becomes the first history entry.
    name->setEditText(" o'b ");
    view.runQuery();
    ASSERT_EQ(view.grids()->data().orders.size(), 1);
    EXPECT_EQ(view.grids()->data().orders.first().saleTime, "2026-01-05 12:00:00");
    EXPECT_TRUE(print->isEnabled());
    EXPECT_EQ(name->itemText(0), "o'b");

    auto* number = view.findChild<QComboBox*>("edtOrderId");
    // An order number that is not a whole number clears the grid and prompts, instead of running
    // the query.
    number->setEditText("abc");
    view.runQuery();
    EXPECT_TRUE(view.grids()->data().orders.isEmpty());
    EXPECT_EQ(prompter.shown, QStringList{"“abc”不是有效的订单号"});

    QMenu adminMenu;
    view.fillContextMenu(&adminMenu);
    // With the fixture's untouched values the menu offers 导出, disabled because the failed query
    // left no rows. User 5 gets no export entry at all.
    EXPECT_EQ(actionsOf(adminMenu), (QStringList{"打印", "导出 (disabled)", "播放订餐录音 (disabled)"}))
        << "a failed query leaves nothing to export";
    values.CurrentUserId = 5;
    QMenu clerkMenu;
    view.fillContextMenu(&clerkMenu);
    EXPECT_EQ(actionsOf(clerkMenu), (QStringList{"打印", "播放订餐录音 (disabled)"}));
}

TEST_F(OrderViewTest, ExportWritesTheRowsOfTheLastQueryNotThePanelTypedSince)
{
    rows.add("甲", "2026-01-05 12:00:00", 10000, 0, 1, 3);
    rows.add("乙", "2026-01-06 12:00:00", 10000, 0, 1, 2);
    TfrmQryOrders view(services, TfrmQryOrders::Mode::Query);
    QMenu before;
    view.fillContextMenu(&before);
    // Entry 1 is 导出, disabled before any query.
    EXPECT_EQ(actionsOf(before).value(1), "导出 (disabled)") << "nothing has been queried yet";

    view.findChild<QComboBox*>("edtCustName")->setEditText("甲");
    view.runQuery();
    // The panel is changed after the query. The export must still use the rows of the query that
    // ran.
    view.findChild<QComboBox*>("edtCustName")->setEditText("乙");
    QTemporaryDir dir;
    // The scripted chooser answers the save dialog with this path.
    ScopedScriptedChooser chooser;
    chooser.answers << dir.filePath("out.xlsx");
    view.exportRows();
    EXPECT_EQ(prompter.shown, QStringList{"导出成功"});
    const QStringList sheet = TestWorkbooks::readAll(dir.filePath("out.xlsx"));
    // 甲 has three lines and 乙 two, so four rows means only 甲's lines were written.
    ASSERT_EQ(sheet.size(), 4) << "the heading and 甲's three lines";
    for (const QString& line : sheet.mid(1))
        EXPECT_EQ(line.split('|').value(4), "甲") << line.toStdString();

    // A reload reruns the last query's selection, not the panel text typed since.
    view.reload(); // as after an edit
    ASSERT_EQ(view.grids()->data().orders.size(), 1);
    EXPECT_EQ(view.grids()->data().orders.first().custName, "甲");
}

TEST_F(OrderViewTest, RecordingEntryNeedsACallWithARecording)
{
    // Call 41 has a recording, call 42 has none, and 0 stands for no call.
    const int withRecording = rows.add("甲", "2026-01-31 10:00:00", 10000, 0, 1, 1, 41);
    const int withoutRecording = rows.add("乙", "2026-01-31 11:00:00", 10000, 0, 1, 1, 42);
    const int noCall = rows.add("丙", "2026-01-31 12:00:00", 10000, 0, 1, 1, 0);
    QList<int> played;
    // The recording service reports a recording only for call 41 and records each playback.
    services.recordings.hasRecording = [](int callId) { return callId == 41; };
    services.recordings.playRecording = [&](QWidget*, int callId) { played << callId; };
    TfrmQryOrders view(services, TfrmQryOrders::Mode::Today);
    const QList<int> shown = idsOf(view.grids()->data());
    const struct
    {
        int orderId;
        bool enabled;
    } cases[] = {{withRecording, true}, {withoutRecording, false}, {noCall, false}};
    for (const auto& c : cases) {
        // Focuses the order by its row position in the newest-first grid.
        view.grids()->focusRow(int(shown.indexOf(c.orderId)));
        QMenu menu;
        view.fillContextMenu(&menu);
        QAction* play = menu.findChild<QAction*>("acPlayRecording");
        ASSERT_NE(play, nullptr);
        EXPECT_EQ(play->isEnabled(), c.enabled) << c.orderId;
        // Triggering only enabled entries means `played` proves that exactly the order with a
        // recording plays it.
        if (play->isEnabled())
            play->trigger();
    }
    EXPECT_EQ(played, QList<int>{41});
}

TEST_F(OrderViewTest, ColumnLayoutIsKeptPerUserFile)
{
    rows.add("甲", "2026-01-31 10:00:00", 10000);
    {
        // The inner scope destroys the first view after saving, so the second view can only get
        // its layout from the file.
        TfrmQryOrders view(services, TfrmQryOrders::Mode::Today);
        view.grids()->ordersGrid()->setColumnHidden(OrderTableModel::ShipAddr, true);
        view.grids()->ordersGrid()->horizontalHeader()->moveSection(OrderTableModel::TotalPrice, 0);
        ASSERT_TRUE(view.saveLayout());
    }
    EXPECT_TRUE(QFile::exists(folder.file("Config/0orders.ini")));
    // A Settlement page reads the layout the Today page saved, because both use the same layout
    // file.
    TfrmQryOrders again(services, TfrmQryOrders::Mode::Settlement);
    QHeaderView* header = again.grids()->ordersGrid()->horizontalHeader();
    EXPECT_TRUE(header->isSectionHidden(OrderTableModel::ShipAddr));
    EXPECT_EQ(header->logicalIndex(0), int(OrderTableModel::TotalPrice));
}

TEST_F(OrderViewTest, CustomerOrderListButtons)
{
    const int mine = rows.add("甲", "2026-01-20 10:00:00", 10000, 0, 9, 2);
    rows.add("乙", "2026-01-21 10:00:00", 10000, 0, 8, 2);
    TfrmOrderList list(services);
    // Customer -999 is used here as the unknown customer. A new order for it is refused with a
    // prompt and the callback is never called.
    list.showOrdersOfCustomer(-999);
    list.newOrder();
    EXPECT_EQ(prompter.shown, QStringList{"请先添加客户资料，然后再订餐!"});
    EXPECT_TRUE(newFor.isEmpty());

    list.showOrdersOfCustomer(9);
    EXPECT_EQ(idsOf(list.grids()->data()), QList<int>{mine});
    // The customer's list hides the payment column.
    EXPECT_TRUE(list.grids()->ordersGrid()->isColumnHidden(OrderTableModel::Payment));
    list.newOrder();
    EXPECT_EQ(newFor, QList<int>{9});

    // User 1 is not the administrator, so the delete is refused before any confirmation.
    values.CurrentUserId = 1;
    list.deleteCurrent();
    EXPECT_EQ(prompter.shown.last(), "只有管理员才有权限删除");
    values.CurrentUserId = 0;
    prompter.answers = {true};
    list.deleteCurrent();
    // This list asks with 撤消 rather than the 删除 wording of the order pages.
    EXPECT_EQ(prompter.shown.last(), QStringLiteral("确定要撤消 %1 号订餐吗？").arg(mine));
    EXPECT_TRUE(list.grids()->data().orders.isEmpty());
    EXPECT_EQ(folder.scalar("select count(*) from Order_detail where order_id=?", {mine}).toInt(), 0);
    // Two notifications: in this test they come from the accepted new order and the confirmed
    // deletion.
    EXPECT_EQ(changes, 2);
}

} // namespace
