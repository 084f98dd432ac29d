// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/UserTableModel.h"
#include "common/Clock.h"
#include "common/PasswordHash.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

namespace {

class UserGrid : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Any stored value stands for a password here; the grid never reads it.
        folder.exec("update users set passwd='stored' where user_id=0");
        folder.exec("insert into users(user_id,user_name,passwd,remark) values(1,'bob','stored','')");
        QString error;
        ASSERT_TRUE(model.load(&error)) << error.toStdString();
        ASSERT_EQ(model.rowCount(), 2);
    }

    QString cell(int row, int column) const { return model.index(row, column).data().toString(); }
    bool storedPasswordIs(int id, const QString& password) const
    {
        return PasswordHash::verify(
            password, folder.scalar("select passwd from users where user_id=?", {id}).toString());
    }

    TempDataFolder folder;
    VirtualClock clock;
    UserTableModel model{folder.db(), clock};
};

TEST_F(UserGrid, PasswordColumnNeverShowsAStoredPassword)
{
    const QModelIndex password = model.index(1, UserTableModel::PasswordColumn);
    EXPECT_EQ(password.data(Qt::DisplayRole).toString(), UserTableModel::PasswordMask);
    EXPECT_EQ(password.data(Qt::EditRole).toString(), "");

    // Leaving the editor empty keeps the password; typing one replaces it when the row is stored.
    EXPECT_FALSE(model.setData(password, "", Qt::EditRole));
    EXPECT_FALSE(model.isPending(1));
    EXPECT_TRUE(model.setData(password, "new pw", Qt::EditRole));
    EXPECT_EQ(password.data(Qt::EditRole).toString(), "");
    ASSERT_TRUE(model.submitRow(1, nullptr));
    EXPECT_TRUE(storedPasswordIs(1, "new pw"));
}

TEST_F(UserGrid, InsertSubmitRevertAndDelete)
{
    // A new row that is cancelled disappears without a trace.
    const int cancelled = model.appendUser();
    model.setData(model.index(cancelled, UserTableModel::NameColumn), "temp", Qt::EditRole);
    model.revertRow(cancelled);
    EXPECT_EQ(model.rowCount(), 2);

    const int row = model.appendUser();
    model.setData(model.index(row, UserTableModel::NameColumn), "admin", Qt::EditRole);
    QStringList messages;
    ASSERT_TRUE(model.submitAll(&messages));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("对不起，系统只能有一个名为admin用户"));
    EXPECT_EQ(cell(row, UserTableModel::NameColumn), "待修改用户名");
    EXPECT_EQ(model.userId(row), 2);
    EXPECT_EQ(cell(row, UserTableModel::CreateTimeColumn), "2026-01-05 09:00:00");

    // A changed row goes back to what was stored.
    model.setData(model.index(1, UserTableModel::RemarkColumn), "draft", Qt::EditRole);
    model.revertRow(1);
    EXPECT_EQ(cell(1, UserTableModel::RemarkColumn), "");
    EXPECT_FALSE(model.isPending(1));

    // The administrator's name comes back in the grid as well as in the table.
    model.setData(model.index(0, UserTableModel::NameColumn), "root", Qt::EditRole);
    ASSERT_TRUE(model.submitRow(0, nullptr));
    EXPECT_EQ(cell(0, UserTableModel::NameColumn), "admin");

    QString message;
    EXPECT_FALSE(model.deleteUser(0, &message));
    EXPECT_EQ(message, "对不起，不能删除系统默认用户!");
    EXPECT_TRUE(model.deleteUser(1, &message));
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(folder.scalar("select group_concat(user_id) from users").toString(), "0,2");
}

} // namespace
