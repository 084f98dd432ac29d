// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/UserAccounts.h"
#include "common/Clock.h"
#include "common/PasswordHash.h"
#include "data/SeedData.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

namespace {

using Login = LoginSession::Result;

// Hashing is slow on purpose; every fixture reuses the hashes of the few passwords it stores.
QString hashOf(const QString& password)
{
    // The static cache outlives each test, so each distinct password, the empty one included, is
    // hashed once per test run.
    static QHash<QString, QString> cache;
    auto it = cache.find(password);
    if (it == cache.end())
        it = cache.insert(password, PasswordHash::hash(password));
    return *it;
}

// admin (0) with "secret", bob (1) with "pw", carol (2) with the empty password.
class Users : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The seeded table already holds the administrator with id 0; only its password is
        // replaced.
        folder.exec("update users set passwd=? where user_id=0", {hashOf("secret")});
        addUser(1, "bob", "pw");
        addUser(2, "carol", "");
    }

    void addUser(int id, const QString& name, const QString& password)
    {
        // Values are bound as parameters, so names with quotes go in as plain data.
        folder.exec("insert into users(user_id,user_name,passwd) values(?,?,?)",
                    {id, name, hashOf(password)});
    }

    bool passwordIs(int id, const QString& password) const
    {
        // Compares the typed password with the hash stored for that id.
        return UserAccounts::passwordMatches(password,
                                             folder.scalar("select passwd from users where user_id=?", {id}));
    }

    TempDataFolder folder;
};

// Leaving password as an empty optional means no password was typed, as opposed to an empty one.
UserRow userRow(const QString& name, const QString& remark = {}, std::optional<QString> password = {})
{
    UserRow row;
    row.userName = name;
    row.remark = remark;
    row.newPassword = password;
    return row;
}

// One login try and the result it must give.
struct Attempt
{
    const char* name;
    const char* password;
    Login expected;
};

struct LoginCase
{
    const char* title;
    std::vector<Attempt> attempts;
    int loggedInId; // -1: nobody logged in
    const char* loggedInName;
};

TEST_F(Users, LoginRules)
{
    // Each case gets its own session, so wrong-password counts never carry from one case to the
    // next. In the third-wrong case bob, admin and carol each count once, and the third wrong try
    // ends it whatever the name. In the empty-name and unknown-name cases those tries are not
    // counted, so two wrong passwords still leave room for bob's right one.
    const std::vector<LoginCase> cases = {
        {"name is trimmed, password is not", {{" admin ", "secret", Login::LoggedIn}}, 0, "admin"},
        {"trailing blank in the password", {{"admin", "secret ", Login::WrongPassword}}, -1, ""},
        {"empty name is not an attempt",
         {{"", "x", Login::EmptyName},
          {"   ", "x", Login::EmptyName},
          {"bob", "no", Login::WrongPassword},
          {"bob", "no", Login::WrongPassword},
          {"bob", "pw", Login::LoggedIn}},
         1,
         "bob"},
        {"unknown names are not counted",
         {{"nobody", "x", Login::UnknownName},
          {"nobody", "x", Login::UnknownName},
          {"nobody", "x", Login::UnknownName},
          {"bob", "no", Login::WrongPassword},
          {"bob", "no", Login::WrongPassword},
          {"bob", "pw", Login::LoggedIn}},
         1,
         "bob"},
        {"the third wrong password ends it, whatever the names",
         {{"bob", "no", Login::WrongPassword},
          {"admin", "pw", Login::WrongPassword},
          {"carol", "x", Login::TooManyWrongPasswords}},
         -1,
         ""},
        {"a user with the empty password", {{"carol", "", Login::LoggedIn}}, 2, "carol"},
        {"passwords are case-sensitive", {{"admin", "SECRET", Login::WrongPassword}}, -1, ""},
    };
    for (const LoginCase& c : cases) {
        SCOPED_TRACE(c.title);
        LoginSession session(folder.db());
        LoginSession::Outcome last;
        for (const Attempt& a : c.attempts) {
            last = session.logIn(a.name, a.password);
            EXPECT_EQ(last.result, a.expected) << a.name << " / " << a.password;
            // A message comes back on every result except a successful login.
            EXPECT_EQ(last.message.isEmpty(), a.expected == Login::LoggedIn);
        }
        // The id is compared only after a success; after a failure the name must be empty as well.
        EXPECT_EQ(last.result == Login::LoggedIn ? last.userId : -1, c.loggedInId);
        EXPECT_EQ(last.userName.toStdString(), std::string(c.loggedInName));
    }
}

TEST_F(Users, LoginMessages)
{
    LoginSession session(folder.db());
    // Blank and unknown names come first and do not count; the third wrong password then gives the
    // closing message, and attempts reports 3.
    EXPECT_EQ(session.logIn(" ", "").message, "用户名称不能为空值，请输入用户名称！");
    EXPECT_EQ(session.logIn("x", "").message, "该用户名称不存在，请重新输入！");
    EXPECT_EQ(session.logIn("bob", "").message, "用户密码错误，请重新输入！");
    EXPECT_EQ(session.logIn("bob", "").message, "用户密码错误，请重新输入！");
    EXPECT_EQ(session.logIn("bob", "").message, "由于用户密码输入三次错误，系统将自动退出！");
    EXPECT_EQ(session.attempts(), 3);
}

TEST_F(Users, NameWithQuoteIsLookedUpAsData)
{
    addUser(3, "o'neil", "q");
    LoginSession session(folder.db());
    EXPECT_EQ(session.logIn("o'neil", "q").result, Login::LoggedIn);
    // Text that would match every row if it were spliced into SQL is looked up literally and found
    // nowhere.
    EXPECT_EQ(session.logIn("x' or '1'='1", "q").result, Login::UnknownName);
}

TEST(UsersWithoutRows, NobodyCanLogIn)
{
    TempDataFolder folder;
    // With every row deleted, even the administrator's name is unknown.
    folder.exec("delete from users");
    EXPECT_TRUE(UserAccounts::userNames(folder.db()).isEmpty());
    LoginSession session(folder.db());
    EXPECT_EQ(session.logIn("admin", "").result, Login::UnknownName);
}

TEST(UsersWithoutRows, AdministratorWithoutPasswordIsDetectedAndCannotLogIn)
{
    TempDataFolder folder;
    EXPECT_EQ(UserAccounts::administratorPasswordSet(folder.db(), nullptr), std::optional<bool>(false));
    LoginSession session(folder.db());
    // The administrator row exists without a password set, so an empty password gives
    // WrongPassword, not UnknownName.
    EXPECT_EQ(session.logIn("admin", "").result, Login::WrongPassword);
    QSqlDatabase db = folder.db();
    ASSERT_TRUE(SeedData::setAdministratorPassword(db, "first", nullptr));
    EXPECT_EQ(UserAccounts::administratorPasswordSet(folder.db(), nullptr), std::optional<bool>(true));
}

TEST_F(Users, UserNamesInTableOrder)
{
    // Though inserted last, zed with id -5 comes first, so the list follows the ids rather than
    // the order of insertion.
    addUser(-5, "zed", "z");
    EXPECT_EQ(UserAccounts::userNames(folder.db()), QStringList({"zed", "admin", "bob", "carol"}));
}

TEST_F(Users, PasswordChange)
{
    using Change = UserAccounts::PasswordChange::Result;
    struct Case
    {
        const char* title;
        const char* oldPassword;
        const char* newPassword;
        const char* confirmation;
        Change expected;
        const char* passwordAfter; // bob's password afterwards
    };
    // The cases run in turn on bob's row, each starting from the password the previous one left:
    // pw, n1, n1, abc, abc, abc. The old password is compared trimmed, so " pw " proves "pw"; "
    // abc" and "abc " both become "abc" and so match.
    const Case cases[] = {
        {"wrong old password", "PW", "n", "n", Change::OldPasswordWrong, "pw"},
        {"blanks around the old password", " pw ", "n1", "n1", Change::Changed, "n1"},
        {"confirmation differs", "n1", "a", "b", Change::ConfirmationMismatch, "n1"},
        {"new password is trimmed", "n1", " abc", "abc ", Change::Changed, "abc"},
        // Nobody would need a password to log in: the same rule as on the first start.
        {"empty new password", "abc", "", "", Change::NewPasswordRefused, "abc"},
        {"blank new password", "abc", " ", "  ", Change::NewPasswordRefused, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const auto result =
            UserAccounts::changePassword(folder.db(), 1, c.oldPassword, c.newPassword, c.confirmation);
        EXPECT_EQ(result.result, c.expected);
        EXPECT_TRUE(passwordIs(1, c.passwordAfter));
    }
    // The stored password is the trimmed one, so the leading blank no longer matches.
    EXPECT_FALSE(passwordIs(1, " abc"));
    // Only bob's row changed.
    EXPECT_TRUE(passwordIs(0, "secret"));
    LoginSession session(folder.db());
    // The refused empty password was never stored, so an empty login still fails.
    EXPECT_EQ(session.logIn("bob", "").result, Login::WrongPassword);
    EXPECT_EQ(UserAccounts::changePassword(folder.db(), 1, "abc", "", "").message, "密码不能为空，请输入密码！");
    // A blank password counts as empty, while text with a blank around it is accepted.
    EXPECT_EQ(UserAccounts::passwordProblem(" "), UserAccounts::passwordProblem(""));
    EXPECT_TRUE(UserAccounts::passwordProblem(" x").isEmpty());
}

TEST_F(Users, PasswordChangeMessages)
{
    EXPECT_EQ(UserAccounts::changePassword(folder.db(), 1, "x", "a", "a").message, "旧密码不正确！");
    EXPECT_EQ(UserAccounts::changePassword(folder.db(), 1, "pw", "a", "b").message,
              "新密码与确认新密码不匹配，请重新输入！");
    // These calls run in turn: the first two change nothing, and the third sets bob's password to
    // "a".
    EXPECT_EQ(UserAccounts::changePassword(folder.db(), 1, "pw", "a", "a").message, "密码修改成功！");
    // A user who no longer exists cannot prove the old password.
    EXPECT_EQ(UserAccounts::changePassword(folder.db(), 99, "", "a", "a").result,
              UserAccounts::PasswordChange::Result::OldPasswordWrong);
}

class UserManager : public Users
{
protected:
    // A fixed clock makes the stored create and update times exact.
    VirtualClock clock{QDateTime(QDate(2026, 3, 2), QTime(10, 30, 15))};
};

TEST_F(UserManager, NextUserIdFollowsTheMaximum)
{
    UserManagerRules rules(folder.db(), clock);
    ASSERT_TRUE(rules.open(nullptr));
    // The users hold ids 0 to 2, so the maximum is 2 and the next id is 3.
    EXPECT_EQ(rules.nextUserId(), 3);

    folder.exec("delete from users where user_id>0");
    ASSERT_TRUE(rules.open(nullptr));
    EXPECT_EQ(rules.nextUserId(), 1); // only the administrator: the maximum 0 is not positive
}

TEST_F(UserManager, NewRowsGetConsecutiveIdsTimesAndPasswords)
{
    UserManagerRules rules(folder.db(), clock);
    ASSERT_TRUE(rules.open(nullptr));
    // dave has a typed password; erin has none, and her name differs from admin only by case.
    UserRow dave = userRow("dave", "早班", QString("d1"));
    UserRow erin = userRow("Admin"); // another case is another name
    ASSERT_TRUE(rules.saveNew(dave).saved);
    clock.advance(60'000);
    const auto erinSaved = rules.saveNew(erin);
    ASSERT_TRUE(erinSaved.saved);
    EXPECT_TRUE(erinSaved.notice.isEmpty());

    // After the maximum 2 the saves get 3 and 4 in turn, and each row gets back the id it was
    // given.
    EXPECT_EQ(dave.userId, 3);
    EXPECT_EQ(erin.userId, 4);
    EXPECT_EQ(folder
                  .scalar("select user_name||'|'||remark||'|'||create_time||'|'||update_time from users "
                          "where user_id=3")
                  .toString(),
              "dave|早班|2026-03-02 10:30:15|2026-03-02 10:30:15");
    EXPECT_EQ(folder.scalar("select user_name from users where user_id=4").toString(), "Admin");
    EXPECT_TRUE(passwordIs(3, "d1"));
    // The stored value is a hash, not the typed text.
    EXPECT_NE(folder.scalar("select passwd from users where user_id=3").toString(), "d1");
    EXPECT_TRUE(passwordIs(4, "")); // no password typed: the empty password
    EXPECT_TRUE(dave.hasPassword);
    // A saved row records that it has a password and drops the typed one.
    EXPECT_FALSE(dave.newPassword.has_value());
}

TEST_F(UserManager, OnlyOneAdmin)
{
    UserManagerRules rules(folder.db(), clock);
    ASSERT_TRUE(rules.open(nullptr));

    // The trimmed name equals admin, so the row is saved anyway under a placeholder name, id 3,
    // with a notice.
    UserRow impostor = userRow(" admin ");
    const auto saved = rules.saveNew(impostor);
    ASSERT_TRUE(saved.saved);
    EXPECT_EQ(saved.notice,
              "对不起，系统只能有一个名为admin用户，您建的用户名\r\n将被自动改名，请重新修改用户名！");
    EXPECT_EQ(folder.scalar("select user_name from users where user_id=3").toString(), "待修改用户名");

    // Renaming the administrator is undone, but its other changes are kept.
    clock.advance(3'600'000);
    UserRow admin = userRow("boss", "店长");
    admin.userId = 0;
    // hasPassword with no typed password keeps the stored one.
    admin.hasPassword = true;
    ASSERT_TRUE(rules.saveChanged(admin).saved);
    EXPECT_EQ(admin.userName, "admin");
    EXPECT_EQ(folder.scalar("select user_name||'|'||remark||'|'||update_time from users where user_id=0")
                  .toString(),
              "admin|店长|2026-03-02 11:30:15");
    EXPECT_TRUE(passwordIs(0, "secret")); // no new password typed: unchanged
}

TEST_F(UserManager, Delete)
{
    UserManagerRules rules(folder.db(), clock);
    // remove works without open; the administrator's row is always refused.
    const auto admin = rules.remove(0);
    EXPECT_FALSE(admin.deleted);
    EXPECT_EQ(admin.message, "对不起，不能删除系统默认用户!");
    EXPECT_TRUE(rules.remove(1).deleted);
    // Only bob's row went; the others keep their ids.
    EXPECT_EQ(folder.scalar("select group_concat(user_id) from users").toString(), "0,2");
    // Deleted meanwhile (by another window): not reported as done.
    const auto gone = rules.remove(1);
    EXPECT_FALSE(gone.deleted);
    EXPECT_EQ(gone.message, "该用户已经不存在，可能已被删除。");
}

TEST_F(UserManager, NamesMustBeGivenAndUnique)
{
    UserManagerRules rules(folder.db(), clock);
    ASSERT_TRUE(rules.open(nullptr));
    const QString before = folder.scalar("select group_concat(user_id||user_name) from users").toString();
    // Empty, blank, an existing name, the same name with blanks, and carol: each is refused with
    // an error, and no id is handed out.
    for (const char* name : {"", "   ", "bob", " bob ", "carol"}) {
        SCOPED_TRACE(name);
        UserRow row = userRow(name);
        const auto outcome = rules.saveNew(row);
        EXPECT_FALSE(outcome.saved);
        EXPECT_FALSE(outcome.error.isEmpty());
        EXPECT_FALSE(row.userId.has_value());
    }
    UserRow empty = userRow("");
    EXPECT_EQ(rules.saveNew(empty).error, "用户名称不能为空值，请输入用户名称！");
    UserRow twin = userRow("bob");
    EXPECT_EQ(rules.saveNew(twin).error, "用户名称“bob”已经存在，请换一个名称！");

    // Renaming onto another user's name is refused; keeping one's own name is not a duplicate.
    UserRow carol = userRow("bob", "改名");
    // Renaming carol to bob is refused; with her own name the save passes, and only the remark
    // changes.
    carol.userId = 2;
    EXPECT_FALSE(rules.saveChanged(carol).saved);
    carol.userName = "carol";
    EXPECT_TRUE(rules.saveChanged(carol).saved);
    UserRow blank = userRow(" ");
    blank.userId = 2;
    EXPECT_FALSE(rules.saveChanged(blank).saved);
    // The check covers ids and names only, so carol's new remark does not show, and every refused
    // save left the table as it was.
    EXPECT_EQ(folder.scalar("select group_concat(user_id||user_name) from users").toString(), before);
    // No refused save used up an id.
    EXPECT_EQ(rules.nextUserId(), 3);
}

} // namespace
