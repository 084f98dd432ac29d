// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/TfrmFirst.h"
#include "common/Clock.h"
#include "core/AppContext.h"
#include "core/ProgramValues.h"
#include "customers/ui/CustomerPages.h"
#include "customers/ui/TfrmCommonPhone.h"
#include "support/TempDataFolder.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Builds a workspace on a temporary database with a virtual clock and default program values. The
// context slots passed as nullptr are left empty in every test here.
struct WorkspaceFixture
{
    TempDataFolder folder;
    VirtualClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 0))};
    ProgramValues values;
    AppContext context{&folder.database(), &values, nullptr, &clock, nullptr};
    QStringList dialled;

    // Each call makes a new workspace whose customer pages append dial requests to dialled, so a
    // test can see which numbers were asked for.
    std::unique_ptr<TfrmFirst> workspace()
    {
        auto first = std::make_unique<TfrmFirst>(context);
        first->addPages(customerPages(context, [this](const QString& number) { dialled << number; }));
        return first;
    }
};

} // namespace

TEST(WorkspaceWindow, ActionsBringTheirViewsUpOnceAndLaterViewsStayInert)
{
    WorkspaceFixture f;
    auto first = f.workspace();
    EXPECT_EQ(first->windowTitle(), "今日通话记录");
    const QList<QPair<const char*, const char*>> actions = {
        {"acQryCust", "客户资料查询"}, {"acQryCall", "历史通话记录"},    {"acQryCommphone", "常用电话查询"},
        {"acQryArea", "区号查询"},     {"acQry130", "手机号归属地查询"}, {"acQrySms", "短信查询"},
        {"acQryOrders", "订单查询"},   {"acSpec", "点菜特殊要求管理"}};
    for (const auto& [name, caption] : actions) {
        ASSERT_NE(first->findChild<QAction*>(name), nullptr) << name;
        EXPECT_EQ(first->findChild<QAction*>(name)->text(), QString::fromUtf8(caption)) << name;
    }

    // Triggering an action shows its view. Triggering it again after another view brings back the
    // very same widget instead of building a second one.
    first->action("acQryArea")->trigger();
    QWidget* areaCodes = first->currentView();
    ASSERT_NE(areaCodes, nullptr);
    EXPECT_EQ(areaCodes->objectName(), "frmAreaCode");
    first->action("acQry130")->trigger();
    EXPECT_EQ(first->currentView()->objectName(), "frmArea130");
    first->action("acQryArea")->trigger();
    EXPECT_EQ(first->currentView(), areaCodes); // the same view again, not a second one

    first->action("acQryCust")->trigger(); // its view comes later: nothing changes
    EXPECT_EQ(first->currentView(), areaCodes);
}

TEST(WorkspaceWindow, DirectoryDialRequestsReachTheDialler)
{
    WorkspaceFixture f;
    auto first = f.workspace();
    first->action("acQryCommphone")->trigger();
    auto* phones = first->findChild<TfrmCommonPhone*>();
    ASSERT_NE(phones, nullptr);
    emit phones->dialRequested("110");
    EXPECT_EQ(f.dialled, QStringList{"110"});
}

TEST(WorkspaceWindow, TodayListsAreAskedToRefreshEveryHalfHour)
{
    WorkspaceFixture f;
    auto first = f.workspace();
    QSignalSpy refreshes(first.get(), &TfrmFirst::refreshToday);
    // One millisecond short of the period gives no refresh, and the last millisecond gives exactly
    // one. Each further full period gives one more.
    f.clock.advance(TfrmFirst::RefreshTodayMs - 1);
    EXPECT_EQ(refreshes.count(), 0);
    f.clock.advance(1);
    EXPECT_EQ(refreshes.count(), 1);
    f.clock.advance(TfrmFirst::RefreshTodayMs);
    EXPECT_EQ(refreshes.count(), 2);
    // Destroying the workspace must leave no timer registered on the virtual clock.
    first.reset();
    EXPECT_EQ(f.clock.activeTimers(), 0);
}

TEST(WorkspaceWindow, InsideTheMainWindowItComesUpMaximised)
{
    WorkspaceFixture f;
    QMdiArea area;
    // Owned by the MDI area once added as a subwindow, so a plain new is used instead of the
    // fixture's unique_ptr. The empty dial callback is never used here.
    auto* first = new TfrmFirst(f.context);
    first->addPages(customerPages(f.context, {}));
    QMdiSubWindow* frame = area.addSubWindow(first);
    // Shown in normal size first, so a maximised frame afterwards can only come from triggering
    // the action.
    frame->showNormal();
    first->action("acQry130")->trigger();
    EXPECT_TRUE(frame->isMaximized());
    EXPECT_EQ(area.activeSubWindow(), frame);
}

TEST(WorkspaceWindow, TheShutdownIsAnnouncedOnce)
{
    WorkspaceFixture f;
    auto first = f.workspace();
    QSignalSpy announced(first.get(), &TfrmFirst::aboutToShutDown);
    // The second call must emit nothing more.
    first->announceShutdown();
    first->announceShutdown();
    EXPECT_EQ(announced.count(), 1);
}
