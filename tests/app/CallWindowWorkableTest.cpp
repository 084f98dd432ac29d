// SPDX-License-Identifier: GPL-3.0-or-later
// A call is always workable: while the customer editor, the order window "订餐" and a question of
// the editor are open over the main window, a ringing call's window still takes clicks and keys.
// The events go through the window system's path (QWindow), where a modal window blocks the
// windows it belongs to.
#include "RunningProgram.h"
#include "Screenshot.h"
#include "app/MainActions.h"
#include "app/ui/CustomersWiring.h"
#include "app/ui/OrdersWiring.h"
#include "customers/ui/TfrmNewCust.h"
#include "orders/ui/TfrmNewOrder.h"
#include "orders/ui/TfrmSelOrderType.h"
#include "telephony/ui/TfrmInCall.h"

#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

template <typename T> T* shownWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible())
            return t;
    return nullptr;
}

// Clicks the tab `index` of the call window through its window.
void clickTab(TfrmInCall* window, int index)
{
    auto* tabs = window->findChild<QTabWidget*>("pcMain")->tabBar();
    const QPoint at = tabs->mapTo(window, tabs->tabRect(index).center());
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
}

} // namespace

TEST(CallWhileDialogsAreOpen, TheCallWindowTakesClicksAndKeys)
{
    RunningProgram program;
    ASSERT_TRUE(program.start(
        {[](AppContext& context, TMainForm& main) { return startOrders(context, main); },
         [](AppContext& context, TMainForm& main) { wireCustomers(context, main, nullptr, {}); }}));
    TfrmInCall* call = program.callWindow(0);
    ASSERT_NE(call, nullptr);
    auto* tabs = call->findChild<QTabWidget*>("pcMain");
    bool reached = false;

    // The customer editor waits on the main window; from within it the operator opens "新订单".
    program.main->trigger(MainAction::CustInfo);
    QTimer::singleShot(0, [&] {
        TfrmNewCust* editor = shownWindow<TfrmNewCust>();
        ASSERT_NE(editor, nullptr);
        QTimer::singleShot(0, [&, editor] {
            shownWindow<TfrmSelOrderType>()->findChild<QAbstractButton*>("btOk")->click();
            QTimer::singleShot(0, [&, editor] {
                // The type is chosen; the order window waits on the main window too.
                TfrmNewOrder* order = shownWindow<TfrmNewOrder>();
                ASSERT_NE(order, nullptr);
                ASSERT_TRUE(editor->isVisible());

                program.box->startCall(0, "13905912345");
                program.run(400);
                ASSERT_TRUE(call->isVisible());
                EXPECT_EQ(call->customerName(), "王建国");
                saveScreenshot("call-over-order-and-customer-editor");
                clickTab(call, 3); // "通话记录"
                EXPECT_EQ(tabs->currentIndex(), 3) << "the call window ignores clicks";
                ASSERT_TRUE(
                    pressAltKey(call, Qt::Key_A, call->findChild<QAbstractButton*>("AdvGlowButton1")));
                // "增加外送订单(&A)"
                auto* callOrder = dynamic_cast<TfrmNewOrder*>(call->orderWindows().window(0));
                ASSERT_NE(callOrder, nullptr);
                EXPECT_TRUE(callOrder->isVisible()) << "the call window ignores its keys";

                // "确定不保存吗？" asked by the editor is the editor's: it comes up over it and leaves
                // the call window working.
                Prompter::install(nullptr);
                QTimer::singleShot(0, [&, editor] {
                    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    ASSERT_NE(box, nullptr);
                    EXPECT_EQ(box->text(), "确定不保存吗？");
                    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
                    EXPECT_EQ(box->parentWidget()->window(), editor);
                    clickTab(call, 0);
                    EXPECT_EQ(tabs->currentIndex(), 0) << "the editor's question blocks the call window";
                    reached = true;
                    box->button(QMessageBox::Yes)->click();
                });
                editor->reject();
                Prompter::install(&program.prompter);
                callOrder->reject();
                order->reject();
            });
        });
        program.main->trigger(MainAction::NewOrder);
    });
    // The customer window's own "增加" (other pages have a btAdd of their own).
    program.main->FindForm("frmCustInfo")->widget()->findChild<QAbstractButton*>("btAdd")->click();
    EXPECT_TRUE(reached);
    EXPECT_EQ(shownWindow<TfrmNewCust>(), nullptr);
    program.box->stopCall(0);
    program.run(6000);
}
