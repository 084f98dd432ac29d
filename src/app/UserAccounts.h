// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class Clock;

// The operators of the program (table users) and the rules around them: logging in, changing
// one's password, and the administrator's user management. Passwords are only ever stored as
// salted hashes; nothing here gives a stored password back.
namespace UserAccounts {

// user_id of the administrator; only this user may use the administrator functions.
inline constexpr int AdministratorId = 0;
inline constexpr const char* AdministratorName = "admin";

// Every user name in table order (the login dialog's list). Empty on a database error.
QStringList userNames(const QSqlDatabase& db);

// The administrator's user name (the row of AdministratorId). Empty when it cannot be read.
QString administratorName(const QSqlDatabase& db);

// False while the administrator has no password yet (a new database): the first start asks for
// one before anybody can log in. Empty on a database error.
std::optional<bool> administratorPasswordSet(const QSqlDatabase& db, QString* error);

// True when `typed` is the password whose hash is `stored`. NULL or anything that is not a hash
// never matches.
bool passwordMatches(const QString& typed, const QVariant& stored);

// The one rule for a password that is set (the administrator's on the first start, a changed
// password): it may not be empty or only blanks, else nobody would need it to log in. Empty when
// the password is acceptable, otherwise the message for the user.
QString passwordProblem(const QString& password);

struct PasswordChange
{
    enum class Result
    {
        Changed,
        OldPasswordWrong,
        ConfirmationMismatch,
        NewPasswordRefused,
        Failed,
    };
    Result result = Result::Failed;
    QString message; // the text for the user
};

// Changes the password of `userId`. Blanks around every entry are ignored; a new password that
// breaks passwordProblem() is refused.
PasswordChange changePassword(const QSqlDatabase& db, int userId, const QString& oldPassword,
                              const QString& newPassword, const QString& confirmation);

} // namespace UserAccounts

// One login dialog's attempts. The count of password checks lives as long as the object and
// counts every check, whatever name was used; a name that does not exist is not counted.
class LoginSession
{
public:
    static constexpr int MaxWrongPasswords = 3;

    enum class Result
    {
        LoggedIn,
        EmptyName,             // focus the user box
        UnknownName,           // focus the user box
        WrongPassword,         // clear and focus the password box
        TooManyWrongPasswords, // the program ends
        DatabaseError,
    };
    struct Outcome
    {
        Result result = Result::DatabaseError;
        QString message;  // empty when logged in
        int userId = -1;  // when logged in
        QString userName; // when logged in: the name as typed, trimmed
    };

    explicit LoginSession(QSqlDatabase db);

    // `typedName` is trimmed; `typedPassword` is compared exactly as typed.
    Outcome logIn(const QString& typedName, const QString& typedPassword);
    int attempts() const { return m_attempts; }

private:
    QSqlDatabase m_db;
    int m_attempts = 0;
};

// One row of the user management grid. A stored password is never read into it: the grid only
// knows whether one exists and what new password was typed.
struct UserRow
{
    std::optional<int> userId; // empty until a new row is saved
    QString userName;
    QString remark;
    bool hasPassword = false;
    std::optional<QString> newPassword; // typed in the grid; hashed when the row is saved
    QString createTime;
    QString updateTime;
};

// The administrator's rules for saving and deleting users.
class UserManagerRules
{
public:
    UserManagerRules(QSqlDatabase db, Clock& clock);

    // Reads the next user_id (maximum plus one, 1 when the maximum is not positive).
    bool open(QString* error);
    int nextUserId() const { return m_nextUserId; }

    struct SaveOutcome
    {
        bool saved = false;
        QString notice; // a message to show even though the row was saved
        QString error;  // when not saved
    };
    // Stores a new row: gives it the next user_id and the creation times; a new user may not be
    // called "admin" (it is renamed and `notice` says so). A new row without a password gets the
    // empty password. A name that is empty (after trimming) or already another user's is refused,
    // since the login finds users by name.
    SaveOutcome saveNew(UserRow& row);
    // Stores a changed row with a new update time; the administrator keeps the name "admin". The
    // name rules of saveNew apply.
    SaveOutcome saveChanged(UserRow& row);

    struct DeleteOutcome
    {
        bool deleted = false;
        QString message; // refusal or database error
    };
    // The question "delete the user?" is the screen's; this refuses the administrator, and a user
    // that is no longer there is reported rather than taken as deleted.
    DeleteOutcome remove(int userId);

    static QString renamedAdminName();

private:
    bool storeRow(UserRow& row, bool isNew, QString* error);
    // Empty when `row` may carry its name, otherwise the message for the user.
    QString nameProblem(const UserRow& row) const;

    QSqlDatabase m_db;
    Clock& m_clock;
    int m_nextUserId = 1;
};
