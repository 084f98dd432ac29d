// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ProgramValues.h"
#include "app/ui/TFrmLogin.h"
#include "common/PasswordHash.h"
#include "common/ui/Prompter.h"
#include "support/TempDataFolder.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// User 0 gets the password "secret" as a hash; bob has a NULL password, which the empty password
// below does not match.
class LoginDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder.exec("update users set passwd=? where user_id=0", {PasswordHash::hash("secret")});
        folder.exec("insert into users(user_id,user_name,passwd) values(1,'bob',NULL)");
        // The expected window title below does not contain this product name.
        values.ProductName = "好味道订餐";
    }

    // Each call is one login attempt: it fills both boxes and clicks the button.
    void attempt(TFrmLogin& dialog, const QString& name, const QString& password)
    {
        dialog.findChild<QComboBox*>("cbUser")->setEditText(name);
        dialog.findChild<QLineEdit*>("edPassword")->setText(password);
        dialog.findChild<QPushButton*>("btLogin")->click();
    }

    TempDataFolder folder;
    ProgramValues values;
    ScopedScriptedPrompter prompter;
};

TEST_F(LoginDialog, FilledFromUsersAndLogsIn)
{
    TFrmLogin dialog(folder.db(), values);
    const auto* users = dialog.findChild<QComboBox*>("cbUser");
    ASSERT_EQ(users->count(), 2);
    EXPECT_EQ(users->currentText(), "admin");
    EXPECT_EQ(dialog.windowTitle(), "欢迎使用Quorvel");
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);

    dialog.show();
    // Blanks around the user name are accepted, unlike a trailing blank in the password further
    // down.
    attempt(dialog, " admin ", "secret");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(prompter.shown.isEmpty());
    EXPECT_EQ(values.CurrentUserId, 0);
    EXPECT_EQ(values.CurrentUserName, "admin");
}

// Return walks from the user box to the password box; one Return after the password logs in.
TEST_F(LoginDialog, OneReturnAfterThePasswordLogsIn)
{
    TFrmLogin dialog(folder.db(), values);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto* user = dialog.findChild<QComboBox*>("cbUser");
    auto* password = dialog.findChild<QLineEdit*>("edPassword");
    // Return with both boxes untouched neither logs in nor prompts.
    QTest::keyClick(password, Qt::Key_Return); // nothing typed: nothing happens
    EXPECT_TRUE(dialog.isVisible());
    user->setEditText("admin");
    // Return in the user box moves focus to the password box instead of submitting.
    QTest::keyClick(user->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(password->hasFocus());
    QTest::keyClicks(password, "secret");
    QTest::keyClick(password, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(prompter.shown.isEmpty());
}

TEST_F(LoginDialog, WrongPasswordsClearTheBoxAndTheThirdEndsTheProgram)
{
    TFrmLogin dialog(folder.db(), values);
    dialog.show();
    // The unknown name gets its own message and does not count as a wrong password: only the
    // fourth attempt, the third wrong password, ends the dialog.
    attempt(dialog, "nobody", "x");
    attempt(dialog, "admin", "no");
    EXPECT_EQ(dialog.findChild<QLineEdit*>("edPassword")->text(), "");
    attempt(dialog, "bob", "");
    EXPECT_TRUE(dialog.isVisible());

    // Neither the window manager's close nor Escape gets past the login.
    dialog.close();
    // close() and Escape are both ignored while the login is pending.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());

    // "secret " with a trailing blank is wrong, so this is the third wrong password.
    attempt(dialog, "admin", "secret ");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(prompter.shown,
              QStringList({"该用户名称不存在，请重新输入！", "用户密码错误，请重新输入！",
                           "用户密码错误，请重新输入！", "由于用户密码输入三次错误，系统将自动退出！"}));
    EXPECT_EQ(prompter.captions.value(0), "系统提示：");
}

} // namespace
