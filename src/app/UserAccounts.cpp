// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/UserAccounts.h"

#include "common/Clock.h"
#include "common/DateText.h"
#include "common/PasswordHash.h"
#include "data/Keys.h"
#include "data/SqlUtil.h"

#include <QSqlError>
#include <QSqlQuery>

QStringList UserAccounts::userNames(const QSqlDatabase& db)
{
    QStringList names;
    QSqlQuery q(db);
    // Rows come back in insertion order; a failed query gives an empty list with no error text.
    if (!q.exec(QStringLiteral("select user_name from users order by rowid")))
        return names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QString UserAccounts::administratorName(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select user_name from users where user_id=:id"));
    q.bindValue(QStringLiteral(":id"), AdministratorId);
    // A missing administrator row and a failed query both give an empty name.
    if (!q.exec() || !q.next())
        return {};
    return q.value(0).toString();
}

std::optional<bool> UserAccounts::administratorPasswordSet(const QSqlDatabase& db, QString* error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select passwd from users where user_id=:id"));
    q.bindValue(QStringLiteral(":id"), AdministratorId);
    if (!Sql::exec(q, error))
        return std::nullopt;
    // A missing administrator row counts as "no password", not as an error; nullopt is kept for
    // database failures.
    if (!q.next())
        return false;
    // A NULL and an empty stored value both count as not set.
    return !q.value(0).isNull() && !q.value(0).toString().isEmpty();
}

bool UserAccounts::passwordMatches(const QString& typed, const QVariant& stored)
{
    // A NULL stored password never matches, not even an empty typed one.
    if (stored.isNull())
        return false;
    return PasswordHash::verify(typed, stored.toString());
}

QString UserAccounts::passwordProblem(const QString& password)
{
    // Only blanks count as empty, so "  " is refused, while " a " passes and keeps its blanks
    // here.
    if (password.trimmed().isEmpty())
        return QStringLiteral("密码不能为空，请输入密码！");
    return {};
}

UserAccounts::PasswordChange UserAccounts::changePassword(const QSqlDatabase& db, int userId,
                                                          const QString& oldPassword,
                                                          const QString& newPassword,
                                                          const QString& confirmation)
{
    using Result = PasswordChange::Result;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select passwd from users where user_id=:id"));
    q.bindValue(QStringLiteral(":id"), userId);
    QString error;
    if (!Sql::exec(q, &error))
        return {Result::Failed, QStringLiteral("密码修改失败！")};
    // With no row for the user, stored is an invalid QVariant, which is null, so the check below
    // reports the old password as wrong.
    const QVariant stored = q.next() ? q.value(0) : QVariant();
    // Blanks around the old password do not count; a password stored with blanks around it (set
    // in the user management grid) still matches when typed the same way.
    const bool oldMatches =
        passwordMatches(oldPassword.trimmed(), stored) || passwordMatches(oldPassword, stored);
    if (!oldMatches)
        return {Result::OldPasswordWrong, QStringLiteral("旧密码不正确！")};
    // Both sides are trimmed, so "abc " and " abc" are accepted as the same password.
    if (newPassword.trimmed() != confirmation.trimmed())
        return {Result::ConfirmationMismatch, QStringLiteral("新密码与确认新密码不匹配，请重新输入！")};
    if (const QString problem = passwordProblem(newPassword); !problem.isEmpty())
        return {Result::NewPasswordRefused, problem};

    // The trimmed confirmation is hashed; after the check above it equals the trimmed new
    // password. An empty hash is a failure, so nothing is written.
    const QString hashed = PasswordHash::hash(confirmation.trimmed());
    if (hashed.isEmpty())
        return {Result::Failed, QStringLiteral("密码修改失败！")};
    QSqlQuery update(db);
    update.prepare(QStringLiteral("update users set passwd=:hash where user_id=:id"));
    update.bindValue(QStringLiteral(":hash"), hashed);
    update.bindValue(QStringLiteral(":id"), userId);
    // An update that touched no row (the user was deleted meanwhile) also counts as a failure.
    if (!Sql::exec(update, &error) || update.numRowsAffected() < 1)
        return {Result::Failed, QStringLiteral("密码修改失败！")};
    return {Result::Changed, QStringLiteral("密码修改成功！")};
}

LoginSession::LoginSession(QSqlDatabase db) : m_db(std::move(db)) {}

namespace {
// Builds an outcome that carries only the result and its message, leaving the other fields at
// their defaults.
LoginSession::Outcome refusal(LoginSession::Result result, const QString& message)
{
    LoginSession::Outcome outcome;
    outcome.result = result;
    outcome.message = message;
    return outcome;
}
} // namespace

LoginSession::Outcome LoginSession::logIn(const QString& typedName, const QString& typedPassword)
{
    const QString name = typedName.trimmed();
    if (name.isEmpty())
        return refusal(Result::EmptyName, QStringLiteral("用户名称不能为空值，请输入用户名称！"));

    QSqlQuery q(m_db);
    // With duplicate names, rowid order makes the earliest-created row the one checked.
    q.prepare(QStringLiteral("select user_id, passwd from users where user_name=:name order by rowid"));
    q.bindValue(QStringLiteral(":name"), name);
    QString error;
    if (!Sql::exec(q, &error))
        return refusal(Result::DatabaseError, error);
    if (!q.next())
        return refusal(Result::UnknownName, QStringLiteral("该用户名称不存在，请重新输入！"));

    // Only attempts on an existing name are counted, and the counter lives as long as this session
    // object and is never reset.
    ++m_attempts;
    if (UserAccounts::passwordMatches(typedPassword, q.value(1))) {
        Outcome outcome;
        outcome.result = Result::LoggedIn;
        outcome.userId = q.value(0).toInt();
        outcome.userName = name;
        return outcome;
    }
    // The attempt that reaches MaxWrongPasswords gets TooManyWrongPasswords instead of
    // WrongPassword; what follows is up to the caller.
    if (m_attempts >= MaxWrongPasswords)
        return refusal(Result::TooManyWrongPasswords,
                       QStringLiteral("由于用户密码输入三次错误，系统将自动退出！"));
    return refusal(Result::WrongPassword, QStringLiteral("用户密码错误，请重新输入！"));
}

UserManagerRules::UserManagerRules(QSqlDatabase db, Clock& clock) : m_db(std::move(db)), m_clock(clock) {}

bool UserManagerRules::open(QString* error)
{
    // The next id is read once here, so open() must succeed before saveNew(), which counts up from
    // it.
    const auto next = Keys::nextKey(m_db, KeyColumn::Users);
    if (!next) {
        if (error)
            *error = m_db.lastError().text();
        return false;
    }
    m_nextUserId = *next;
    return true;
}

QString UserManagerRules::renamedAdminName()
{
    return QStringLiteral("待修改用户名");
}

UserManagerRules::SaveOutcome UserManagerRules::saveNew(UserRow& row)
{
    SaveOutcome outcome;
    UserRow candidate = row;
    // All changes go to a copy, so the caller's row stays as it was when the save fails.
    candidate.userId = m_nextUserId;
    candidate.createTime = candidate.updateTime = DateText::toDbText(m_clock.now());
    // A new row named like the administrator (after trimming) is renamed to a placeholder. The
    // notice is dropped again if the save fails.
    if (candidate.userName.trimmed() == QLatin1String(UserAccounts::AdministratorName)) {
        candidate.userName = renamedAdminName();
        outcome.notice = QStringLiteral("对不起，系统只能有一个名为admin用户，您建的用户名\r\n"
                                        "将被自动改名，请重新修改用户名！");
    }
    // A new row always takes the password branch of storeRow; with no password given, it hashes an
    // empty text.
    if (!candidate.newPassword)
        candidate.newPassword = QString();
    outcome.error = nameProblem(candidate);
    if (!outcome.error.isEmpty() || !storeRow(candidate, true, &outcome.error)) {
        outcome.notice.clear();
        return outcome;
    }
    // The id advances only after a stored row, so a failed insert leaves the same id for the next
    // try.
    ++m_nextUserId;
    row = candidate;
    outcome.saved = true;
    return outcome;
}

UserManagerRules::SaveOutcome UserManagerRules::saveChanged(UserRow& row)
{
    SaveOutcome outcome;
    UserRow candidate = row;
    candidate.updateTime = DateText::toDbText(m_clock.now());
    // The administrator's name cannot be changed; whatever was typed is put back to the fixed
    // name.
    if (candidate.userId == UserAccounts::AdministratorId)
        candidate.userName = QLatin1String(UserAccounts::AdministratorName);
    outcome.error = nameProblem(candidate);
    if (!outcome.error.isEmpty() || !storeRow(candidate, false, &outcome.error))
        return outcome;
    row = candidate;
    outcome.saved = true;
    return outcome;
}

QString UserManagerRules::nameProblem(const UserRow& row) const
{
    const QString name = row.userName.trimmed();
    if (name.isEmpty())
        return QStringLiteral("用户名称不能为空值，请输入用户名称！");
    QString error;
    // Names are compared trimmed and the row's own id is excluded; with no id, -1 matches nobody.
    // Renaming user 5 to " bob " is refused when another user is stored as "bob".
    const auto others = Sql::scalar(m_db,
                                    QStringLiteral("select count(*) from users where trim(user_name)=? and user_id<>?"),
                                    {name, row.userId.value_or(-1)}, &error);
    if (!others)
        return error;
    if (others->toInt() > 0)
        return QStringLiteral("用户名称“%1”已经存在，请换一个名称！").arg(name);
    return {};
}

bool UserManagerRules::storeRow(UserRow& row, bool isNew, QString* error)
{
    QString hashed;
    // The hash is made before any SQL, so a hashing failure writes nothing.
    if (row.newPassword) {
        hashed = PasswordHash::hash(*row.newPassword);
        if (hashed.isEmpty()) {
            if (error)
                *error = QStringLiteral("无法生成密码摘要");
            return false;
        }
    }
    QSqlQuery q(m_db);
    // Three statements: an insert, an update that also sets the password, and an update that
    // leaves passwd alone when no new password was given.
    if (isNew) {
        q.prepare(QStringLiteral("insert into users(user_id,user_name,passwd,create_time,update_time,remark) "
                                 "values(:id,:name,:passwd,:created,:updated,:remark)"));
        q.bindValue(QStringLiteral(":passwd"), hashed);
        q.bindValue(QStringLiteral(":created"), row.createTime);
    } else if (row.newPassword) {
        q.prepare(QStringLiteral("update users set user_name=:name,passwd=:passwd,update_time=:updated,"
                                 "remark=:remark where user_id=:id"));
        q.bindValue(QStringLiteral(":passwd"), hashed);
    } else {
        q.prepare(QStringLiteral(
            "update users set user_name=:name,update_time=:updated,remark=:remark where user_id=:id"));
    }
    // userId must be set; saveNew sets it, and a changed row brings its own.
    q.bindValue(QStringLiteral(":id"), *row.userId);
    q.bindValue(QStringLiteral(":name"), row.userName);
    q.bindValue(QStringLiteral(":updated"), row.updateTime);
    q.bindValue(QStringLiteral(":remark"), row.remark);
    if (!Sql::exec(q, error))
        return false;
    // Clearing newPassword after a successful write means saving the row again does not hash and
    // store it a second time.
    if (row.newPassword) {
        row.hasPassword = true;
        row.newPassword.reset();
    }
    return true;
}

UserManagerRules::DeleteOutcome UserManagerRules::remove(int userId)
{
    // The administrator is refused before the database is touched.
    if (userId == UserAccounts::AdministratorId)
        return {false, QStringLiteral("对不起，不能删除系统默认用户!")};
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("delete from users where user_id=:id"));
    q.bindValue(QStringLiteral(":id"), userId);
    QString error;
    if (!Sql::exec(q, &error))
        return {false, error};
    // A delete that removed no row reports the user as already gone instead of succeeding.
    if (q.numRowsAffected() < 1)
        return {false, QStringLiteral("该用户已经不存在，可能已被删除。")};
    return {true, {}};
}
