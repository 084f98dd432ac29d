// SPDX-License-Identifier: GPL-3.0-or-later
#include "voice/MailboxAccess.h"

#include "common/PasswordHash.h"
#include "data/SqlUtil.h"
#include "voice/PromptFiles.h"

// Answers the mailbox questions a call on a line raises, with read-only statements on speech_box,
// speech_auto_cfg and speech_files. Stored greeting file names become full paths under the program
// folder. Each lookup takes only the first row of its statement and returns an empty optional when
// there is none. login() is the one method here that reads the password column, and it compares
// the keyed PIN with the stored hash in code, not in SQL.
MailboxAccess::MailboxAccess(QSqlDatabase db, QString programFolder)
    : m_db(std::move(db)), m_programFolder(std::move(programFolder))
{
}

// When a line has several mailboxes, the one with the lowest box_id wins, because of the order by
// and the single next(). The join drops a mailbox whose file_id has no speech_files row.
std::optional<LineMailbox> MailboxAccess::lineMailbox(int lineNo, QString* error) const
{
    QSqlQuery q = Sql::select(m_db,
                              QStringLiteral("select a.box_id, a.part_no, a.box_type, a.ring_num, a.file_id, "
                                             "b.file_name from speech_box a, speech_files b "
                                             "where a.file_id=b.file_id and a.line_no=? order by a.box_id"),
                              {lineNo}, error);
    // A failed query and a missing row both end here as nullopt.
    if (!q.isActive() || !q.next())
        return std::nullopt;
    LineMailbox box;
    box.box_id = q.value(0).toInt();
    box.part_no = q.value(1).toString().trimmed();
    box.box_type = q.value(2).toInt();
    box.ring_num = q.value(3).toInt();
    box.file_id = q.value(4).toInt();
    box.greetingFile = PromptFiles::fullPath(m_programFolder, q.value(5).toString());
    return box;
}

std::optional<QString> MailboxAccess::callerGreeting(int boxId, const QString& tel, QString* error) const
{
    QSqlQuery q = Sql::select(m_db,
                              QStringLiteral("select b.file_name from speech_auto_cfg a, speech_files b "
                                             "where a.file_id=b.file_id and a.box_id=? and a.tel=?"),
                              {boxId, tel}, error);
    if (!q.isActive() || !q.next())
        return std::nullopt;
    return PromptFiles::fullPath(m_programFolder, q.value(0).toString());
}

std::optional<QString> MailboxAccess::noticeNumber(int boxId, QString* error) const
{
    QSqlQuery q = Sql::select(m_db,
                              QStringLiteral("select receive_nbr from speech_box "
                                             "where msg_flag=1 and receive_nbr is not null and box_id=?"),
                              {boxId}, error);
    if (!q.isActive() || !q.next())
        return std::nullopt;
    // receive_nbr may hold only blanks. Trimming it and refusing an empty result keeps the engine
    // from dialling nothing.
    const QString number = q.value(0).toString().trimmed();
    if (number.isEmpty())
        return std::nullopt; // nothing to dial
    return number;
}

MailboxAccess::Login MailboxAccess::login(const QString& boxNumber, const QString& pin, int lineNo) const
{
    Login result;
    QString error;
    QSqlQuery q = Sql::select(
        m_db,
        QStringLiteral(
            "select box_id, password from speech_box where part_no=? and line_no=? order by box_id"),
        {boxNumber, lineNo}, &error);
    if (!q.isActive()) {
        result.refusal = Refusal::DatabaseError;
        result.detail = error;
        return result;
    }
    // Several mailboxes on one line may share a number. Each is tried in box_id order, and the
    // first whose hash matches the PIN opens.
    while (q.next()) {
        const QString stored = q.value(1).toString();
        if (!PasswordHash::isHash(stored)) {
            // A mailbox without a PIN, or with one from before PINs were hashed, stays shut: an
            // empty or clear-text value must never open it.
            result.refusal = Refusal::NoPinSet;
            result.detail = boxNumber;
            continue;
        }
        if (PasswordHash::verify(pin, stored)) {
            result.boxId = q.value(0).toInt();
            return result;
        }
    }
    // Without a match, the refusal stays WrongNumberOrPin unless some row lacked a hash, and that
    // includes the case where no mailbox has this number. Example: row A stores clear text and row
    // B a hash that doesn't match, so the result is NoPinSet with detail boxNumber.
    return result;
}
