// SPDX-License-Identifier: GPL-3.0-or-later
// The order window driven as the operator drives it: quick codes and keys, the requirement
// picker, the header, the save and the window's reaction to each result.
#include "OrderFixture.h"
#include "common/Clock.h"
#include "common/DateText.h"
#include "common/ui/Prompter.h"
#include "core/ProgramValues.h"
#include "orders/OrderEntryModels.h"
#include "orders/OrderTicketSink.h"
#include "orders/ui/OrderEntryOpeners.h"
#include "orders/ui/RequirementPicker.h"
#include "orders/ui/TfrmNewOrder.h"
#include "orders/ui/TfrmSelOrderType.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>

namespace {

// Test picker that counts how often it is shown and returns the scripted choice. An empty optional
// acts as a cancelled picker.
class FakePicker : public RequirementPicker
{
public:
    std::optional<Choice> pick(QWidget*) override
    {
        ++shown;
        return answer;
    }
    std::optional<Choice> answer;
    int shown = 0;
};

// Collects the id of each saved order, so tests can find the row they just wrote.
class RecordingSink : public OrderTicketSink
{
public:
    void orderSaved(int orderId) override { saved.append(orderId); }
    QList<int> saved;
};

class OrderWindowTest : public ::testing::Test
{
protected:
    // The window is built once per test, after the context and services it reads. Every later call
    // and every `openForCaller` reuses it.
    OrderWindowTest()
    {
        context.database = &shop.folder.database();
        context.values = &values;
        context.clock = &clock;
        services = {context, &picker, &sink};
        window = std::make_unique<TfrmNewOrder>(services);
    }

    TfrmNewOrder2* panel() const { return window->panel(); }
    // Records a test failure when the named child is missing but still returns the null pointer to
    // the caller.
    template <typename T> T* find(const char* name) const
    {
        T* w = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QTableView* products() const { return find<QTableView>("grdProducts"); }
    QTableView* basket() const { return find<QTableView>("grdBasket"); }
    QStringList basketNames() const
    {
        QStringList names;
        for (const BasketLine& l : panel()->draft().lines())
            names << l.productName;
        return names;
    }
    // `hideAfterSave` makes a successful save hide the window instead of closing it. `prepare`
    // fills the window for the caller before `showModeless`, so each call starts from that
    // caller's state.
    void openForCaller(int custId, int orderType, const QString& number, int callId = 0)
    {
        window->params().hideAfterSave = true;
        window->prepare(custId, orderType, OrderEntryWindow::Mode::New, number);
        window->setCallId(callId);
        window->showModeless();
    }

    OrderShop shop;
    ProgramValues values;
    // 11:40 on 13 December 2026 is the sale time saved below and the base of the delivery-limit
    // arithmetic.
    VirtualClock clock{QDateTime(QDate(2026, 12, 13), QTime(11, 40))};
    AppContext context;
    FakePicker picker;
    RecordingSink sink;
    OrderEntryServices services;
    ScopedScriptedPrompter prompter;
    std::unique_ptr<TfrmNewOrder> window;
};

} // namespace

TEST_F(OrderWindowTest, QuickCodesFillTheBasketFromTheKeyboard)
{
    // The shop's catalogue has two categories. The first, 招牌菜, holds three dishes.
    openForCaller(-999, OrderType::Delivery, "13900001111");
    EXPECT_EQ(find<QListWidget>("lvCategories")->count(), 2);
    EXPECT_EQ(find<QLabel>("lbProductTitle")->text(), "招牌菜");
    EXPECT_EQ(products()->model()->rowCount(), 3);

    // Typing moves the focus row; Enter adds it and empties the buffer.
    QTest::keyClicks(products(), "zp");
    EXPECT_EQ(panel()->search().buffer(), "zp");
    EXPECT_EQ(products()->currentIndex().row(), 1);
    QTest::keyClick(products(), Qt::Key_Return);
    EXPECT_EQ(panel()->search().buffer(), "");
    QTest::keyClicks(products(), "yx");
    QTest::keyClick(products(), Qt::Key_Enter);
    // "lz" finds no basket line, so the basket focus stays where it was. Enter still appends 荔枝肉,
    // as the basket list below shows.
    QTest::keyClicks(basket(), "lz"); // no such dish in the basket: its focus stays
    QTest::keyClick(basket(), Qt::Key_Return);
    EXPECT_EQ(basketNames(), (QStringList{"醉排骨", "鱼香肉丝", "荔枝肉"}));

    // Shift+Enter removes the basket line the buffer found.
    QTest::keyClicks(products(), "yxr");
    // With lines already in the basket, "yxr" moves the basket focus to 鱼香肉丝 on row 1, and
    // Shift+Enter removes that line.
    EXPECT_EQ(basket()->currentIndex().row(), 1);
    QTest::keyClick(products(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(basketNames(), (QStringList{"醉排骨", "荔枝肉"}));

    // Esc empties the buffer and leaves the window open.
    QTest::keyClicks(products(), "q");
    QTest::keyClick(products(), Qt::Key_Escape);
    EXPECT_EQ(panel()->search().buffer(), "");
    EXPECT_TRUE(window->isVisible());
    // The footer adds up the two remaining lines: quantity 2 and subtotal 50.50.
    EXPECT_EQ(find<QLabel>("lbBasketFooter")->text(), "数量：2    小计：50.50    共 2 项");
}

TEST_F(OrderWindowTest, AQuickCodeIsLookedUpAcrossTheCatalogueAndAnUnknownOneAddsNothing)
{
    openForCaller(-999, OrderType::Delivery, "13900001111");
    auto* categories = find<QListWidget>("lvCategories");
    QTest::keyClicks(products(), "zp");
    QTest::keyClick(products(), Qt::Key_Return);

    // The soup is in the second category: typing its code shows that category.
    QTest::keyClicks(products(), "yw");
    // The code is looked up in every category, and the matching category becomes current so its
    // dish can be focused.
    EXPECT_EQ(categories->currentRow(), 1);
    EXPECT_EQ(find<QLabel>("lbProductTitle")->text(), "汤类");
    QTest::keyClick(products(), Qt::Key_Return);
    EXPECT_EQ(basketNames(), (QStringList{"醉排骨", "鱼丸汤"}));
    EXPECT_TRUE(prompter.shown.isEmpty());

    // A code no dish has, also one that first matched and then went on: nothing is added or
    // removed, and the operator is told.
    for (const char* code : {"qq", "ywx"}) {
        QTest::keyClicks(products(), code);
        QTest::keyClick(products(), Qt::Key_Return);
        EXPECT_EQ(basketNames(), (QStringList{"醉排骨", "鱼丸汤"})) << code;
        EXPECT_EQ(prompter.shown.value(prompter.shown.size() - 1), QString("没有找到菜品: ") + code);
        EXPECT_EQ(panel()->search().buffer(), "");
    }
    // An unknown code with Shift+Enter in the basket removes nothing. It gives the third message:
    // two from the loop, then this one.
    QTest::keyClicks(basket(), "lzr");
    QTest::keyClick(basket(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(basketNames(), (QStringList{"醉排骨", "鱼丸汤"}));
    EXPECT_EQ(prompter.shown.size(), 3);
    EXPECT_EQ(prompter.shown.last(), "没有找到菜品: lzr");
}

TEST_F(OrderWindowTest, RestoringTheWindowKeepsTheOrderBeingTakenAndShowingItAgainStartsAfresh)
{
    openForCaller(-999, OrderType::Delivery, "13900001111");
    QTest::keyClicks(products(), "zp");
    QTest::keyClick(products(), Qt::Key_Return);
    ASSERT_EQ(basketNames(), QStringList{"醉排骨"});

    // The window system shows a window again after it was minimised with the main window.
    // (sendEvent would clear the mark, so the event goes through notify() as the system's do.)
    QShowEvent restored;
    // Marks the event as coming from the window system, so the window treats it as a restore and
    // keeps the basket instead of starting a fresh order.
    QSpontaneKeyEvent::setSpontaneous(&restored);
    QCoreApplication::instance()->notify(window.get(), &restored);
    EXPECT_EQ(basketNames(), QStringList{"醉排骨"}) << "the operator's basket survives a restore";

    window->hide();
    // Hiding and then opening for a new caller clears the basket, unlike the restore above.
    openForCaller(-999, OrderType::Delivery, "13900002222");
    EXPECT_TRUE(basketNames().isEmpty()) << "the next caller's order starts empty";
}

TEST_F(OrderWindowTest, RequirementAndQuantityGoIntoTheLineAndTheRowResets)
{
    openForCaller(-999, OrderType::Delivery, "");
    // The chosen requirement adds 20000 raw (2.00) to the unit price.
    picker.answer = RequirementPicker::Choice{"加饭", Money::fromRaw(20000)};
    QAbstractItemModel* model = products()->model();
    ASSERT_TRUE(model->setData(model->index(1, ProductListModel::Quantity), 3));
    // A quantity of 0 is refused, so row 1 keeps the 3 set just before.
    EXPECT_FALSE(model->setData(model->index(1, ProductListModel::Quantity), 0)); // at least 1
    panel()->pickRequirement(1);
    EXPECT_EQ(picker.shown, 1);
    // After picking, the current column moves to the Order column of the product grid.
    EXPECT_EQ(products()->currentIndex().column(), int(ProductListModel::Order));
    panel()->addFocusedProduct();
    ASSERT_EQ(panel()->draft().lines().size(), 1);
    const BasketLine& line = panel()->draft().lines()[0];
    // The expected 14.50 is 12.50 plus 2.00; with quantity 3 the subtotal is 43.50.
    EXPECT_EQ(line.unitPrice.format(), "14.50");
    EXPECT_EQ(line.subtotal.format(), "43.50");
    EXPECT_EQ(line.requirement, "加饭");
    // Adding the line resets the row to quantity 1 and no requirement.
    EXPECT_EQ(model->index(1, ProductListModel::Quantity).data().toInt(), 1);
    EXPECT_EQ(model->index(1, ProductListModel::Requirement).data().toString(), "");

    // A cancelled picker leaves the row as it was.
    picker.answer.reset();
    // With no answer the picker acts as cancelled, so row 0 keeps an empty requirement.
    panel()->pickRequirement(0);
    EXPECT_EQ(model->index(0, ProductListModel::Requirement).data().toString(), "");
}

TEST_F(OrderWindowTest, KnownCustomerFillsTheHeaderAndTheDeliveryLimitSetsTheTime)
{
    shop.folder.exec(
        "insert into cust_info(cust_id, cust_name, addr, addr2) values(3, '王建国', '五四路', '东街')");
    // The customer has two phones. With no caller number the header shows the first one.
    shop.folder.exec("insert into cust_phone(cust_id, Tel) values(3, '13905912345'), (3, '059187654321')");
    openForCaller(3, OrderType::Delivery, "");
    EXPECT_EQ(find<QLineEdit>("edCustName")->text(), "王建国");
    EXPECT_EQ(find<QComboBox>("cbShipTel")->currentText(), "13905912345"); // no caller number: the first
    EXPECT_EQ(find<QComboBox>("cbShipTel")->count(), 2);
    EXPECT_EQ(find<QComboBox>("cbShipAddr")->currentText(), "五四路");
    EXPECT_EQ(find<QComboBox>("cbPayment")->currentIndex(), 0);
    auto* limit = find<QComboBox>("cbShipLimit");
    limit->setCurrentIndex(4);
    // Entry 4 sets the delivery time 90 minutes after the clock: 11:40 becomes 13:10.
    emit limit->activated(4); // "1.5小时内"
    EXPECT_EQ(find<QDateTimeEdit>("deShipDate")->dateTime(), QDateTime(QDate(2026, 12, 13), QTime(13, 10)));

    // Every show starts afresh: the next caller is unknown.
    window->hide();
    // An unknown caller gets an empty name, the caller's number as the phone and no stored
    // addresses.
    openForCaller(-999, OrderType::Delivery, "0591-1234");
    EXPECT_EQ(find<QLineEdit>("edCustName")->text(), "");
    EXPECT_EQ(find<QComboBox>("cbShipTel")->currentText(), "0591-1234");
    EXPECT_EQ(find<QComboBox>("cbShipAddr")->count(), 0);
}

TEST_F(OrderWindowTest, SaveResultsDecideWhatTheWindowDoes)
{
    // Call id 31 must end up in the saved order's call_id column.
    openForCaller(-999, OrderType::Delivery, "13900001111", 31);
    // Empty name and address stop the save with the first message. An empty basket stops it with
    // the second, and the window stays open.
    window->saveOrder();
    EXPECT_EQ(prompter.shown.value(0), "客户名称和送餐地址不能为空，请输入");
    find<QLineEdit>("edCustName")->setText("新客户");
    find<QComboBox>("cbShipAddr")->setEditText("学府路1号");
    window->saveOrder();
    EXPECT_EQ(prompter.shown.value(1), "订餐明细不能为空, 请订餐");
    EXPECT_TRUE(window->isVisible());

    panel()->addFocusedProduct();
    // The trigger makes inserting any detail line fail. The save must then keep the window, the
    // basket and the typed header.
    shop.folder.exec(
        "create trigger no_lines before insert on Order_detail begin select raise(abort, 'locked'); end");
    window->saveOrder();
    EXPECT_TRUE(prompter.shown.value(2).startsWith("订单没有保存："))
        << prompter.shown.value(2).toStdString();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(panel()->draft().lines().size(), 1);
    EXPECT_EQ(find<QLineEdit>("edCustName")->text(), "新客户");
    // No customer row exists, so the customer insert was rolled back together with the order.
    EXPECT_EQ(shop.count("select count(*) from cust_info"), 0);

    shop.folder.exec("drop trigger no_lines");
    window->saveOrder();
    ASSERT_EQ(sink.saved.size(), 1);
    // `hideAfterSave` hides the window after the save, and the saved id is the one handed to the
    // sink.
    EXPECT_FALSE(window->isVisible()); // pooled: hidden, ready for the next call
    EXPECT_EQ(window->params().orderId, sink.saved[0]);
    EXPECT_EQ(find<QLabel>("lbOrderNo")->text(), QString("（订单号：%1）").arg(sink.saved[0]));
    // The stored row holds the typed name, the caller's number as ship_tel, the call id and the
    // clock's time in 'yyyy-MM-dd HH:mm:ss' form.
    EXPECT_EQ(shop.folder.scalar("select cust_name||'|'||ship_tel||'|'||call_id||'|'||sale_time from orders")
                  .toString(),
              "新客户|13900001111|31|2026-12-13 11:40:00");
    // The caller's number is also stored as the new customer's phone.
    EXPECT_EQ(shop.folder.scalar("select Tel from cust_phone").toString(), "13900001111");
}

TEST_F(OrderWindowTest, PickUpHidesTheHeaderAndEditingKeepsTheStoredType)
{
    // A pick-up order shows no delivery header.
    openForCaller(-999, OrderType::PickUp, "139");
    EXPECT_FALSE(find<QWidget>("vgHeader")->isVisible());
    panel()->addFocusedProduct();
    window->saveOrder();
    ASSERT_EQ(sink.saved.size(), 1);
    const int orderId = sink.saved[0];

    // The editor opened by an order list passes no type: the stored pick-up type stays.
    TfrmNewOrder editor(services);
    editor.params().edit = true;
    editor.params().orderId = orderId;
    editor.params().custId = -999;
    editor.show();
    EXPECT_EQ(editor.windowTitle(), "修改订餐");
    EXPECT_FALSE(editor.findChild<QWidget*>("vgHeader")->isVisible());
    EXPECT_EQ(editor.findChild<QLabel*>("lbOrderNo")->text(), QString("（订单号：%1）").arg(orderId));
    ASSERT_EQ(editor.panel()->draft().lines().size(), 1);
    editor.panel()->addFocusedProduct();
    editor.saveOrder();
    // The expected type 2 is what the pick-up save stored. The two lines are the saved one plus
    // the one added while editing.
    EXPECT_EQ(shop.folder.scalar("select order_type||'|'||(select count(*) from Order_detail) from orders")
                  .toString(),
              "2|2");
    EXPECT_EQ(editor.result(), QDialog::Accepted);

    // A missing order opens as a new one for an unknown customer.
    TfrmNewOrder missing(services);
    missing.params().edit = true;
    missing.params().orderId = 999;
    missing.params().custId = 3;
    missing.show();
    EXPECT_FALSE(missing.panel()->params().edit);
    EXPECT_EQ(missing.panel()->params().custId, -999);
    EXPECT_EQ(missing.findChild<QLabel*>("lbOrderNo")->text(), "");
}

// Orders written by other tools hold their times in other forms SQLite reads, and payment
// methods may have been deleted since. Editing such an order keeps what the operator did not
// change exactly as stored; what the operator changed is written in the stored form.
TEST_F(OrderWindowTest, EditingKeepsTheStoredTimesAndWritesOnlyWhatChanged)
{
    struct Case
    {
        const char* saleTime;
        const char* shipDate;
    };
    // The stored times take several forms: a 'T' separator, a one-digit hour, no seconds, a ship
    // date holding only a time, and the plain form.
    const Case cases[] = {{"2026-01-05T10:00:00", "2026-01-05T10:45:00"},
                          {"2026-01-05 9:00:00", "2026-01-05 9:30"},
                          {"2026-01-05 10:00", "11:15:00"},
                          {"2026-01-05 10:00:00", "2026-01-05 10:45:00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saleTime);
        // Payment 4242 is inserted as is and must read back unchanged after each save.
        shop.folder.exec(
            "insert into orders(cust_id, cust_name, sale_time, ship_date, ship_addr, ship_tel, status, "
            "order_type, payment, total_price) values(-999, '王五', ?, ?, '五一路', '139', 0, 0, 4242, 0)",
            {QString::fromLatin1(c.saleTime), QString::fromLatin1(c.shipDate)});
        const int orderId = shop.folder.scalar("select max(order_id) from orders").toInt();
        TfrmNewOrder editor(services);
        editor.params().edit = true;
        editor.params().orderId = orderId;
        editor.show();
        // The sale time is read with `DateText::fromAnyText`, so every stored form gives the same
        // value the test computes from the same text.
        EXPECT_EQ(editor.panel()->draft().header.saleTime,
                  DateText::fromAnyText(QString::fromLatin1(c.saleTime)));
        // Adding a line gives the save something to write while the times and payment stay
        // untouched.
        editor.panel()->addFocusedProduct();
        editor.saveOrder();
        ASSERT_EQ(editor.result(), QDialog::Accepted);
        EXPECT_EQ(
            shop.folder
                .scalar("select sale_time || '|' || ship_date || '|' || payment from orders where order_id=?",
                        {orderId})
                .toString(),
            QStringLiteral("%1|%2|4242")
                .arg(QString::fromLatin1(c.saleTime), QString::fromLatin1(c.shipDate)));
        EXPECT_EQ(shop.folder.scalar("select count(*) from Order_detail where order_id=?", {orderId}).toInt(),
                  1);

        // A delivery time the operator sets is written, in the stored form, and nothing else.
        TfrmNewOrder again(services);
        again.params().edit = true;
        again.params().orderId = orderId;
        again.show();
        auto* shipDate = again.findChild<QDateTimeEdit*>("deShipDate");
        // Only the time of the delivery edit changes. substr(ship_date, 11) takes everything after
        // a 10-character date, so a written "2026-01-05 12:05:00" reads " 12:05:00", and every
        // case must give that while sale_time and payment stay as inserted.
        shipDate->setTime(QTime(12, 5));
        again.saveOrder();
        EXPECT_EQ(
            shop.folder
                .scalar("select sale_time || '|' || substr(ship_date, 11) || '|' || payment from orders "
                        "where order_id=?",
                        {orderId})
                .toString(),
            QStringLiteral("%1| 12:05:00|4242").arg(QString::fromLatin1(c.saleTime)));
    }
}

TEST_F(OrderWindowTest, EditorIsRefusedToOtherUsersAndForSettledOrders)
{
    // Order 1 is settled. With the fixture's values the refusal is for the settled order; with
    // user 4 it is the administrator-only message, and both calls return false.
    shop.folder.exec("insert into orders(order_id, status) values(1, 1)");
    EXPECT_FALSE(OrderEntry::openOrderEditor(nullptr, services, 1, -999));
    values.CurrentUserId = 4;
    EXPECT_FALSE(OrderEntry::openOrderEditor(nullptr, services, 1, -999));
    EXPECT_EQ(prompter.shown, (QStringList{"该订单已经结算，不能修改", "只有管理员才可以修改"}));
}

TEST(SelOrderType, FirstItemIsDeliveryTheSecondPickUp)
{
    TfrmSelOrderType dialog;
    EXPECT_EQ(dialog.windowTitle(), "选择订餐类型");
    // The dialog starts on delivery. Choosing row 1, whose text is "自  取", switches it to pick-up.
    EXPECT_EQ(dialog.orderType(), OrderType::Delivery);
    auto* list = dialog.findChild<QListWidget*>("lbOrderTypes");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->item(1)->text(), "自  取");
    list->setCurrentRow(1);
    EXPECT_EQ(dialog.orderType(), OrderType::PickUp);
}
