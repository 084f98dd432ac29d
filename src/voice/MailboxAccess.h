// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "telephony/LineRecord.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

// The mailboxes (speech_box) and their per-caller rules (speech_auto_cfg) as a call on a line
// meets them. The PIN is kept as a hash (PasswordHash) and checked here, never in a statement;
// nothing of it leaves this class.
class MailboxAccess
{
public:
    // Why a login was refused.
    enum class Refusal
    {
        WrongNumberOrPin,
        NoPinSet, // the mailbox has no PIN, or one stored in the clear: it cannot be opened by phone
        DatabaseError,
    };
    struct Login
    {
        std::optional<int> boxId; // set when the login succeeded
        Refusal refusal = Refusal::WrongNumberOrPin;
        QString detail; // the mailbox number without a usable PIN, or the database's text
    };

    MailboxAccess(QSqlDatabase db, QString programFolder);

    // The mailbox of line `lineNo` with its greeting (full path), without its PIN. Empty when the
    // line has none, or with the database's text in *error when it cannot be read.
    std::optional<LineMailbox> lineMailbox(int lineNo, QString* error) const;
    // The greeting a rule of mailbox `boxId` gives caller `tel` (full path); empty when no rule
    // names the caller.
    std::optional<QString> callerGreeting(int boxId, const QString& tel, QString* error) const;
    // The number (trimmed) to call about new messages of mailbox `boxId`; empty when its owner does
    // not want to be told, or with the database's text in *error.
    std::optional<QString> noticeNumber(int boxId, QString* error) const;
    // Opens the mailbox of line `lineNo` numbered `boxNumber` when `pin` is its PIN.
    Login login(const QString& boxNumber, const QString& pin, int lineNo) const;

private:
    QSqlDatabase m_db;
    QString m_programFolder;
};
