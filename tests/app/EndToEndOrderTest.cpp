// SPDX-License-Identifier: GPL-3.0-or-later
// The product's central job end to end on the real main window: an unknown caller rings, the
// operator takes a delivery order from the call window by quick codes, and the next call from
// that number pops up the new customer with the order.
#include "app/ui/OrdersWiring.h"
#include "app/ui/StartupSequence.h"
#include "app/ui/TMainForm.h"
#include "app/ui/TelephonyWiring.h"
#include "common/Clock.h"
#include "common/IniFile.h"
#include "common/PasswordHash.h"
#include "common/ui/Prompter.h"
#include "core/AppContext.h"
#include "core/ProgramValues.h"
#include "orders/ui/TfrmNewOrder.h"
#include "support/TempDataFolder.h"
#include "telephony/SimVoiceBox.h"
#include "telephony/ui/InCallWindowFactory.h"
#include "telephony/ui/TelephonyWorkspace.h"
#include "app/ui/TfrmFirst.h"
#include "telephony/ui/TfrmInCall.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

TEST(EndToEnd, UnknownCallerOrdersByQuickCodeAndIsKnownOnTheNextCall)
{
    TempDataFolder folder(DatabaseSetup{true, {}});
    folder.exec("update users set passwd=? where user_id=0", {PasswordHash::hash("open sesame")});
    IniFile conf(folder.file("conf.ini"));
    ASSERT_TRUE(conf.writeString("other", "voicebox", "sim"));
    ASSERT_TRUE(conf.writeInt("other", "simlines", 2));
    ASSERT_TRUE(conf.writeInt("other", "first", 0));

    ProgramValues values;
    values.ProgramFolder = folder.path();
    values.loadFromConf(conf);
    VirtualClock clock(QDateTime::currentDateTime());
    ScopedScriptedPrompter prompter;
    AppContext context{&folder.database(), &values, &conf, &clock, nullptr};
    StartupSequence startup(context);
    startup.setSplashMs(0);
    std::unique_ptr<TelephonyWorkspace> telephony;
    startup.setCreateWorkspace(
        [&](TMainForm& main) { telephony = startTelephony(context, main, startOrders(context, main)); });
    QTimer::singleShot(0, [] {
        QWidget* login = QApplication::activeModalWidget();
        ASSERT_NE(login, nullptr);
        login->findChild<QComboBox*>("cbUser")->setEditText("admin");
        login->findChild<QLineEdit*>("edPassword")->setText("open sesame");
        login->findChild<QAbstractButton*>("btLogin")->click();
    });
    TMainForm* main = startup.run();
    ASSERT_NE(main, nullptr) << prompter.shown.join('|').toStdString();
    auto* box = dynamic_cast<SimVoiceBox*>(telephony->voiceBox());
    ASSERT_NE(box, nullptr);
    TfrmInCall* callWindow = telephony->callWindows()->window(0);
    ASSERT_NE(callWindow, nullptr);

    const QString number = "13812345678";
    box->startCall(0, number);
    clock.advance(400);
    ASSERT_TRUE(callWindow->isVisible());
    EXPECT_EQ(callWindow->CustId(), -999);
    box->handsetOffHook(0);
    clock.advance(200);

    callWindow->findChild<QAbstractButton*>("AdvGlowButton1")->click(); // "增加外送订单(&A)"
    auto* orderWindow = dynamic_cast<TfrmNewOrder*>(callWindow->orderWindows().window(0));
    ASSERT_NE(orderWindow, nullptr);
    ASSERT_TRUE(orderWindow->isVisible());
    EXPECT_EQ(orderWindow->findChild<QComboBox*>("cbShipTel")->currentText(), number);
    auto* products = orderWindow->findChild<QTableView*>("grdProducts");
    QTest::keyClicks(products, "lzr");
    QTest::keyClick(products, Qt::Key_Return);
    QTest::keyClicks(products, "zpg");
    QTest::keyClick(products, Qt::Key_Return);
    orderWindow->findChild<QLineEdit*>("edCustName")->setText("钱多多");
    orderWindow->findChild<QComboBox*>("cbShipAddr")->setEditText("福州市鼓楼区华林路8号");
    orderWindow->findChild<QAbstractButton*>("btSave")->click();
    EXPECT_FALSE(orderWindow->isVisible()) << prompter.shown.join('|').toStdString();

    const int orderId = orderWindow->params().orderId;
    ASSERT_GT(orderId, 0);
    const int custId = folder.scalar("select cust_id from cust_info where cust_name='钱多多'").toInt();
    ASSERT_GT(custId, 12); // after the sample shop's customers
    EXPECT_EQ(folder.scalar("select Tel from cust_phone where cust_id=?", {custId}).toString(), number);
    EXPECT_EQ(folder
                  .scalar("select cust_id||'|'||order_type||'|'||total_price||'|'||ship_tel from orders "
                          "where order_id=?",
                          {orderId})
                  .toString(),
              QString("%1|0|800000|%2").arg(custId).arg(number)); // 38 + 42
    EXPECT_EQ(
        folder.scalar("select group_concat(product_name, ',') from Order_detail where order_id=?", {orderId})
            .toString(),
        "荔枝肉,醉排骨");

    box->handsetOnHook(0);
    clock.advance(200);
    ASSERT_FALSE(callWindow->isVisible());
    const QVariant callId = folder.scalar("select max(call_id) from call_info where preserve8 is null");
    EXPECT_EQ(folder.scalar("select call_id from orders where order_id=?", {orderId}), callId);

    // The same number again: the call window knows the customer and the order.
    box->startCall(0, number);
    clock.advance(400);
    ASSERT_TRUE(callWindow->isVisible());
    EXPECT_EQ(callWindow->customerName(), "钱多多");
    EXPECT_EQ(callWindow->LastOrderId(), orderId);
    EXPECT_EQ(callWindow->findChild<QTableView*>("grdLastOrder")->model()->rowCount(), 2);
    box->stopCall(0);
    clock.advance(6000);
    telephony.reset();
}
