// SPDX-License-Identifier: GPL-3.0-or-later
// Two calls at once on the real main window: each call window says its line, the windows of the
// two lines stand apart on the screen, and a second call rings without taking the keys from the
// window of the call being talked on.
#include "RunningProgram.h"
#include "Screenshot.h"
#include "telephony/ui/TfrmInCall.h"

#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

TEST(TwoCallsAtOnce, TheSecondCallRingsBesideTheFirstWithoutTakingItsKeys)
{
    RunningProgram program;
    ASSERT_TRUE(program.start());
    TfrmInCall* first = program.callWindow(0);
    TfrmInCall* second = program.callWindow(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    // 王建国 rings on line 1; the operator answers and works in its window.
    ASSERT_TRUE(program.box->startCall(0, "13905912345"));
    program.run(400);
    QApplication::processEvents(); // the window system's activation
    ASSERT_TRUE(first->isVisible());
    EXPECT_EQ(QApplication::activeWindow(), first) << "the only call takes the focus";
    ASSERT_TRUE(program.box->handsetOffHook(0));
    program.run(200);

    // 李秀英 rings on line 2: her window comes up beside, named, and the keys stay on line 1.
    ASSERT_TRUE(program.box->startCall(1, "13859001122"));
    program.run(400);
    QApplication::processEvents();
    ASSERT_TRUE(second->isVisible());
    EXPECT_TRUE(second->isRinging());
    EXPECT_EQ(first->windowTitle(), "来电号码13905912345... 线路1");
    EXPECT_EQ(second->windowTitle(), "来电号码13859001122... 线路2");
    EXPECT_EQ(second->customerName(), "李秀英");
    // The second window asks the window system to come up without the focus (the test platform
    // activates every window shown; a window manager leaves the focus where the operator is).
    EXPECT_TRUE(second->testAttribute(Qt::WA_ShowWithoutActivating))
        << "the ringing call took the operator's keys";
    EXPECT_FALSE(first->testAttribute(Qt::WA_ShowWithoutActivating));
    first->activateWindow();
    QApplication::processEvents();
    saveScreenshot("two-calls");
    const QRect screen = first->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(first->geometry()));
    EXPECT_TRUE(screen.contains(second->geometry()));
    EXPECT_LT(first->frameGeometry().left(), second->frameGeometry().left())
        << "line 1 stands left of line 2";
    if (screen.width() >= first->minimumSizeHint().width() * 2 + 40) {
        EXPECT_FALSE(first->frameGeometry().intersects(second->frameGeometry()));
    }

    // Line 1's window still works by keys and clicks while line 2 rings.
    auto* pages = first->findChild<QTabWidget*>("pcMain");
    ASSERT_TRUE(
        pressAltKey(first, Qt::Key_R, first->findChild<QAbstractButton*>("cxButton1"))); // " 不录音(&R)"
    EXPECT_FALSE(first->findChild<QAbstractButton*>("cxButton1")->isEnabled());
    const QRect callsTab = pages->tabBar()->tabRect(3);
    QTest::mouseClick(first->windowHandle(), Qt::LeftButton, {},
                      pages->tabBar()->mapTo(first, callsTab.center()));
    EXPECT_EQ(pages->currentIndex(), 3);
    EXPECT_EQ(QApplication::activeWindow(), first);

    // Line 2's caller gives up; a new call on line 2 comes back to the same place.
    const QPoint secondPlace = second->pos();
    ASSERT_TRUE(program.box->stopCall(1));
    program.run(6000);
    EXPECT_FALSE(second->isVisible());
    ASSERT_TRUE(program.box->startCall(1, "13859001122"));
    program.run(400);
    QApplication::processEvents();
    ASSERT_TRUE(second->isVisible());
    EXPECT_EQ(second->pos(), secondPlace);
    EXPECT_TRUE(second->testAttribute(Qt::WA_ShowWithoutActivating));
}
