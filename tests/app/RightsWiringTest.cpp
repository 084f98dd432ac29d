// SPDX-License-Identifier: GPL-3.0-or-later
// A subsystem wired while nobody is known to be logged in grants nobody the administrator's work.
#include "app/MainActions.h"
#include "app/ui/CallLogWiring.h"
#include "app/ui/CustomersWiring.h"
#include "app/ui/LineButtonBar.h"
#include "app/ui/TMainForm.h"
#include "core/UserRights.h"
#include "customers/ui/TfrmCustInfo.h"
#include "support/TestContext.h"
#include "telephony/ui/TelephonyWorkspace.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

// Collects the texts of the context menu's visible actions only, so an entry that the rights hide
// drops out even though it still sits in the menu.
QStringList visibleEntries(const TfrmCustInfo& window)
{
    QStringList visible;
    for (QAction* a : window.contextMenu()->actions())
        if (a->isVisible())
            visible << a->text();
    return visible;
}

} // namespace

TEST(RightsWiring, CustomerManagementShowsTheAdministratorEntriesOnlyToTheAdministrator)
{
    TestContext t;
    TMainForm main(t.context);
    main.applyUserRights();
    // Only the copy handed to the wiring loses its program values; main was built and had its
    // rights applied with the full test context.
    AppContext nobody = t.context;
    nobody.values = nullptr; // the wiring cannot tell who works
    wireCustomers(nobody, main);
    // Triggering the action makes the wiring open the customer window as a child of main, which is
    // why findChild can reach it.
    main.trigger(MainAction::CustInfo);
    auto* window = main.findChild<TfrmCustInfo*>();
    ASSERT_NE(window, nullptr);
    // Without program values the wiring cannot know the user, so it must treat them as not the
    // administrator and keep both entries hidden.
    EXPECT_FALSE(visibleEntries(*window).contains("加入黑名单"));
    EXPECT_FALSE(visibleEntries(*window).contains("导出客户资料"));

    // The same wiring with the administrator known shows them.
    TMainForm adminMain(t.context);
    adminMain.applyUserRights();
    wireCustomers(t.context, adminMain);
    adminMain.trigger(MainAction::CustInfo);
    auto* adminWindow = adminMain.findChild<TfrmCustInfo*>();
    ASSERT_NE(adminWindow, nullptr);
    EXPECT_TRUE(visibleEntries(*adminWindow).contains("加入黑名单"));
}

TEST(RightsWiring, TheCallLogTellsItsCustomerScreensWhoIsLoggedIn)
{
    TestContext t;
    TMainForm main(t.context);
    TelephonyWorkspace lines(t.context, main.lineBar(), main, &main); // not started: no lines needed
    AppContext nobody = t.context;
    nobody.values = nullptr;
    // Even without program values the hooks must hand out a currentUserId callback, and its answer
    // must be an id that isAdministratorId rejects.
    const CallLogHooks unknown = callLogHooks(nobody, main, lines);
    ASSERT_TRUE(unknown.customers.currentUserId);
    EXPECT_FALSE(UserRights::isAdministratorId(unknown.customers.currentUserId()));

    // Each callLogHooks call below comes after CurrentUserId is set, so its callback reports that
    // user: 3 for an ordinary user, AdministratorId for the administrator.
    t.values.CurrentUserId = 3;
    EXPECT_EQ(callLogHooks(t.context, main, lines).customers.currentUserId(), 3);
    t.values.CurrentUserId = UserRights::AdministratorId;
    EXPECT_TRUE(
        UserRights::isAdministratorId(callLogHooks(t.context, main, lines).customers.currentUserId()));
}
