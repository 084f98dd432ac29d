// SPDX-License-Identifier: GPL-3.0-or-later
// Two calls at once on the real main window: each call window says its line, the windows of the
// two lines do not lie on top of each other, and a ringing call is never hidden behind the one
// being talked on.
#include "RunningProgram.h"
#include "app/ui/LineButtonBar.h"
#include "telephony/ui/CallWindowStack.h"
#include "telephony/ui/TfrmInCall.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

TEST(TwoCallsAtOnce, WindowsNameTheirLinesCascadeAndTheRingingOneStaysInFront)
{
    RunningProgram program;
    ASSERT_TRUE(program.start());
    TfrmInCall* first = program.callWindow(0);
    TfrmInCall* second = program.callWindow(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const CallWindowStack& stack = program.telephony->callWindows()->stack();

    // 王建国 rings on line 1 and 李秀英 on line 2.
    ASSERT_TRUE(program.box->startCall(0, "13905912345"));
    program.run(400);
    ASSERT_TRUE(program.box->startCall(1, "13859001122"));
    program.run(400);
    ASSERT_TRUE(first->isVisible());
    ASSERT_TRUE(second->isVisible());
    EXPECT_EQ(first->windowTitle(), "来电号码13905912345... 线路1");
    EXPECT_EQ(second->windowTitle(), "来电号码13859001122... 线路2");
    EXPECT_EQ(first->customerName(), "王建国");
    EXPECT_EQ(second->customerName(), "李秀英");
    // The test screen is small: the windows may be apart in one direction only.
    const QPoint offset = second->pos() - first->pos();
    EXPECT_GE(std::max(std::abs(offset.x()), std::abs(offset.y())), 20) << "line 2's window lies on line 1's";
    EXPECT_EQ(stack.frontWindow(), second);

    // The operator answers line 1 and goes back to its window, by the line menu and by a click:
    // line 2 still rings, so its window stays in front.
    ASSERT_TRUE(program.box->handsetOffHook(0));
    program.run(200);
    EXPECT_FALSE(first->isRinging());
    EXPECT_TRUE(second->isRinging());
    program.main->lineBar().viewCall(0);
    EXPECT_EQ(stack.frontWindow(), second);
    first->activateWindow();
    QApplication::processEvents();
    EXPECT_EQ(stack.frontWindow(), second);

    // Line 2's caller gives up: its window goes and line 1's is in front.
    ASSERT_TRUE(program.box->stopCall(1));
    program.run(400);
    EXPECT_FALSE(second->isVisible());
    EXPECT_EQ(stack.frontWindow(), first);

    // A new call on line 2 comes in front; once it is answered, line 1's window can be
    // brought in front of it again.
    ASSERT_TRUE(program.box->startCall(1, "13859001122"));
    program.run(400);
    ASSERT_TRUE(second->isVisible());
    EXPECT_EQ(stack.frontWindow(), second);
    program.main->lineBar().viewCall(0);
    EXPECT_EQ(stack.frontWindow(), second);
    ASSERT_TRUE(program.box->handsetOffHook(1));
    program.run(200);
    EXPECT_FALSE(second->isRinging());
    program.main->lineBar().viewCall(0);
    EXPECT_EQ(stack.frontWindow(), first);
    EXPECT_EQ(first->pos() + offset, second->pos()) << "a window keeps its place from one call to the next";
}

TEST(TwoCallsAtOnce, CascadeStaysOnTheScreenAndNeverStacksTwoWindowsExactly)
{
    const QRect screen(0, 0, 1366, 728);
    const QList<QRect> windows = {
        QRect(333, 114, 700, 500), // room all around
        QRect(300, 70, 760, 640),  // hardly any room below
        QRect(35, 0, 730, 660),    // hardly any room below or above
        QRect(35, 0, 730, 900),    // taller than the screen
    };
    for (const QRect& centred : windows) {
        QList<QPoint> places;
        for (int line = 0; line < 4; ++line) {
            const QPoint place = CallWindowStack::cascadedPosition(centred, line, screen);
            if (centred.height() <= screen.height()) {
                EXPECT_TRUE(screen.contains(QRect(place, centred.size()))) << line;
            } else {
                EXPECT_TRUE(screen.contains(place)) << "the caption of line " << line << " is off the screen";
            }
            EXPECT_FALSE(places.contains(place)) << "line " << line << " lies on an earlier line's window";
            places << place;
        }
        EXPECT_EQ(places.first(), centred.topLeft());
    }
    // A window as large as the screen has nowhere to go.
    EXPECT_EQ(CallWindowStack::cascadedPosition(screen, 1, screen), QPoint(0, 0));
}
