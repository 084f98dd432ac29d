// SPDX-License-Identifier: GPL-3.0-or-later
// Where the call windows of busy lines go: a table of screens and numbers of calls.
#include "telephony/CallWindowLayout.h"

#include <gtest/gtest.h>

namespace {

enum class Expect
{
    Apart,       // no two windows overlap
    Overlapping, // too small a screen: overlapping, but no two at one place
};

struct Case
{
    const char* what;
    QRect screen;
    int count;
    Expect expect;
    QSize size; // of every window
};

// A call window of 750 x 620 with its frame, usable down to 620 x 520.
const QSize Preferred(750, 620);
const QSize Minimum(620, 520);

} // namespace

TEST(CallWindowLayout, BusyLinesStandApartWithinTheScreen)
{
    const Case cases[] = {
        {"one call on a counter screen", {0, 0, 1366, 728}, 1, Expect::Apart, Preferred},
        {"two calls, too wide side by side: half the screen each",
         {0, 0, 1366, 728},
         2,
         Expect::Apart,
         {683, 620}},
        {"three calls on a counter screen", {0, 0, 1366, 728}, 3, Expect::Overlapping, Minimum},
        {"four calls on a counter screen", {0, 0, 1366, 728}, 4, Expect::Overlapping, Minimum},
        {"two calls on a wide screen, side by side", {0, 0, 1920, 1050}, 2, Expect::Apart, Preferred},
        {"three calls on a wide screen, in a row", {0, 0, 1920, 1050}, 3, Expect::Apart, {640, 620}},
        {"four calls on a wide screen, two rows", {0, 0, 1920, 1050}, 4, Expect::Apart, {750, 525}},
        {"a panel on the left and on top", {60, 30, 1860, 1050}, 2, Expect::Apart, Preferred},
        {"two calls on a small screen", {0, 0, 1024, 600}, 2, Expect::Overlapping, Minimum},
        {"one call on a screen smaller than the window", {0, 0, 700, 500}, 1, Expect::Apart, {700, 500}},
        {"two calls on a screen smaller than the window",
         {0, 0, 700, 500},
         2,
         Expect::Overlapping,
         {620, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QList<QRect> places =
            CallWindowLayout::place(c.screen, Preferred, Minimum, c.count, c.screen.center());
        ASSERT_EQ(places.size(), c.count);
        for (int i = 0; i < c.count; ++i) {
            EXPECT_TRUE(c.screen.contains(places[i])) << "window " << i << " leaves the screen";
            EXPECT_EQ(places[i].size(), c.size) << "window " << i;
            for (int j = 0; j < i; ++j) {
                if (c.expect == Expect::Apart) {
                    EXPECT_FALSE(places[i].intersects(places[j]))
                        << "windows " << j << " and " << i << " overlap";
                } else {
                    EXPECT_NE(places[i].topLeft(), places[j].topLeft()) << "windows " << j << " and " << i;
                }
            }
        }
        // Line order reads left to right, then top to bottom.
        for (int i = 1; i < c.count; ++i)
            EXPECT_TRUE(places[i].top() > places[i - 1].top() || places[i].left() > places[i - 1].left())
                << i;
    }
}

TEST(CallWindowLayout, OneWindowIsCentredOnTheMainWindowAndKeptOnTheScreen)
{
    const QRect screen(0, 0, 1366, 728);
    EXPECT_EQ(CallWindowLayout::place(screen, Preferred, Minimum, 1, {600, 400}).value(0),
              QRect(QPoint(226, 91), Preferred));
    // A main window pushed to the right edge: the call window stays whole on the screen.
    EXPECT_EQ(CallWindowLayout::place(screen, Preferred, Minimum, 1, {1300, 700}).value(0),
              QRect(QPoint(616, 108), Preferred));
    EXPECT_TRUE(CallWindowLayout::place(screen, Preferred, Minimum, 0, {600, 400}).isEmpty());
}
