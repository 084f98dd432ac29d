// SPDX-License-Identifier: GPL-3.0-or-later
// The product's central job end to end on the real main window: an unknown caller rings, the
// operator takes a delivery order from the call window by quick codes, and the next call from
// that number pops up the new customer with the order.
#include "RunningProgram.h"
#include "app/ui/OrdersWiring.h"
#include "orders/ui/TfrmNewOrder.h"
#include "telephony/ui/TfrmInCall.h"

#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

TEST(EndToEnd, UnknownCallerOrdersByQuickCodeAndIsKnownOnTheNextCall)
{
    RunningProgram program;
    ASSERT_TRUE(program.start({[](AppContext& context, TMainForm& main) { return startOrders(context, main); }, {}}));
    TfrmInCall* callWindow = program.telephony->callWindows()->window(0);
    ASSERT_NE(callWindow, nullptr);

    const QString number = "13812345678";
    program.box->startCall(0, number);
    program.run(400);
    ASSERT_TRUE(callWindow->isVisible());
    EXPECT_EQ(callWindow->CustId(), -999);
    program.box->handsetOffHook(0);
    program.run(200);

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
    EXPECT_FALSE(orderWindow->isVisible()) << program.prompter.shown.join('|').toStdString();

    const int orderId = orderWindow->params().orderId;
    ASSERT_GT(orderId, 0);
    const int custId = program.folder.scalar("select cust_id from cust_info where cust_name='钱多多'").toInt();
    ASSERT_GT(custId, 12); // after the sample shop's customers
    EXPECT_EQ(program.folder.scalar("select Tel from cust_phone where cust_id=?", {custId}).toString(), number);
    EXPECT_EQ(program.folder
                  .scalar("select cust_id||'|'||order_type||'|'||total_price||'|'||ship_tel from orders "
                          "where order_id=?",
                          {orderId})
                  .toString(),
              QString("%1|0|800000|%2").arg(custId).arg(number)); // 38 + 42
    EXPECT_EQ(
        program.folder.scalar("select group_concat(product_name, ',') from Order_detail where order_id=?", {orderId})
            .toString(),
        "荔枝肉,醉排骨");

    // The call window shows the order at once: the caller is now the customer, with the order as
    // the last one and in the spending summary.
    EXPECT_EQ(callWindow->customerName(), "钱多多");
    EXPECT_EQ(callWindow->CustId(), custId);
    EXPECT_EQ(callWindow->LastOrderId(), orderId);
    EXPECT_EQ(callWindow->findChild<QTableView*>("grdLastOrder")->model()->rowCount(), 2);
    EXPECT_TRUE(callWindow->findChild<QPlainTextEdit*>("veFav")->toPlainText().startsWith("订餐次数: [1次]"))
        << callWindow->findChild<QPlainTextEdit*>("veFav")->toPlainText().toStdString();

    program.box->handsetOnHook(0);
    program.run(200);
    ASSERT_FALSE(callWindow->isVisible());
    const QVariant callId = program.folder.scalar("select max(call_id) from call_info where preserve8 is null");
    EXPECT_EQ(program.folder.scalar("select call_id from orders where order_id=?", {orderId}), callId);

    // The same number again: the call window knows the customer and the order.
    program.box->startCall(0, number);
    program.run(400);
    ASSERT_TRUE(callWindow->isVisible());
    EXPECT_EQ(callWindow->customerName(), "钱多多");
    EXPECT_EQ(callWindow->LastOrderId(), orderId);
    EXPECT_EQ(callWindow->findChild<QTableView*>("grdLastOrder")->model()->rowCount(), 2);
    program.box->stopCall(0);
    program.run(6000);
    program.telephony.reset();
}
