// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/AppContext.h"
#include "core/ProgramValues.h"
#include "common/Clock.h"
#include "common/ui/Prompter.h"
#include "customers/NumberLocation.h"
#include "support/FakeLineView.h"
#include "support/TempDataFolder.h"
#include "telephony/CallLogRepository.h"
#include "telephony/FakeOrderWindow.h"
#include "telephony/LineEngine.h"
#include "telephony/SimVoiceBox.h"
#include "telephony/VoiceServices.h"
#include "telephony/ui/CallWindowHooks.h"
#include "telephony/ui/InCallWindowFactory.h"
#include "telephony/ui/TfrmInCall.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QHeaderView>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// One line on a simulated box with the real call window, over a shop with two customers.
class InCallWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Two customers. Only 李四 (id 2) has orders, so 张三 (id 1) serves the tests that need a
        // customer with a phone but no history.
        data.exec("insert into cust_info(cust_id,cust_name,addr) "
                  "values(1,'张三','福州路1号'),(2,'李四','鼓楼路8号')");
        // 张三's number carries the 0591 prefix, so the logged-call and records tests can find a
        // customer from a full long-distance number.
        data.addPhone(1, "059187654321");
        data.addPhone(2, "87654321");
        data.exec("insert into product(product_id,product_name) values(1,'宫保鸡丁'),(2,'米饭')");
        // Order 2 is the later sale and still has status 0, so it is the modifiable "last order".
        // The totals give the expected statistics: 300000 + 145000 = 445000, shown as 44.50元, and
        // order 2 alone as 14.50元.
        data.exec("insert into orders(order_id,cust_id,sale_time,total_price,status) values"
                  "(1,2,'2026-01-02 12:00:00',300000,1),(2,2,'2026-01-04 12:00:00',145000,0)");
        // 宫保鸡丁 appears in both orders, which makes it the favourite with "2次". Order 2's two lines
        // fill grdLastOrder. Their prices 125000 and 20000 appear as 12.5 and 2 in the order
        // window's list, and as 2.00 in the grid's second row.
        data.exec("insert into Order_detail(order_id,product_id,product_name,price,amount,total) values"
                  "(1,1,'宫保鸡丁',125000,2,250000),(1,2,'米饭',25000,2,50000),"
                  "(2,1,'宫保鸡丁',125000,1,125000),(2,2,'米饭',20000,1,20000)");

        // The simulated box is initialized before the engine is built on it.
        box.initialize();
        EngineSettings settings;
        settings.ProgramFolder = data.path();
        // Recordings go under the temporary data folder, so each test starts with an empty
        // wavefile folder.
        settings.RecordFolder = data.file("wavefile/");
        engine = std::make_unique<LineEngine>(&box, clock, data.db(), log, voice, display, settings);
        context.database = &data.database();
        context.values = &values;
        context.clock = &clock;
        // The hook reads the `pick` member only when the window calls it, so a test may set `pick`
        // after SetUp. While `pick` is empty the hook answers false.
        CallWindowHooks hooks;
        hooks.pickCustomer = [this](QWidget* callWindow, const QString& number) {
            return pick && pick(callWindow, number);
        };
        // Every order window the window creates is a FakeOrderWindow, which is what lets
        // orderWindow() cast them back.
        window = std::make_unique<TfrmInCall>(
            context, areaCodes, &mainWindow, [] { return std::make_unique<FakeOrderWindow>(); }, hooks);
        window->attach(engine.get(), engine->addLine(0, 1, window.get()));
        engine->setDeviceOpen(true);
        engine->start();
    }

    // A missing child fails the test with its object name in the message. The null pointer is
    // still returned.
    template <typename T> T* child(const char* name) const
    {
        T* w = window->findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString row(const char* name) const { return child<QLineEdit>(name)->text(); }
    // The static_cast holds only because the factory given to the window in SetUp makes nothing
    // but FakeOrderWindow.
    FakeOrderWindow* orderWindow(int i)
    {
        return static_cast<FakeOrderWindow*>(window->orderWindows().window(i));
    }
    // Lets the line poll run for `ms` of virtual time.
    void run(int ms) { clock.advance(ms); }

    // Members are built in declaration order and destroyed in reverse. The clock comes before the
    // box that uses it, and the data folder before the log on its database. The engine and window
    // are destroyed before everything they were given.
    TempDataFolder data;
    VirtualClock clock;
    SimVoiceBox box{clock, 1};
    CallLogRepository log{data.db()};
    NullVoiceServices voice;
    FakeEngineDisplay display;
    ProgramValues values;
    AreaCodeCache areaCodes;
    AppContext context;
    // Empty unless a test assigns it. The hook in SetUp then reports that no customer was picked.
    CallWindowHooks::PickCustomer pick; // what the window's "查找已有客户" opens
    QWidget mainWindow;
    std::unique_ptr<TfrmInCall> window;
    std::unique_ptr<LineEngine> engine;
    // Records every message the window shows in `shown`, so refusals can be compared as text.
    ScopedScriptedPrompter prompter;
};

} // namespace

TEST_F(InCallWindowTest, IncomingCallShowsTheCallerAndRejectingLogsTheCustomer)
{
    // 400 ms of virtual time is two engine polls: one takes the ring and one the caller number.
    ASSERT_TRUE(box.startCall(0, "87654321"));
    run(400); // the ring, then the caller number
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "来电号码87654321... 线路1");
    EXPECT_EQ(row("veNbr"), "87654321");
    EXPECT_EQ(row("veCustName"), "李四");
    EXPECT_EQ(row("veAddr2"), "鼓楼路8号");
    EXPECT_EQ(engine->line(0).CustId, 2);
    // The summary line is built from 李四's two orders. Two orders total 44.50元, the favourite is
    // the dish present in both, and the latest order is order 2 at 14.50元.
    EXPECT_EQ(child<QPlainTextEdit>("veFav")->toPlainText().toStdString(),
              "订餐次数: [2次]  消费总额: [44.50元] \n最喜欢的菜:[宫保鸡丁]订了[2次]\n"
              "最近订餐：[2026-01-04 12:00:00] 消费额: [14.50元]");
    EXPECT_EQ(window->FavouriteText(), "最喜欢的菜:[宫保鸡丁]订了[2次]");
    // The latest order is not settled yet: it may be modified, and its two lines are listed.
    EXPECT_EQ(window->LastOrderId(), 2);
    EXPECT_TRUE(child<QPushButton>("btModifyOrder")->isEnabled());
    EXPECT_EQ(child<QTableView>("grdLastOrder")->model()->rowCount(), 2);
    EXPECT_EQ(child<QTableView>("grdLastOrder")->model()->index(1, 1).data().toString(), "2.00");

    // cxButton2 rejects a ringing call. The next poll acts on the request, hides the window and
    // stores the call with status 2, which is the status RejectedByButton also stores.
    child<QPushButton>("cxButton2")->click();
    run(200);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(
        data.scalar("select cust_id||' '||cust_name||' '||status||' '||GuiShuDi from call_info").toString(),
        "2 李四 2 未知");
}

TEST_F(InCallWindowTest, UnknownCallerAndLastOrderRules)
{
    // Setting the number by hand and calling showInFront runs the customer lookup without any call
    // on the box.
    engine->line(0).PhoneNumber = "13900000000";
    window->showInFront();
    EXPECT_EQ(row("veCustName"), "未知");
    EXPECT_TRUE(row("veAddr2").isEmpty());
    EXPECT_TRUE(child<QPlainTextEdit>("veFav")->toPlainText().isEmpty());
    // -999 marks "no customer" in the line and "no last order" in the window alike.
    EXPECT_EQ(engine->line(0).CustId, -999);
    EXPECT_EQ(window->LastOrderId(), -999);
    EXPECT_FALSE(child<QPushButton>("btModifyOrder")->isEnabled());
    EXPECT_EQ(child<QTableView>("grdLastOrder")->model()->rowCount(), 0);
    // The window is hidden so the next showInFront reads the changed order row again.
    window->hideWindow();

    // A settled latest order cannot be modified, though its lines are shown.
    data.exec("update orders set status=1 where order_id=2");
    engine->line(0).PhoneNumber = "87654321";
    window->showInFront();
    EXPECT_EQ(window->LastOrderId(), 2);
    EXPECT_FALSE(child<QPushButton>("btModifyOrder")->isEnabled());
    EXPECT_EQ(child<QTableView>("grdLastOrder")->model()->rowCount(), 2);
}

TEST_F(InCallWindowTest, CallButtonsSetRequestsOnlyInTheirStates)
{
    LineRecord& line = engine->line(0);
    // Each case names a button, the line state to click it in, and which requests the click must
    // leave set.
    struct Case
    {
        const char* button;
        LineStateCode state;
        bool answer, hangUp;
    };
    // The table covers both sides of each rule. The answer button acts only while ringing. Hang-up
    // acts only during a talk, incoming or outgoing. Reject acts when idle or ringing.
    const Case cases[] = {
        {"SpeedButton1", LineStateCode::Idle, false, false},
        {"SpeedButton1", LineStateCode::Ringing, true, false},
        {"SpeedButton1", LineStateCode::Talking, false, false},
        {"btHangup", LineStateCode::Ringing, false, false},
        {"btHangup", LineStateCode::Idle, false, false},
        {"btHangup", LineStateCode::Talking, false, true},
        {"btHangup", LineStateCode::OutgoingTalk, false, true},
        {"cxButton2", LineStateCode::Idle, false, true},
        {"cxButton2", LineStateCode::Ringing, false, true},
    };
    for (const Case& c : cases) {
        line.LineState = c.state;
        // Both requests are cleared before every click, so each check sees only that one click's
        // effect.
        line.AnswerRequest = line.HangUpRequest = false;
        child<QPushButton>(c.button)->click();
        EXPECT_EQ(line.AnswerRequest, c.answer) << c.button << " in state " << c.state;
        EXPECT_EQ(line.HangUpRequest, c.hangUp) << c.button << " in state " << c.state;
    }
    // The line goes back to idle before the don't-record button is tried.
    line.LineState = LineStateCode::Idle;

    child<QPushButton>("cxButton1")->click();
    // One click sets NoRecord and disables the button, so the request cannot be toggled back
    // during the call.
    EXPECT_TRUE(line.NoRecord);
    EXPECT_FALSE(child<QPushButton>("cxButton1")->isEnabled());
}

TEST_F(InCallWindowTest, NinthOrderWindowIsRefusedWithTheWarningOfItsType)
{
    engine->line(0).PhoneNumber = "87654321";
    window->showInFront();
    // Fills every window of the pool. The first five take type 0 orders from AdvGlowButton1 and
    // the rest take type 2 orders from AdvGlowButton2.
    for (int i = 0; i < OrderWindowPool::Size; ++i)
        child<QPushButton>(i < 5 ? "AdvGlowButton1" : "AdvGlowButton2")->click();
    EXPECT_TRUE(prompter.shown.isEmpty());
    EXPECT_EQ(orderWindow(0)->custId, 2);
    EXPECT_EQ(orderWindow(0)->orderType, 0);
    EXPECT_EQ(orderWindow(0)->phone, "87654321");
    EXPECT_EQ(orderWindow(7)->orderType, 2);
    // The favourite line comes first, then one line per item of the latest order, order 2.
    EXPECT_EQ(orderWindow(0)->lastOrder,
              (QStringList{"最喜欢的菜:[宫保鸡丁]订了[2次]", "宫保鸡丁     单价[12.5]      数量[1]",
                           "米饭     单价[2]      数量[1]"}));

    // With the pool full, each button refuses with its own warning text.
    child<QPushButton>("AdvGlowButton1")->click();
    child<QPushButton>("AdvGlowButton2")->click();
    EXPECT_EQ(prompter.shown, (QStringList{"订单窗口已满，请保存当前订单后再继续！",
                                           "订单窗口已满，请保存原有订单后再继续！"}));

    // Saving an order hides its window, which takes the next order.
    orderWindow(3)->showing = false;
    // Window 3 is the only one no longer showing, so it takes the new order with no warning.
    child<QPushButton>("AdvGlowButton2")->click();
    EXPECT_EQ(prompter.shown.size(), 2);
    EXPECT_EQ(orderWindow(3)->orderType, 2);
}

TEST_F(InCallWindowTest, OnlyTheAdministratorModifiesTheLastOrder)
{
    std::vector<std::pair<int, int>> modified;
    // The modifier records which customer and order it was asked for. It then settles the order,
    // so the refreshed page must disable the button.
    window->setOrderModifier([&](QWidget*, int custId, int orderId) {
        modified.emplace_back(custId, orderId);
        data.exec("update orders set status=1 where order_id=?", {orderId});
        return true;
    });
    engine->line(0).PhoneNumber = "87654321";
    window->showInFront();

    // Any user id but 0 is refused here. With 3 the modifier is never called.
    values.CurrentUserId = 3;
    child<QPushButton>("btModifyOrder")->click();
    EXPECT_EQ(prompter.shown, QStringList{"只有管理员才可以修改"});
    EXPECT_TRUE(modified.empty());

    // Id 0 is accepted. The modifier gets customer 2 and its unsettled order 2.
    values.CurrentUserId = 0;
    child<QPushButton>("btModifyOrder")->click();
    EXPECT_EQ(modified, (std::vector<std::pair<int, int>>{{2, 2}}));
    // The customer page was refreshed: the order is settled now.
    EXPECT_FALSE(child<QPushButton>("btModifyOrder")->isEnabled());
}

TEST_F(InCallWindowTest, CallsPageShowsTheCallsWithTheirCountAndHidesTheDetailColumns)
{
    // Call 2 came from another number but belongs to customer 2. Call 3 came from 李四's number but
    // has no customer. The page must list calls by customer, not by number.
    data.exec("insert into "
              "call_info(call_id,start_time,call_tel,cust_id,cust_name,call_type,status,call_dur) values"
              "(1,'2026-01-01 10:00:00','87654321',2,'李四',0,0,0),"
              "(2,'2026-01-02 10:00:00','13700000000',2,'李四',1,1,65),"
              "(3,'2026-01-03 10:00:00','87654321',-999,'未知',0,1,5)");
    engine->line(0).PhoneNumber = "87654321";
    window->showInFront();
    // Page 3 of pcMain is the calls page.
    child<QTabWidget>("pcMain")->setCurrentIndex(3);

    QTableView* grid = child<QTableView>("grdCalls");
    ASSERT_EQ(grid->model()->rowCount(), 2); // the customer's calls, whatever number they came from
    // The newest call, call 2, is first. Its outgoing type shows as 呼出, and call 1's status 0
    // shows as 未接.
    EXPECT_EQ(grid->model()->index(0, 3).data().toString(), "呼出");
    EXPECT_EQ(grid->model()->index(1, 3).data().toString(), "未接");
    EXPECT_EQ(child<QLabel>("lbCallCount")->text(), "通话次数:2");
    QStringList shown;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (!grid->isColumnHidden(c))
            shown << grid->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(shown, (QStringList{"客户名", "电话号码", "时间", "状态", "通话备注"}));

    // Back on the first page the customer rows are read again.
    data.exec("update cust_info set cust_name='李四新' where cust_id=2");
    // Going back to the first page reads the customer row again, so the renamed customer appears.
    window->showFirstPage();
    EXPECT_EQ(row("veCustName"), "李四新");
}

TEST_F(InCallWindowTest, DialRefusalsAreShown)
{
    // The window passes on the engine's refusal text for an idle line with no headset and the
    // handset down.
    window->AutoCall("87654321"); // idle line, no headset
    EXPECT_EQ(prompter.shown, QStringList{"请先拿起话筒"});

    // A window never attached to an engine refuses every dial with 没有设备.
    TfrmInCall unattached(context, areaCodes, &mainWindow);
    unattached.AutoCall("87654321");
    EXPECT_EQ(prompter.shown.last(), "没有设备");
}

TEST_F(InCallWindowTest, LocatesNumbersWithTheAreaCodesItWasGiven)
{
    // The window answers from the start-up's cached codes, not from the table.
    data.exec("insert into area_code(area_code,name,province) values('0592','厦门','福建')");
    // The window answers only from the cache it is given. 0592 is in the table but not in the
    // cache, so it is not found.
    const AreaCodeCache codes({{"0591", "福州", "福建"}});
    TfrmInCall located(context, codes, &mainWindow);
    EXPECT_EQ(located.LocateNumber("059187654321"), "福建福州");
    // A number with no cached code gives an empty location. A number as short as "12" gives 未知区域
    // instead.
    EXPECT_EQ(located.LocateNumber("059287654321"), "");
    EXPECT_EQ(located.LocateNumber("12"), "未知区域");
}

TEST_F(InCallWindowTest, DetailViewOfALoggedCall)
{
    bool inspected = false;
    // showLoggedCall runs a modal loop. The checks run from a zero timer inside that loop, and
    // reject() ends it. `inspected` proves the timer fired on the dialog.
    QTimer::singleShot(0, [&] {
        auto* view = qobject_cast<TfrmInCall*>(QApplication::activeModalWidget());
        ASSERT_NE(view, nullptr);
        inspected = true;
        EXPECT_EQ(view->windowTitle(), "查看通话详细信息");
        EXPECT_TRUE(view->isDetailView());
        auto* pages = view->findChild<QTabWidget*>("pcMain");
        EXPECT_EQ(pages->currentIndex(), 0);
        EXPECT_TRUE(pages->isTabVisible(0));
        EXPECT_FALSE(pages->isTabVisible(1));
        EXPECT_FALSE(pages->isTabVisible(2));
        EXPECT_TRUE(pages->isTabVisible(3));
        // The detail view hides every call button, since there is no live call to answer or end.
        for (const char* name : {"SpeedButton1", "btHangup", "cxButton2", "cxButton1"})
            EXPECT_TRUE(view->findChild<QPushButton*>(name)->isHidden()) << name;
        EXPECT_EQ(view->findChild<QLineEdit*>("veCustName")->text(), "张三");
        view->reject();
    });
    // Logged as an unknown caller; the number now belongs to 张三.
    const TfrmInCall::Settled settled =
        TfrmInCall::showLoggedCall(context, areaCodes, {7, "059187654321", 0, -999}, &mainWindow);
    EXPECT_TRUE(inspected);
    EXPECT_EQ(settled.custId, 1);
    EXPECT_EQ(settled.custName, "张三");
}

TEST(InCallWindowFactory, EachLineGetsItsOwnWindow)
{
    TempDataFolder data;
    data.exec("insert into cust_info(cust_id,cust_name) values(2,'李四')");
    data.addPhone(2, "87654321");
    VirtualClock clock;
    SimVoiceBox box(clock, 2);
    box.initialize();
    CallLogRepository log(data.db());
    NullVoiceServices voice;
    FakeEngineDisplay display;
    ProgramValues values;
    AppContext context;
    context.database = &data.database();
    context.values = &values;
    const AreaCodeCache areaCodes({{"0591", "福州", "福建"}});
    QWidget mainWindow;
    InCallWindowFactory factory(context, &mainWindow);
    factory.setAreaCodes(&areaCodes);
    // Built with default settings and two channels. Each line gets the window the factory makes
    // for it.
    LineEngine engine(&box, clock, data.db(), log, voice, display, {});
    for (int channel = 0; channel < 2; ++channel)
        engine.addLine(channel, channel + 1, factory.createLineWindow(engine, engine.LineCount()));
    engine.setDeviceOpen(true);
    engine.start();

    ASSERT_TRUE(box.startCall(1, "87654321"));
    clock.advance(400);
    ASSERT_NE(factory.window(1), nullptr);
    EXPECT_TRUE(factory.window(1)->isVisible());
    EXPECT_EQ(factory.window(1)->findChild<QLineEdit*>("veCustName")->text(), "李四");
    EXPECT_EQ(engine.line(1).CustId, 2);
    EXPECT_FALSE(factory.window(0)->isVisible());
    EXPECT_EQ(engine.line(0).CustId, -999);
    // Window 0 never had a call, yet it locates numbers from the codes given to the factory by
    // setAreaCodes.
    EXPECT_EQ(factory.window(0)->LocateNumber("059112345678"), "福建福州");

    engine.stop();
    // Destroys the windows, empties the factory's slots and leaves no call window among
    // mainWindow's children.
    factory.destroyLineWindows();
    EXPECT_EQ(factory.window(0), nullptr);
    EXPECT_TRUE(mainWindow.findChildren<TfrmInCall*>().isEmpty());
}

TEST_F(InCallWindowTest, FiveLastOrderLinesAndTheCallColumnsFitTheWindow)
{
    data.exec("insert into product(product_id,product_name) values(3,'鱼香肉丝'),(4,'酸辣土豆丝'),(5,'冬瓜排骨汤')");
    // Order 3 is now the latest, with five lines, some with special requests. Each of its rows
    // must fit in the grid without scrolling.
    data.exec("insert into orders(order_id,cust_id,sale_time,total_price,status) values"
              "(3,2,'2026-01-06 12:00:00',500000,0)");
    data.exec("insert into Order_detail(order_id,product_id,product_name,price,amount,total,special_desc) values"
              "(3,1,'宫保鸡丁',125000,1,125000,'少辣'),(3,2,'米饭',20000,3,60000,''),"
              "(3,3,'鱼香肉丝',150000,1,150000,'不要葱'),(3,4,'酸辣土豆丝',80000,1,80000,''),"
              "(3,5,'冬瓜排骨汤',85000,1,85000,'')");
    // One logged call with a very long remark. The remark column must absorb the extra text rather
    // than widen the page.
    data.exec("insert into call_info(call_id,start_time,call_tel,cust_name,cust_id,call_type,status,remark) values"
              "(1,'2026-01-06 11:58:00','87654321','李四',2,0,1,"
              "'客户说下次要提前半小时送到，楼下门禁密码是1234，送到后请打电话，不要按门铃，孩子在睡觉')");
    ASSERT_TRUE(box.startCall(0, "87654321"));
    run(400);
    ASSERT_TRUE(window->isVisible());

    auto* lastOrder = child<QTableView>("grdLastOrder");
    ASSERT_EQ(lastOrder->model()->rowCount(), 5);
    // A row is cut off when its bottom edge, its viewport position plus its height, lies below the
    // viewport.
    for (int row = 0; row < 5; ++row)
        EXPECT_LE(lastOrder->rowViewportPosition(row) + lastOrder->rowHeight(row), lastOrder->viewport()->height())
            << "order line " << row + 1 << " is cut off";

    child<QTabWidget>("pcMain")->setCurrentIndex(3);
    auto* calls = child<QTableView>("grdCalls");
    ASSERT_EQ(calls->model()->rowCount(), 1);
    int width = 0;
    for (int column = 0; column < calls->model()->columnCount(); ++column) {
        if (calls->isColumnHidden(column))
            continue;
        // Only shown columns count toward the width that must fit the viewport.
        width += calls->columnWidth(column);
        // Every column but the remark shows its texts whole; the remark takes what is left.
        if (column != 4) {
            // A column needs the wider of its cell's size hint and its header's.
            const int needed = std::max(calls->sizeHintForIndex(calls->model()->index(0, column)).width(),
                                        calls->horizontalHeader()->sectionSizeHint(column));
            EXPECT_GE(calls->columnWidth(column), needed) << "column " << column;
        }
    }
    // The shown widths must add up to no more than the viewport, so the horizontal scroll bar has
    // nothing to scroll.
    EXPECT_LE(width, calls->viewport()->width()) << "the calls page scrolls sideways";
    EXPECT_EQ(calls->horizontalScrollBar()->maximum(), 0);
}

// A database error in the lookup names nobody: the window shows no customer, the status bar
// says why, and the call is stored without a customer.
TEST_F(InCallWindowTest, LookupErrorLeavesTheCustomerUnset)
{
    // Renaming the phone table makes the caller lookup query fail without touching the other
    // tables.
    data.exec("alter table cust_phone rename to cust_phone_away");
    ASSERT_TRUE(box.startCall(0, "87654321"));
    run(400);
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(row("veNbr"), "87654321");
    // After a failed lookup the name is left empty, not set to the 未知 shown for callers who are
    // simply not found.
    EXPECT_EQ(row("veCustName"), "");
    EXPECT_TRUE(engine->line(0).LookupFailed);
    ASSERT_FALSE(display.statusHistory.isEmpty());
    EXPECT_TRUE(display.statusHistory.last().contains("线路1查询来电客户失败："))
        << display.statusHistory.last().toStdString();
    // Ending the call stores it. A failed lookup stores nulls, where an unknown caller stores -999
    // and 未知.
    box.stopCall(0);
    run(200);
    EXPECT_EQ(data.scalar("select coalesce(cust_id,'null')||'|'||coalesce(cust_name,'null') from call_info")
                  .toString(),
              "null|null");
}

// The customer search opened from the window ends with the call: left open it would block the
// next call's window, and it attaches nothing.
TEST_F(InCallWindowTest, TheCustomerSearchEndsWithTheCall)
{
    // The QPointer turns null if the dialog is deleted, so ASSERT_TRUE(search) shows the dialog
    // still exists after it was closed.
    QPointer<QDialog> search;
    int result = -1;
    pick = [&](QWidget* callWindow, const QString&) {
        search = new QDialog(callWindow);
        search->setModal(true);
        // exec() blocks inside the button's click until the dialog is closed. The result tells
        // whether the dialog was accepted or closed some other way.
        result = search->exec();
        return result == QDialog::Accepted;
    };
    ASSERT_TRUE(box.startCall(0, "87654321"));
    run(400);
    ASSERT_TRUE(window->isVisible());
    // Runs inside the search dialog's loop. The caller hangs up and one poll ends the call, which
    // must close the search.
    QTimer::singleShot(0, [&] {
        box.stopCall(0); // the caller gives up while the operator searches
        run(200);
    });
    // A backstop on a real timer. If the call's end did not close the search, accepting it here
    // makes the result check fail instead of hanging.
    QTimer::singleShot(3000, [&] { // keeps a failing run from waiting for ever
        if (search && search->isVisible())
            search->accept();
    });
    // Returns only after the search dialog's exec() has returned.
    child<QPushButton>("btFindCust")->click();
    EXPECT_FALSE(window->isVisible());
    ASSERT_TRUE(search);
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_FALSE(search->isVisible());
}

// "查看相关记录" of the customer screens: the customer's orders first, with the statistics and calls
// beside them, and nothing of a call to answer.
TEST_F(InCallWindowTest, CustomerRecordsShowTheOrdersStatisticsAndCallsOfTheCustomer)
{
    // One call for each customer. The records of customer 2 must show only call 5.
    data.exec("insert into call_info(call_id, start_time, call_tel, cust_id, cust_name, call_type, status) "
              "values(5, '2026-01-04 11:00:00', '87654321', 2, '李四', 0, 1), "
              "(6, '2026-01-04 11:30:00', '059187654321', 1, '张三', 0, 1)");
    QList<int> ordersFor;
    CallWindowHooks pages;
    // The orders page comes from this hook. It records which customer it was built for.
    pages.ordersView = [&](QWidget* parent, int custId) {
        ordersFor << custId;
        return new QWidget(parent);
    };
    bool inspected = false;
    QTimer::singleShot(0, [&] {
        auto* records = qobject_cast<TfrmInCall*>(QApplication::activeModalWidget());
        ASSERT_NE(records, nullptr);
        inspected = true;
        EXPECT_EQ(records->windowTitle(), "李四 通话及来往记录");
        auto* pages = records->findChild<QTabWidget*>("pcMain");
        ASSERT_NE(pages, nullptr);
        EXPECT_FALSE(pages->isTabVisible(0)) << "no customer page";
        EXPECT_EQ(pages->currentIndex(), 1) << "the orders page comes first";
        EXPECT_TRUE(pages->isTabVisible(2)) << "the statistics page stays available";
        for (const char* button : {"cxButton1", "cxButton2", "cxButton3", "cxButton4", "AdvGlowButton1",
                                   "AdvGlowButton2"}) {
            // A button the records view does not create is skipped. Any that exists must stay
            // hidden.
            if (auto* b = records->findChild<QPushButton*>(button)) {
                EXPECT_FALSE(b->isVisible()) << button;
            }
        }
        pages->setCurrentIndex(3);
        EXPECT_EQ(records->findChild<QTableView*>("grdCalls")->model()->rowCount(), 1) << "李四's call only";
        records->reject();
    });
    // Modal like showLoggedCall, so the checks above run from the zero timer inside its loop.
    TfrmInCall::showCustomerRecords(context, areaCodes, 2, "李四", &mainWindow, pages);
    EXPECT_TRUE(inspected);
    EXPECT_EQ(ordersFor, QList<int>{2});
}
