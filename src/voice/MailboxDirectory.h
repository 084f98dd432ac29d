// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "telephony/CallLog.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>

// One voice mailbox (a speech_box row) as the screens show it. The PIN is not part of it: it is
// stored only as a hash, written by setPin() and never read back.
struct MailboxRow
{
    int box_id = NewBox;
    static constexpr int NewBox = -1; // box_id of a mailbox not stored yet
    QString box_name;
    QString part_no; // the mailbox number callers dial
    int nobody_msg = 0;
    int busy_msg = 0;
    int ring_num = 4;
    int box_type = 0; // 0 for all callers, 1 only for the listed numbers
    int file_id = 1;  // greeting
    QString receive_nbr;
    int msg_flag = 0;
    int line_no = 0;
    bool hasPin = false;
};

// A per-caller rule of a mailbox (a speech_auto_cfg row).
struct MailboxRule
{
    QString tel;
    int file_id = 0; // the greeting for that caller
    int State = 1;   // 0 "不在用", 1 "在用"
};

// The voice mailboxes, their caller rules and their messages. Every change is one transaction.
class MailboxDirectory
{
public:
    // `nextBoxId` gives the id of a new mailbox; the line engine counts them (it makes one for
    // every new line), so new mailboxes take their ids from the same counter.
    MailboxDirectory(QSqlDatabase db, std::function<int()> nextBoxId);

    // Mailboxes up to this id stay: the first line's (1) and the template new lines copy (0).
    static constexpr int ProtectedBoxId = 1;
    static QString boxTypeText(int boxType); // "对所有人启动留言", "只对个别人启动留言"
    static QString ruleStateText(int state); // "不在用", "在用"

    // The mailboxes of `lines` (line numbers); all mailboxes when `lines` is empty.
    QList<MailboxRow> mailboxes(const QList<int>& lines, QString* error = nullptr) const;
    std::optional<MailboxRow> mailbox(int boxId, QString* error = nullptr) const;

    // Stores the rows: new ones (NewBox) get an id and the defaults of a new mailbox, the others
    // their editable fields. All or nothing.
    bool save(QList<MailboxRow>& rows, QString* error);

    enum class Removal
    {
        Removed,
        Protected, // "不能删除该信箱!"
        Failed,
    };
    static QString refusalText(Removal why);
    // Deletes the mailbox and its caller rules.
    Removal remove(int boxId, QString* error);

    // Empty when `pin` may be a mailbox PIN (1 to 16 digits: the caller keys it in), else why not.
    static QString pinProblem(const QString& pin);
    // Stores the hash of `pin` as the mailbox's password.
    bool setPin(int boxId, const QString& pin, QString* error);

    // The caller rules of a mailbox, without the hidden ones (tel "-1").
    QList<MailboxRule> rules(int boxId, QString* error = nullptr) const;
    // Stores the mailbox's settings and replaces its visible caller rules by `rules` (rules without
    // a number are left out; the hidden ones stay).
    bool saveSettings(const MailboxRow& box, const QList<MailboxRule>& rules, QString* error);

    // The messages left in a mailbox (call_info rows with call_type 2), newest first.
    QList<CallLogRow> messages(int boxId, QString* error = nullptr) const;
    // Marks a message as heard (status 1).
    bool markHeard(int callId, QString* error);

private:
    QSqlDatabase m_db;
    std::function<int()> m_nextBoxId;
};
