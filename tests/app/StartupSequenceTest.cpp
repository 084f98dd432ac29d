// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/StartupSequence.h"
#include "core/AppContext.h"
#include "app/LookupLists.h"
#include "core/ProgramValues.h"
#include "app/UserAccounts.h"
#include "app/ui/TMainForm.h"
#include "common/Clock.h"
#include "common/PasswordHash.h"
#include "common/ui/Prompter.h"
#include "support/TempDataFolder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSqlQueryModel>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Answers the next modal dialog as soon as its event loop runs.
void whenDialogOpens(std::function<void(QWidget*)> answer)
{
    // A zero-delay timer fires only once the dialog's own exec loop processes events, so
    // activeModalWidget is by then the dialog that just opened; when no modal widget is up, the
    // answer is dropped.
    QTimer::singleShot(0, [answer = std::move(answer)] {
        if (QWidget* dialog = QApplication::activeModalWidget())
            answer(dialog);
    });
}

// Finds the fields by their object names, so these strings must match the login dialog's names.
void logIn(QWidget* dialog, const QString& name, const QString& password)
{
    dialog->findChild<QComboBox*>("cbUser")->setEditText(name);
    dialog->findChild<QLineEdit*>("edPassword")->setText(password);
    dialog->findChild<QAbstractButton*>("btLogin")->click();
}

class Startup : public ::testing::Test
{
protected:
    // A splash time of zero lets run go straight on without waiting.
    Startup()
    {
        values.ProgramFolder = folder.path();
        values.ProductName = "好味道订餐";
        startup.setSplashMs(0);
    }

    // An unreadable or missing file gives empty contents, so a comparison fails instead of the
    // test stopping.
    QByteArray fileContents(const QString& name) const
    {
        QFile f(folder.file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    TempDataFolder folder;
    ProgramValues values;
    VirtualClock clock;
    // No conf file and no process runner are supplied.
    AppContext context{&folder.database(), &values, nullptr, &clock, nullptr};
    ScopedScriptedPrompter prompter;
    StartupSequence startup{context};
};

TEST_F(Startup, RunsEveryStepForTheUserWhoLoggedIn)
{
    // With an administrator password already stored, run goes straight to the login.
    folder.exec("update users set passwd=? where user_id=0", {PasswordHash::hash("secret")});
    folder.exec("insert into users(user_id,user_name,passwd) values(4,'bob',?)", {PasswordHash::hash("pw")});
    // One stored message with index 41 means the next message must get 42.
    folder.exec("insert into SmsRecordTable(SmsIndex) values(41)");
    // A dial history of one CRLF-ended number; the main window must list the number without its
    // line end.
    QFile history(folder.file("QuickTel.txt"));
    ASSERT_TRUE(history.open(QIODevice::WriteOnly));
    history.write("88880009\r\n");
    history.close();

    QStringList steps;
    startup.setStartSms([&](TMainForm&) { steps << "sms"; });
    startup.setCreateWorkspace([&](TMainForm& main) {
        steps << "workspace";
        // By now the user is known and the frame is ready for the workspace.
        EXPECT_EQ(values.CurrentUserId, 4);
        EXPECT_EQ(main.windowTitle(), "好味道订餐");
    });
    startup.setCreatePlayer([&](TMainForm&) { steps << "player"; });
    // The leading blank in the name checks that the login trims it.
    whenDialogOpens([](QWidget* login) { logIn(login, " bob", "pw"); });

    TMainForm* main = startup.run();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(prompter.shown.isEmpty());
    // The hooks must run in this order, with the workspace created only once the user is known.
    EXPECT_EQ(steps, QStringList({"sms", "workspace", "player"}));
    EXPECT_EQ(values.CurrentUserName, "bob");
    EXPECT_EQ(values.NextSmsIndex, 42);
    EXPECT_EQ(fileContents("version.txt"), QByteArray(QUORVEL_VERSION) + "\r\n");
    EXPECT_TRUE(QDir(folder.file("Config")).exists());
    EXPECT_EQ(main->dialHistory().numbers(), QStringList("88880009"));
    EXPECT_FALSE(main->isDialPadVisible());
    // bob is not the administrator, so the user manager's menu entry stays hidden.
    EXPECT_FALSE(main->menuAction(MainAction::UserManager)->isVisible());
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(main->statusText(1), "登陆用户：bob");
    ASSERT_NE(main->lookupLists().params(1), nullptr);
    EXPECT_GT(main->lookupLists().params(1)->rowCount(), 0);
}

TEST_F(Startup, FirstStartAsksForTheAdministratorPasswordTwice)
{
    // A fresh folder has no administrator password, so run opens the password dialog before the
    // login.
    ASSERT_EQ(UserAccounts::administratorPasswordSet(folder.db(), nullptr), std::optional<bool>(false));
    whenDialogOpens([](QWidget* dialog) {
        dialog->findChild<QLineEdit*>("edPassword")->setText("first");
        // The mismatched confirmation makes the first click refuse with a prompt and keep the
        // dialog open; the second pair matches.
        dialog->findChild<QLineEdit*>("edConfirmPassword")->setText("frist");
        dialog->findChild<QAbstractButton*>("btOk")->click();
        dialog->findChild<QLineEdit*>("edPassword")->setText("first");
        dialog->findChild<QLineEdit*>("edConfirmPassword")->setText("first");
        // The login comes up next.
        whenDialogOpens([](QWidget* login) { logIn(login, "admin", "first"); });
        dialog->findChild<QAbstractButton*>("btOk")->click();
    });

    ASSERT_NE(startup.run(), nullptr);
    EXPECT_EQ(prompter.shown, QStringList("两次输入的密码不一致，请重新输入！"));
    EXPECT_EQ(values.CurrentUserId, 0);
    EXPECT_TRUE(
        UserAccounts::passwordMatches("first", folder.scalar("select passwd from users where user_id=0")));
}

TEST_F(Startup, LeavingTheLoginEndsTheProgram)
{
    folder.exec("update users set passwd=? where user_id=0", {PasswordHash::hash("secret")});
    bool workspace = false;
    startup.setCreateWorkspace([&](TMainForm&) { workspace = true; });
    whenDialogOpens([](QWidget* login) { login->findChild<QAbstractButton*>("btExit")->click(); });
    // Leaving the login returns no window with exit code 0, and the version file is not written,
    // so it is written only after a login.
    EXPECT_EQ(startup.run(), nullptr);
    EXPECT_EQ(startup.exitCode(), 0);
    EXPECT_FALSE(workspace);
    EXPECT_FALSE(QFile::exists(folder.file("version.txt")));
}

// Proving an installation logs in without the dialog, but only with the administrator's real
// password: a wrong one ends the start with the login's own message and shows no main window.
TEST_F(Startup, UnattendedLoginChecksTheAdministratorPassword)
{
    folder.exec("update users set passwd=? where user_id=0", {PasswordHash::hash("secret")});
    folder.exec("insert into users(user_id,user_name,passwd) values(4,'bob',?)", {PasswordHash::hash("secret")});
    // Should the login dialog come up after all, it is closed (and the start fails) instead of
    // waiting for a user; the timer goes with the test.
    bool dialogShown = false;
    // A QTimer owned by the test stops with it; it fires once, when the first run processes
    // events.
    QTimer dialogCloser;
    dialogCloser.setSingleShot(true);
    QObject::connect(&dialogCloser, &QTimer::timeout, [&] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            dialogShown = true;
            dialog->close();
        }
    });
    dialogCloser.start(0);

    // A wrong unattended password ends run with exit code 1 and exactly one message.
    startup.setUnattendedLogin("wrong");
    EXPECT_EQ(startup.run(), nullptr);
    EXPECT_EQ(startup.exitCode(), 1);
    ASSERT_EQ(prompter.shown.size(), 1);

    // The same sequence is run again; bob shares the password, yet the login goes to the
    // administrator, id 0.
    startup.setUnattendedLogin("secret");
    TMainForm* main = startup.run();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(values.CurrentUserId, 0);
    EXPECT_EQ(values.CurrentUserName, "admin");
    EXPECT_FALSE(dialogShown);
}

} // namespace
