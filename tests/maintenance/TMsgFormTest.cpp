// SPDX-License-Identifier: GPL-3.0-or-later
#include "maintenance/ui/TMsgForm.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// QRect::bottom() here reports 739; a notice with top 620 and height 120 ends on that same row.
const QRect WorkArea(0, 0, 1024, 740); // bottom edge at y = 740

// Delivers deleteLater requests explicitly, since no event loop runs, so the QPointer becomes null
// once the notice deletes itself.
void processDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(TMsgForm, SlidesInPausesFiveSecondsAndSlidesAway)
{
    VirtualClock clock;
    QPointer<TMsgForm> notice = new TMsgForm("有电话呼入", 1, clock, {}, WorkArea);
    EXPECT_TRUE(notice->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(notice->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    // Created just below the work area, at its right edge; one line of text keeps it 120 high.
    EXPECT_EQ(notice->geometry().right(), WorkArea.right());
    // The notice starts wholly below the work area, its top at 740.
    EXPECT_EQ(notice->y(), 740);
    ASSERT_EQ(notice->height(), 120);

    // Where the top edge is after so many milliseconds: it starts slowly and speeds up (1, 1, 1,
    // 2, 2, 2, 2, 3, ... pixels a tick), and the last tick stops it at the bottom of the work area.
    const struct
    {
        int atMs;
        int top;
    } slideIn[] = {{15, 739}, {45, 737}, {150, 720}, {300, 672}, {405, 622}, {420, 620}};
    int elapsed = 0;
    for (const auto& at : slideIn) {
        clock.advance(at.atMs - elapsed);
        elapsed = at.atMs;
        EXPECT_EQ(notice->y(), at.top) << at.atMs << " ms";
        // The phase turns to Pausing at the tick that brings the top to 620, 120 pixels above
        // where it started.
        EXPECT_EQ(notice->phase(), at.atMs < 420 ? TMsgForm::Phase::SlidingIn : TMsgForm::Phase::Pausing)
            << at.atMs << " ms";
    }
    EXPECT_EQ(notice->geometry().bottom(), WorkArea.bottom());

    // One millisecond short of PauseMs it is still pausing and has not moved. The next millisecond
    // starts the slide out.
    clock.advance(TMsgForm::PauseMs - 1);
    EXPECT_EQ(notice->phase(), TMsgForm::Phase::Pausing);
    EXPECT_EQ(notice->y(), 620);
    clock.advance(1);
    EXPECT_EQ(notice->phase(), TMsgForm::Phase::SlidingOut);

    // Sliding out starts fast and slows down again.
    for (const int top : {628, 636, 643}) {
        clock.advance(TMsgForm::TickMs);
        EXPECT_EQ(notice->y(), top);
    }
    // Sixty seconds is enough to slide off and delete itself; no timer may remain afterwards.
    clock.advance(60'000);
    processDeletes();
    EXPECT_TRUE(notice.isNull());
    EXPECT_EQ(clock.activeTimers(), 0);
}

TEST(TMsgForm, ClickRunsTheActionAndSlidesOutAtOnce)
{
    VirtualClock clock;
    int clicks = 0;
    QPointer<TMsgForm> notice = new TMsgForm(
        "x", 1, clock, [&] { ++clicks; }, WorkArea);
    // Five ticks into the slide in, the click still runs the action once and switches straight to
    // SlidingOut.
    clock.advance(TMsgForm::TickMs * 5); // still sliding in
    notice->show();
    QTest::mouseClick(notice, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(notice->phase(), TMsgForm::Phase::SlidingOut);
    clock.advance(10'000);
    processDeletes();
    EXPECT_TRUE(notice.isNull());
}

// Kinds 0 and 2 get their own caption and colour. Kind 7 gets the same as kind 1.
TEST(TMsgForm, KindsAndSeveralAtOnce)
{
    VirtualClock clock;
    struct Case
    {
        int kind;
        const char* caption;
        QColor end;
    };
    const Case cases[] = {
        {0, "错误", QColor(240, 128, 128)},
        {2, "警告", QColor(224, 240, 128)},
        {1, "来电提示", QColor(128, 224, 240)},
        {7, "来电提示", QColor(128, 224, 240)},
    };
    QList<QPointer<TMsgForm>> notices;
    for (const Case& c : cases) {
        // The first notice is 3000 ms older than the last, well past its slide in, so it is
        // pausing; the last was just made and is still sliding in.
        clock.advance(1000); // each starts later and moves on its own
        auto* notice = new TMsgForm("text", c.kind, clock, {}, WorkArea);
        EXPECT_EQ(notice->caption(), c.caption) << c.kind;
        EXPECT_EQ(notice->gradientEnd(), c.end) << c.kind;
        notices << notice;
    }
    EXPECT_EQ(TMsgForm::openNotices().size(), 4);
    EXPECT_EQ(notices[0]->phase(), TMsgForm::Phase::Pausing);
    EXPECT_EQ(notices[3]->phase(), TMsgForm::Phase::SlidingIn);

    // closeAll empties the open-notice list and leaves no timer running.
    TMsgForm::closeAll();
    EXPECT_TRUE(TMsgForm::openNotices().isEmpty());
    EXPECT_EQ(clock.activeTimers(), 0);
}

TEST(TMsgForm, LongTextMakesTheNoticeTaller)
{
    VirtualClock clock;
    TMsgForm shortOne("一行", 1, clock, {}, WorkArea);
    TMsgForm longOne(QString("很长的提示文字").repeated(30), 1, clock, {}, WorkArea);
    EXPECT_GT(longOne.height(), shortOne.height());
    const auto* message = longOne.findChild<QWidget*>("lbMessage");
    ASSERT_NE(message, nullptr);
    // The message label must end within the taller notice, not below it.
    EXPECT_LE(message->geometry().bottom(), longOne.height());
}

} // namespace

// A notice told to keep until clicked is still pausing after an hour. Only the click runs the
// action and starts the slide out.
TEST(TMsgForm, LastingNoticeStaysUntilClicked)
{
    VirtualClock clock;
    int clicks = 0;
    QPointer<TMsgForm> notice(new TMsgForm(
        "录音出错", TMsgForm::Warning, clock, [&] { ++clicks; }, QRect(0, 0, 800, 600)));
    notice->keepUntilClicked();
    notice->show();
    clock.advance(60 * 60 * 1000);
    ASSERT_FALSE(notice.isNull());
    EXPECT_EQ(notice->phase(), TMsgForm::Phase::Pausing);
    QTest::mouseClick(notice.data(), Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(notice->phase(), TMsgForm::Phase::SlidingOut);
    clock.advance(10000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(notice.isNull());
}
