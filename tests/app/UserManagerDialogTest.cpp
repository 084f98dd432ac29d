// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/UserTableModel.h"
#include "app/ui/TfrmUserManager.h"
#include "common/Clock.h"
#include "common/ui/Prompter.h"
#include "support/TempDataFolder.h"

#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// Drives the user manager dialog against a temporary database holding the row already there plus
// user 1. A virtual clock and a scripted prompter record each message and return queued answers.
// The test checks the title and that both time columns are hidden. It then presses delete twice:
// on row 1 with a "no" answer, and on row 0 with a "yes" answer. Three messages must appear, the
// confirmation twice and then the refusal for row 0, and both users must still be stored.
TEST(UserManagerDialog, DeleteAsksFirstAndKeepsTheAdministrator)
{
    TempDataFolder folder;
    folder.exec("insert into users(user_id,user_name,passwd) values(1,'bob','stored')");
    VirtualClock clock;
    ScopedScriptedPrompter prompter;
    TfrmUserManager dialog(folder.db(), clock);
    EXPECT_EQ(dialog.windowTitle(), "系统用户管理");
    EXPECT_TRUE(dialog.grid()->isColumnHidden(UserTableModel::CreateTimeColumn));
    EXPECT_TRUE(dialog.grid()->isColumnHidden(UserTableModel::UpdateTimeColumn));
    auto* remove = dialog.findChild<QPushButton*>("btDelete");

    dialog.grid()->setCurrentIndex(dialog.model()->index(1, 0));
    prompter.answers = {false};
    remove->click();
    dialog.grid()->setCurrentIndex(dialog.model()->index(0, 0));
    prompter.answers = {true};
    remove->click();
    EXPECT_EQ(prompter.shown,
              QStringList({"确定要删除用户吗？", "确定要删除用户吗？", "对不起，不能删除系统默认用户!"}));
    EXPECT_EQ(folder.scalar("select count(*) from users").toInt(), 2);
}

TEST(UserManagerDialog, RowBeingInsertedIsSavedWhenTheDialogCloses)
{
    TempDataFolder folder;
    VirtualClock clock;
    ScopedScriptedPrompter prompter;
    TfrmUserManager dialog(folder.db(), clock);
    dialog.findChild<QPushButton*>("btInsert")->click();
    dialog.model()->setData(dialog.model()->index(1, UserTableModel::NameColumn), "dave", Qt::EditRole);
    // Accepting while the inserted row is still being edited must store it. The new user takes id
    // 1, after the one row a fresh folder already holds.
    dialog.accept();
    EXPECT_EQ(folder.scalar("select user_name from users where user_id=1").toString(), "dave");
}

} // namespace
