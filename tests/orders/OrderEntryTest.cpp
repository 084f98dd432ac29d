// SPDX-License-Identifier: GPL-3.0-or-later
// Order entry rules without a screen: the basket arithmetic, the quick-code search, and the save
// with its customer resolution, in one transaction.
#include "OrderFixture.h"
#include "orders/QuickCodeSearch.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <limits>

namespace {
constexpr int NoId = OrderEntryParams::NoId;
}

TEST(OrderDraft, SurchargeIsPartOfTheUnitPriceAndSumsAreExact)
{
    OrderDraft draft;
    ProductRow row = OrderShop::product(7, "醉排骨", 125000, 3);
    row.surcharge = Money::fromRaw(20000);
    row.requirement = "加饭";
    draft.addProduct(row);
    ASSERT_EQ(draft.lines().size(), 1);
    // Money raw units are 1/10000, so 125000 is 12.5 and the surcharge of 20000 is 2. The unit
    // price becomes 14.5, and 14.5×3 gives a subtotal of 435000.
    EXPECT_EQ(draft.lines()[0].unitPrice, Money::fromRaw(145000));
    EXPECT_EQ(draft.lines()[0].subtotal, Money::fromRaw(435000)); // 43.5 exactly
    EXPECT_EQ(draft.lines()[0].requirement, "加饭");
    // The row is ready for the next add.
    EXPECT_EQ(row.quantity, 1);
    EXPECT_TRUE(row.requirement.isEmpty());
    EXPECT_TRUE(row.surcharge.isZero());

    // The same dish again is a second line; ten lines of 0.1 add up to exactly 1.
    draft.addProduct(row);
    EXPECT_EQ(draft.lines().size(), 2);
    EXPECT_EQ(draft.total(), Money::fromRaw(435000 + 125000));
    OrderDraft tenths;
    for (int i = 0; i < 10; ++i) {
        // 1000 raw is 0.1. Ten of them must sum to exactly 10000 raw, which is Money(1), with no
        // rounding drift.
        ProductRow tenth = OrderShop::product(1, "x", 1000);
        tenths.addProduct(tenth);
    }
    EXPECT_EQ(tenths.total(), Money(1));
}

TEST(OrderDraft, RemovingAStoredLineRemembersItForTheSave)
{
    OrderDraft draft;
    BasketLine stored;
    stored.detailId = 41;
    // Both stored lines carry the same detailId, 41.
    draft.setStoredLines({stored, stored});
    ProductRow row = OrderShop::product(1, "new", 10000);
    draft.addProduct(row);
    // Index 2 is the new, never-stored line, so removing it records no detail id.
    draft.removeLine(2); // never stored: nothing to delete
    draft.removeLine(0);
    draft.removeLine(9); // out of range: nothing
    // Only the first stored line was removed, so 41 is recorded once, and the second stored line
    // is the only line left.
    EXPECT_EQ(draft.removedDetailIds(), QList<int>{41});
    EXPECT_EQ(draft.lines().size(), 1);
}

TEST(OrderDraft, PricesAndQuantitiesBeyondTheLimitsAreRefusedWithTheFieldNamed)
{
    // Each case gives a raw price, a raw surcharge and a quantity. A non-empty refusal means the
    // add must fail with exactly that message.
    const struct
    {
        qint64 priceRaw;
        qint64 surchargeRaw;
        int quantity;
        const char* refusal; // empty: added
    } cases[] = {
        {10000000000, 0, 9999, ""},                                   // 1,000,000.00 × 9,999
        {10000000001, 0, 1, "醉排骨：“单价”不能大于1,000,000.00"},    // a hundredth of a cent over
        {9999990000, 20000, 1, "醉排骨：“单价”不能大于1,000,000.00"}, // the surcharge takes it over
        {std::numeric_limits<qint64>::max(), 10000, 1, "醉排骨：“单价”不能大于1,000,000.00"},
        {-10000, 0, 1, "醉排骨：“单价”不能为负数"},
        {125000, 0, 10000, "醉排骨：“数量”必须在1到9,999之间"},
        {125000, 0, 0, "醉排骨：“数量”必须在1到9,999之间"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal);
        OrderDraft draft;
        ProductRow row = OrderShop::product(2, "醉排骨", c.priceRaw, c.quantity);
        row.surcharge = Money::fromRaw(c.surchargeRaw);
        QString refusal;
        const int line = draft.addProduct(row, &refusal);
        EXPECT_EQ(refusal, QString::fromUtf8(c.refusal));
        // addProduct returns the index of the new line, or -1 when refused. The first character of
        // refusal tells the cases apart.
        EXPECT_EQ(line, *c.refusal ? -1 : 0);
        EXPECT_EQ(draft.lines().size(), *c.refusal ? 0 : 1);
        // Only an accepted add resets the quantity to 1.
        EXPECT_EQ(row.quantity, *c.refusal ? c.quantity : 1) << "a refused row keeps what was typed";
    }
}

TEST(QuickCodeSearch, FindsTheFirstCodeContainingWhatWasTyped)
{
    const QStringList codes = {"lzr", "zpg", "yxrs", "ywt", "YW"};
    const struct
    {
        const char* typed;
        int expected;
    } cases[] = {
        {"", -1},  // nothing typed yet
        {"z", 0},  // "lzr" comes first and contains z
        {"zp", 1}, // substring, not prefix
        {"yw", 3}, // case-sensitive: "YW" does not match
        {"YW", 4}, {"q", -1},
    };
    for (const auto& c : cases) {
        QuickCodeSearch search;
        search.type(QString::fromUtf8(c.typed));
        // A fresh search is used per case, so each buffer holds only that case's text.
        EXPECT_EQ(search.firstMatch(codes), c.expected) << c.typed;
    }
    QuickCodeSearch search;
    search.type("y");
    search.type("x");
    // Each call to type appends to the buffer.
    EXPECT_EQ(search.buffer(), "yx");
    search.clear();
    // After clear the buffer is empty, and an empty buffer matches nothing.
    EXPECT_EQ(search.firstMatch(codes), -1);
}

TEST(DeliveryLimit, EveryChoiceHasItsMinutes)
{
    const QStringList choices = DeliveryLimit::choices();
    ASSERT_EQ(choices, (QStringList{"15分钟内", "30分钟内", "45分钟内", "1小时内", "1.5小时内", "2小时内"}));
    QList<int> minutes;
    for (const QString& c : choices)
        minutes << DeliveryLimit::minutes(c);
    EXPECT_EQ(minutes, (QList<int>{15, 30, 45, 60, 90, 120}));
    // Text that is not one of the choices gives 0 minutes.
    EXPECT_EQ(DeliveryLimit::minutes("3小时内"), 0);
}

class OrderSaverTest : public ::testing::Test
{
protected:
    OrderShop shop;
    // A fresh shop and default params per test, so no test sees another's rows.
    OrderEntryParams params; // new delivery order, unknown customer
};

TEST_F(OrderSaverTest, UnknownCallerBecomesACustomerFromTheSameCounter)
{
    // With customer 41 present, the new customer takes the next id, 42.
    shop.folder.exec("insert into cust_info(cust_id, cust_name) values(41, '老客户')");
    const OrderDraft draft = OrderShop::draft(" 新客户 ", " 五四路1号 ", "139-0591-0000", 2);
    const OrderSaver::Outcome out = shop.save(params, draft);
    ASSERT_EQ(out.result, SaveResult::Stored) << out.error.toStdString();
    EXPECT_EQ(out.custId, 42);
    // The name and address are trimmed, and the phone keeps only its digits: "139-0591-0000"
    // becomes 13905910000.
    EXPECT_EQ(shop.folder.scalar("select cust_name||'|'||addr from cust_info where cust_id=42").toString(),
              "新客户|五四路1号");
    EXPECT_EQ(shop.folder.scalar("select group_concat(Tel) from cust_phone where cust_id=42").toString(),
              "13905910000");
    EXPECT_EQ(shop.folder.scalar("select cust_id from orders where order_id=?", {out.orderId}).toInt(), 42);
    EXPECT_EQ(out.newDetailIds.size(), 2);
    EXPECT_EQ(shop.count("select count(*) from Order_detail where order_id=?", {out.orderId}), 2);
    // The next order from that number finds the customer instead of creating another.
    const OrderSaver::Outcome again = shop.save(params, draft);
    EXPECT_EQ(again.custId, 42);
    // Customer 41 plus the one made from the number; the repeat save found 42 by its digits.
    EXPECT_EQ(shop.count("select count(*) from cust_info"), 2);
}

TEST_F(OrderSaverTest, ContactPhoneDigitsDecideWhetherACustomerIsCreated)
{
    const struct
    {
        const char* phone;
        int customers;
        int numbers;
    } cases[] = {
        {"12 3", 1, 0}, // three digits: a customer, no number it could be found by
        {"分机", 0, 0}, // no digits: the order has no customer
        {"", 0, 0},
    };
    for (const auto& c : cases) {
        OrderShop fresh;
        const OrderSaver::Outcome out = fresh.save(params, OrderShop::draft("张三", "路1号", c.phone, 1));
        ASSERT_EQ(out.result, SaveResult::Stored) << c.phone;
        EXPECT_EQ(fresh.count("select count(*) from cust_info"), c.customers) << c.phone;
        EXPECT_EQ(fresh.count("select count(*) from cust_phone"), c.numbers) << c.phone;
        // With no customer made, the order's cust_id is NoId.
        EXPECT_EQ(fresh.folder.scalar("select cust_id from orders").toInt(), c.customers ? out.custId : NoId);
    }
}

TEST_F(OrderSaverTest, KnownCustomerGetsTheNewNameAndANewAddressBesideTheFirst)
{
    shop.folder.exec("insert into cust_info(cust_id, cust_name, addr) values(5, '王', '旧地址')");
    params.custId = 5;
    ASSERT_EQ(shop.save(params, OrderShop::draft("王先生", "新地址一", "", 1)).result, SaveResult::Stored);
    // A known id gets the new name. Because addr is already taken, the new address goes into
    // addr2.
    EXPECT_EQ(shop.folder.scalar("select cust_name||'|'||addr||'|'||addr2 from cust_info where cust_id=5")
                  .toString(),
              "王先生|旧地址|新地址一");
    ASSERT_EQ(shop.save(params, OrderShop::draft("王先生", "新地址二", "", 1)).result, SaveResult::Stored);
    // A further new address replaces addr2, and addr keeps the first address.
    EXPECT_EQ(shop.folder.scalar("select addr||'|'||addr2 from cust_info where cust_id=5").toString(),
              "旧地址|新地址二");
    // An address the customer already has changes nothing.
    ASSERT_EQ(shop.save(params, OrderShop::draft("王先生", " 旧地址 ", "", 1)).result, SaveResult::Stored);
    EXPECT_EQ(shop.folder.scalar("select addr||'|'||addr2 from cust_info where cust_id=5").toString(),
              "旧地址|新地址二");
    // A customer id that no longer exists is resolved from the number instead.
    shop.folder.exec("insert into cust_info(cust_id, cust_name) values(6, '李')");
    shop.folder.exec("insert into cust_phone(cust_id, Tel) values(6, '059187654321')");
    params.custId = 99;
    // Customer 6 owns this number, but because a customer id was given the number is not looked
    // up, and customer 7 is created after 6.
    EXPECT_EQ(shop.save(params, OrderShop::draft("李", "地址", "0591-87654321", 1)).custId, 7)
        << "99 is gone: the number is looked up only for unknown customers, so a new one is made";
}

TEST_F(OrderSaverTest, RefusalsStoreNothing)
{
    // Missing name or address on a delivery order, an empty basket on a new one: nothing stored,
    // not even the customer the number would have created.
    const struct
    {
        const char* name;
        const char* address;
        int lines;
        SaveResult expected;
    } cases[] = {
        {" ", "路1号", 1, SaveResult::CustomerMissing},
        {"张三", "  ", 1, SaveResult::CustomerMissing},
        {"", "", 0, SaveResult::CustomerMissing}, // the customer check comes first
        {"张三", "路1号", 0, SaveResult::EmptyBasket},
    };
    // Each case is saved into the same shop, so the counts at the end prove that no case left a
    // row.
    for (const auto& c : cases) {
        const OrderSaver::Outcome out =
            shop.save(params, OrderShop::draft(c.name, c.address, "13900000000", c.lines));
        EXPECT_EQ(out.result, c.expected) << c.name << c.address;
    }
    EXPECT_EQ(shop.count("select count(*) from orders"), 0);
    EXPECT_EQ(shop.count("select count(*) from cust_info"), 0);
}

TEST_F(OrderSaverTest, PickUpOrderNeedsNoNameOrAddressAndCreatesNoCustomer)
{
    params.orderType = OrderType::PickUp;
    const OrderSaver::Outcome out = shop.save(params, OrderShop::draft("", "", "13900000000", 1));
    ASSERT_EQ(out.result, SaveResult::Stored);
    // A pick-up order stores type 2, status 0, and -999 for both customer and table.
    EXPECT_EQ(
        shop.folder.scalar("select order_type||'|'||cust_id||'|'||status||'|'||tb_id from orders").toString(),
        "2|-999|0|-999");
    EXPECT_EQ(shop.count("select count(*) from cust_info"), 0);
}

TEST_F(OrderSaverTest, MoneyIsStoredExactlyAndTheHeaderAsEntered)
{
    OrderDraft draft = OrderShop::draft("张三", "路1号", "", 0);
    ProductRow row = OrderShop::product(2, "醉排骨", 125000, 3);
    row.surcharge = Money::fromRaw(20000);
    row.requirement = "加饭";
    draft.addProduct(row);
    draft.header.remark = "多放葱";
    params.callId = 77;
    const OrderSaver::Outcome out = shop.save(params, draft);
    ASSERT_EQ(out.result, SaveResult::Stored);
    // The price and total are stored as integer raw units: 145000 × 3 = 435000. typeof confirms
    // they are not stored as real numbers.
    EXPECT_EQ(shop.folder
                  .scalar("select price||'|'||amount||'|'||total||'|'||special_desc||'|'||typeof(total) "
                          "from Order_detail")
                  .toString(),
              "145000|3|435000|加饭|integer");
    // The times are stored as "yyyy-MM-dd hh:mm:ss" from the fixture's header. An unset payment
    // stays null.
    EXPECT_EQ(
        shop.folder
            .scalar("select total_price||'|'||typeof(total_price)||'|'||sale_time||'|'||ship_date||'|'||"
                    "remark||'|'||call_id||'|'||coalesce(payment,'none') from orders")
            .toString(),
        "435000|integer|2026-12-13 12:00:00|2026-12-13 12:30:00|多放葱|77|none");
}

TEST_F(OrderSaverTest, SecondSaveUpdatesTheSameOrderAndRemovesTakenOutLines)
{
    OrderDraft draft = OrderShop::draft("张三", "路1号", "", 2);
    OrderSaver::Outcome out = shop.save(params, draft);
    ASSERT_EQ(out.result, SaveResult::Stored);
    // markStored gives the lines the detail ids of the first save. Without it the second save
    // would insert them again instead of updating them.
    draft.markStored(out.newDetailIds);
    params.edit = true;
    params.orderId = out.orderId;
    params.custId = out.custId;

    ProductRow soup = OrderShop::product(3, "鱼丸汤", 150000);
    draft.addProduct(soup);
    draft.removeLine(0);
    out = shop.save(params, draft);
    ASSERT_EQ(out.result, SaveResult::Stored) << out.error.toStdString();
    EXPECT_EQ(out.newDetailIds.size(), 1); // only the soup is new
    EXPECT_EQ(shop.count("select count(*) from orders"), 1);
    EXPECT_EQ(
        shop.folder
            .scalar("select group_concat(product_name) from Order_detail where order_id=?", {out.orderId})
            .toString(),
        "醉排骨,鱼丸汤");
    // 12.5 + 15 gives 275000 raw.
    EXPECT_EQ(shop.folder.scalar("select total_price from orders").toLongLong(), 125000 + 150000);

    // Editing may empty the basket: the order stays with total 0.
    draft.markStored(out.newDetailIds);
    // The lines are removed twice at index 0, because each removal shifts the next line down.
    draft.removeLine(0);
    draft.removeLine(0);
    // An empty basket is refused only for a new order. An edit saves it with total 0.
    ASSERT_EQ(shop.save(params, draft).result, SaveResult::Stored);
    EXPECT_EQ(shop.count("select count(*) from Order_detail"), 0);
    EXPECT_EQ(shop.folder.scalar("select total_price from orders").toLongLong(), 0);
}

TEST_F(OrderSaverTest, EditingKeepsCustomerStatusAndTableAndWritesTheWindowsType)
{
    // The stored order has customer 3, status 0, table 4 and call 55. The save must keep all four.
    shop.folder.exec("insert into orders(order_id, cust_id, cust_name, order_type, status, tb_id, call_id) "
                     "values(9, 3, '旧', 2, 0, 4, 55)");
    params.edit = true;
    params.orderId = 9;
    params.custId = 3;
    params.orderType = OrderType::PickUp;
    ASSERT_EQ(shop.save(params, OrderShop::draft("新", "", "", 1)).result, SaveResult::Stored);
    EXPECT_EQ(shop.folder
                  .scalar("select cust_id||'|'||cust_name||'|'||order_type||'|'||status||'|'||tb_id||'|'||"
                          "call_id from orders")
                  .toString(),
              "3|新|2|0|4|55");
    // An order deleted meanwhile is not brought back as orphan lines.
    params.orderId = 10;
    const OrderSaver::Outcome gone = shop.save(params, OrderShop::draft("新", "", "", 1));
    // Editing an order id that does not exist fails rather than inserting detail lines for it.
    EXPECT_EQ(gone.result, SaveResult::DatabaseError);
    EXPECT_EQ(shop.count("select count(*) from Order_detail where order_id=10"), 0);
}

TEST_F(OrderSaverTest, ATotalBeyondTheRangeIsRefusedAndAFullDiskIsToldInChinese)
{
    // Lines of a stored order written by another tool may hold any amount: their sum would
    // wrap round to a negative total.
    OrderDraft huge = OrderShop::draft("新客户", "五四路1号", "13905910000", 0);
    BasketLine line;
    line.productId = 2;
    line.productName = "醉排骨";
    // Each subtotal is (2^63−1)/2+1 = 2^62, so the two add up to 2^63, one over the qint64
    // maximum.
    line.unitPrice = line.subtotal = Money::fromRaw(std::numeric_limits<qint64>::max() / 2 + 1);
    line.detailId = 7;
    huge.setStoredLines({line, line});
    // total() gives no value when the sum overflows.
    EXPECT_FALSE(huge.total());
    params.edit = true;
    params.orderId = 1;
    const OrderSaver::Outcome out = shop.save(params, huge);
    EXPECT_EQ(out.result, SaveResult::DatabaseError);
    EXPECT_EQ(out.error, "订单总金额超出可以保存的范围，请检查各项的单价和数量");
    // The phone would have created a customer, but the refusal leaves none.
    EXPECT_EQ(shop.count("select count(*) from cust_info"), 0);

    // A disk that takes no more pages: the reason is Chinese, without the engine's English.
    params = OrderEntryParams{};
    const int pages = shop.folder.scalar("pragma page_count").toInt();
    // Capping the file at its current page count makes any write that needs a new page fail.
    shop.folder.exec(QString("pragma max_page_count=%1").arg(pages));
    OrderDraft draft = OrderShop::draft("新客户", "五四路1号", "13905910000", 1);
    // A 20,000-character remark needs new pages, so the save hits the cap.
    draft.header.remark = QString(20000, QChar(u'辣'));
    const OrderSaver::Outcome full = shop.save(params, draft);
    EXPECT_EQ(full.result, SaveResult::DatabaseError);
    EXPECT_TRUE(full.error.startsWith("磁盘空间不足")) << full.error.toStdString();
    EXPECT_FALSE(full.error.contains(QRegularExpression("[A-Za-z]"))) << full.error.toStdString();
    EXPECT_EQ(shop.count("select count(*) from orders"), 0);
}

TEST_F(OrderSaverTest, AFailingFifthLineLeavesNothingStored)
{
    // The trigger aborts the fifth detail insert of an order, after four lines are already written
    // in the same save.
    shop.folder.exec("create trigger fifth_line before insert on Order_detail "
                     "when (select count(*) from Order_detail where order_id=new.order_id) >= 4 "
                     "begin select raise(abort, 'disk full'); end");
    const OrderDraft draft = OrderShop::draft("新客户", "五四路1号", "13905910000", 6);
    const OrderSaver::Outcome out = shop.save(params, draft);
    EXPECT_EQ(out.result, SaveResult::DatabaseError);
    EXPECT_TRUE(out.error.contains("disk full")) << out.error.toStdString();
    // The orders, customers, phones and the four lines already written are all rolled back
    // together.
    EXPECT_EQ(shop.count("select count(*) from orders"), 0);
    EXPECT_EQ(shop.count("select count(*) from Order_detail"), 0);
    EXPECT_EQ(shop.count("select count(*) from cust_info"), 0);
    EXPECT_EQ(shop.count("select count(*) from cust_phone"), 0);
    // The draft is untouched: the operator can save again once the cause is gone.
    EXPECT_EQ(draft.lines().size(), 6);
    // A failed save does not mark any line as stored.
    EXPECT_EQ(draft.lines()[0].detailId, BasketLine::NotStored);
    shop.folder.exec("drop trigger fifth_line");
    EXPECT_EQ(shop.save(params, draft).result, SaveResult::Stored);
    // With the trigger gone the same draft stores all six lines, without duplicates.
    EXPECT_EQ(shop.count("select count(*) from Order_detail"), 6);
}

TEST_F(OrderSaverTest, OnlyTheAdministratorEditsAndNeverASettledOrder)
{
    shop.folder.exec("insert into orders(order_id, status) values(1, 0), (2, 1)");
    OrderCatalogue catalogue(shop.folder.db());
    // The second argument 0 is allowed to edit order 1, and 3 is refused.
    EXPECT_EQ(catalogue.editRefusal(1, 0), "");
    EXPECT_EQ(catalogue.editRefusal(1, 3), "只有管理员才可以修改");
    // Order 2 has status 1 and is refused as settled even for the allowed value 0.
    EXPECT_EQ(catalogue.editRefusal(2, 0), "该订单已经结算，不能修改");
}

TEST_F(OrderSaverTest, CatalogueReadsCategoriesCustomersAndStoredOrders)
{
    OrderCatalogue catalogue(shop.folder.db());
    const QList<OrderCatalogue::Category> categories = catalogue.categories();
    ASSERT_EQ(categories.size(), 2);
    // The group name is read trimmed from ' 招牌菜 '.
    EXPECT_EQ(categories[0].name, "招牌菜");
    const QList<ProductRow> dishes = catalogue.products(1);
    ASSERT_EQ(dishes.size(), 3);
    EXPECT_EQ(dishes[1].price, Money::fromRaw(125000));
    // The quick code is read from the product's presave8 column.
    EXPECT_EQ(dishes[1].quickCode, "zpg");

    shop.folder.exec("insert into cust_info(cust_id, cust_name, addr, addr2) values(8, '赵', ' ', ' 二号 ')");
    shop.folder.exec("insert into cust_phone(cust_id, Tel) values(8, ' 139 '), (8, '0591')");
    const auto customer = catalogue.customer(8);
    ASSERT_TRUE(customer.has_value());
    // Phone numbers are trimmed.
    EXPECT_EQ(customer->phones, (QStringList{"139", "0591"}));
    // A blank address is dropped and ' 二号 ' is trimmed.
    EXPECT_EQ(customer->addresses, QStringList{"二号"});
    // An id with no cust_info row gives no value.
    EXPECT_FALSE(catalogue.customer(9).has_value());
}
