// SPDX-License-Identifier: GPL-3.0-or-later
#include "voice/MailboxDirectory.h"

#include "common/PasswordHash.h"
#include "data/SqlUtil.h"
#include "data/VoicePromptSeed.h"
#include "voice/StoreRows.h"

#include <QVariant>

namespace {

// Every column but the password, whose only reader is the line engine's PIN check.
const QString Columns = QStringLiteral(
    "box_id,box_name,part_no,nobody_msg,busy_msg,ring_num,box_type,file_id,receive_nbr,msg_flag,line_no,"
    "case when password is null or password='' then 0 else 1 end");

// Used by pinProblem(): a 16-digit PIN passes and a 17-digit one is refused.
constexpr int MaxPinDigits = 16;

// The value indexes follow the order of Columns. Index 11 is the computed 0/1, so hasPin is known
// without the password ever being read.
MailboxRow readRow(const QSqlQuery& q)
{
    MailboxRow row;
    row.box_id = q.value(0).toInt();
    row.box_name = q.value(1).toString();
    row.part_no = q.value(2).toString();
    row.nobody_msg = q.value(3).toInt();
    row.busy_msg = q.value(4).toInt();
    row.ring_num = q.value(5).toInt();
    row.box_type = q.value(6).toInt();
    row.file_id = q.value(7).toInt();
    row.receive_nbr = q.value(8).toString();
    row.msg_flag = q.value(9).toInt();
    row.line_no = q.value(10).toInt();
    row.hasPin = q.value(11).toInt() != 0;
    return row;
}

// `condition` is pasted into the statement, so it may hold only fixed text with ? marks; the
// values travel in `values`. Rows come back ordered by line, then by id.
QList<MailboxRow> readRows(const QSqlDatabase& db, const QString& condition, const QVariantList& values,
                           QString* error)
{
    return StoreRows::all(db,
                          QStringLiteral("select ") + Columns + QStringLiteral(" from speech_box ") + condition +
                              QStringLiteral(" order by line_no, box_id"),
                          values, error, readRow);
}

// Whether the update or delete found its row: a row deleted meanwhile is a failure, not a success.
bool changedOne(const std::optional<int>& changed, QString* error)
{
    // execCountingRows gives no value on failure and the row count otherwise. A count of 0 means
    // the box_id matched nothing, and this turns it into an error with its own message; a missing
    // value passes on as a failure.
    if (changed && *changed == 0)
        return StoreRows::fail(error, QStringLiteral("该语音信箱已被删除"));
    return changed.has_value();
}

} // namespace

MailboxDirectory::MailboxDirectory(QSqlDatabase db, std::function<int()> nextBoxId)
    : m_db(std::move(db)), m_nextBoxId(std::move(nextBoxId))
{
}

QString MailboxDirectory::boxTypeText(int boxType)
{
    return boxType == 1 ? QStringLiteral("只对个别人启动留言") : QStringLiteral("对所有人启动留言");
}

QString MailboxDirectory::ruleStateText(int state)
{
    return state == 1 ? QStringLiteral("在用") : QStringLiteral("不在用");
}

QList<MailboxRow> MailboxDirectory::mailboxes(const QList<int>& lines, QString* error) const
{
    // An empty list means no filter, so every mailbox is returned rather than none.
    if (lines.isEmpty())
        return readRows(m_db, QString(), {}, error);
    // One ? is added per line, so the numbers are bound as values. For lines {2,5}, the condition
    // becomes "where line_no in (?,?)" with the values 2 and 5.
    QStringList marks;
    QVariantList values;
    for (int line : lines) {
        marks << QStringLiteral("?");
        values << line;
    }
    return readRows(m_db, QStringLiteral("where line_no in (") + marks.join(u',') + u')', values, error);
}

std::optional<MailboxRow> MailboxDirectory::mailbox(int boxId, QString* error) const
{
    const QList<MailboxRow> rows = readRows(m_db, QStringLiteral("where box_id=?"), {boxId}, error);
    // Only the first matching row is returned.
    return rows.isEmpty() ? std::nullopt : std::optional<MailboxRow>(rows.first());
}

bool MailboxDirectory::save(QList<MailboxRow>& rows, QString* error)
{
    // The work is done on a copy, so new ids and defaults reach the caller's `rows` only after the
    // whole transaction succeeded. On failure, new rows keep NewBox and can be saved again.
    QList<MailboxRow> stored = rows;
    const bool ok = Sql::inTransaction(
        m_db,
        [&](QString* e) {
            for (MailboxRow& row : stored) {
                // A single row with fewer than one ring stops the loop, and the transaction drops
                // every row stored before it.
                if (row.ring_num < 1)
                    return StoreRows::fail(e, QStringLiteral("响铃次数必须大于0"));
                if (row.box_id == MailboxRow::NewBox) {
                    // The id comes from the shared counter, not from the database.
                    row.box_id = m_nextBoxId();
                    // A new mailbox gets these values whatever the row held, ring_num 4 included.
                    // Only the name, number, receive_nbr and line come from the row.
                    row.file_id = DefaultGreetingFileId;
                    row.busy_msg = 0;
                    row.nobody_msg = 0;
                    row.box_type = 0;
                    row.ring_num = 4;
                    row.msg_flag = 0;
                    if (!Sql::exec(m_db,
                                   QStringLiteral("insert into speech_box(box_id,box_name,part_no,nobody_msg,"
                                                  "busy_msg,ring_num,box_type,file_id,receive_nbr,msg_flag,line_no) "
                                                  "values(?,?,?,?,?,?,?,?,?,?,?)"),
                                   {row.box_id, row.box_name.trimmed(), row.part_no.trimmed(), row.nobody_msg,
                                    row.busy_msg, row.ring_num, row.box_type, row.file_id,
                                    Sql::textOrEmpty(row.receive_nbr.trimmed()), row.msg_flag, row.line_no},
                                   e))
                        return false;
                    // Skips the update below, which would otherwise write the freshly inserted row
                    // again.
                    continue;
                }
                // This update leaves out file_id, receive_nbr, msg_flag and the password. Those
                // are written only by saveSettings() and setPin().
                const std::optional<int> changed = Sql::execCountingRows(
                    m_db,
                    QStringLiteral("update speech_box set box_name=?,part_no=?,nobody_msg=?,busy_msg=?,ring_num=?,"
                                   "box_type=?,line_no=? where box_id=?"),
                    {row.box_name.trimmed(), row.part_no.trimmed(), row.nobody_msg, row.busy_msg, row.ring_num,
                     row.box_type, row.line_no, row.box_id},
                    e);
                if (!changedOne(changed, e))
                    return false;
            }
            return true;
        },
        error);
    if (ok)
        rows = stored;
    return ok;
}

QString MailboxDirectory::refusalText(Removal why)
{
    return why == Removal::Protected ? QStringLiteral("不能删除该信箱!") : QString();
}

MailboxDirectory::Removal MailboxDirectory::remove(int boxId, QString* error)
{
    // Ids 0 and 1, and any negative id such as NewBox, are refused before the database is touched.
    if (boxId <= ProtectedBoxId)
        return Removal::Protected;
    const bool ok = Sql::inTransaction(
        m_db,
        [&](QString* e) {
            // The caller rules are deleted first, so no rule is left naming a deleted box. If the
            // box itself matched no row, changedOne fails and the rule deletion is dropped with
            // the rest of the transaction.
            return Sql::exec(m_db, QStringLiteral("delete from speech_auto_cfg where box_id=?"), {boxId}, e) &&
                   changedOne(Sql::execCountingRows(m_db, QStringLiteral("delete from speech_box where box_id=?"),
                                                    {boxId}, e),
                              e);
        },
        error);
    // Failed covers both a database error and a mailbox that was already deleted; *error tells
    // which.
    return ok ? Removal::Removed : Removal::Failed;
}

QString MailboxDirectory::pinProblem(const QString& pin)
{
    if (pin.isEmpty())
        return QStringLiteral("密码不能为空，请输入");
    // The length is counted in QChars.
    if (pin.size() > MaxPinDigits)
        return QStringLiteral("密码最多%1位数字").arg(MaxPinDigits);
    // Only ASCII 0 to 9 pass. '*' and '#' fail too, since on the phone they clear and end the
    // entry (see MailboxSession).
    for (QChar c : pin)
        if (c < u'0' || c > u'9')
            return QStringLiteral("密码只能由数字组成，来电者在电话上按键输入");
    return {};
}

bool MailboxDirectory::setPin(int boxId, const QString& pin, QString* error)
{
    if (const QString why = pinProblem(pin); !why.isEmpty())
        return StoreRows::fail(error, why);
    // Hashing happens before the transaction. An empty hash counts as a failure, so an empty
    // password is never written.
    const QString hash = PasswordHash::hash(pin);
    if (hash.isEmpty())
        return StoreRows::fail(error, QStringLiteral("无法保存密码"));
    return Sql::inTransaction(
        m_db,
        [&](QString* e) {
            return changedOne(Sql::execCountingRows(m_db, QStringLiteral("update speech_box set password=? where box_id=?"),
                                                    {hash, boxId}, e),
                              e);
        },
        error);
}

QList<MailboxRule> MailboxDirectory::rules(int boxId, QString* error) const
{
    // A rule with a null tel stays visible; only the literal '-1' is hidden. Rules come sorted by
    // number.
    return StoreRows::all(m_db,
                          QStringLiteral("select tel,file_id,state from speech_auto_cfg "
                                         "where box_id=? and (tel is null or tel<>'-1') order by tel"),
                          {boxId}, error, [](const QSqlQuery& q) {
                              return MailboxRule{q.value(0).toString(), q.value(1).toInt(), q.value(2).toInt()};
                          });
}

bool MailboxDirectory::saveSettings(const MailboxRow& box, const QList<MailboxRule>& rules, QString* error)
{
    // Checked before the transaction starts, so a bad ring count touches nothing.
    if (box.ring_num < 1)
        return StoreRows::fail(error, QStringLiteral("响铃次数必须大于0"));
    return Sql::inTransaction(
        m_db,
        [&](QString* e) {
            const std::optional<int> changed = Sql::execCountingRows(
                m_db,
                QStringLiteral("update speech_box set receive_nbr=?,file_id=?,ring_num=?,msg_flag=?,busy_msg=?,"
                               "nobody_msg=?,box_type=? where box_id=?"),
                {Sql::textOrEmpty(box.receive_nbr.trimmed()), box.file_id, box.ring_num, box.msg_flag, box.busy_msg,
                 box.nobody_msg, box.box_type, box.box_id},
                e);
            if (!changedOne(changed, e))
                return false;
            // The visible rules are replaced wholesale: deleted here, then inserted again from
            // `rules`. The same tel condition as rules() leaves the hidden '-1' rows in place.
            if (!Sql::exec(m_db,
                           QStringLiteral("delete from speech_auto_cfg where box_id=? and (tel is null or tel<>'-1')"),
                           {box.box_id}, e))
                return false;
            for (const MailboxRule& rule : rules) {
                const QString tel = rule.tel.trimmed();
                // Blank numbers and "-1" are skipped, so this method can neither store an empty
                // rule nor create a hidden one. Numbers are stored trimmed.
                if (tel.isEmpty() || tel == QLatin1String("-1"))
                    continue;
                if (!Sql::exec(m_db,
                               QStringLiteral("insert into speech_auto_cfg(tel,file_id,state,box_id) values(?,?,?,?)"),
                               {tel, rule.file_id, rule.State, box.box_id}, e))
                    return false;
            }
            return true;
        },
        error);
}

QList<CallLogRow> MailboxDirectory::messages(int boxId, QString* error) const
{
    // call_id desc breaks ties between messages with the same start_time, so the order is fixed.
    return StoreRows::all(m_db,
                          QStringLiteral("select ") + CallLog::selectedColumns() +
                              QStringLiteral(" from call_info where call_type=2 and box_id=? "
                                             "order by start_time desc, call_id desc"),
                          {boxId}, error, [](const QSqlQuery& q) { return CallLog::readRow(q); });
}

bool MailboxDirectory::markHeard(int callId, QString* error)
{
    return Sql::inTransaction(
        m_db,
        [&](QString* e) {
            // No row count is checked. An unknown callId, or a call that is not a message, changes
            // nothing and still counts as success.
            return Sql::exec(m_db, QStringLiteral("update call_info set status=1 where call_id=? and call_type=2"),
                             {callId}, e);
        },
        error);
}
