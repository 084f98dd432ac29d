// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSqlDatabase>
#include <QString>

// Reserved node ids of the voice menu tree (speech_lead). The engine addresses the mailbox menu
// and the prompt groups by these parent ids; the shipped nodes below them are numbered parent
// id x 10 - key (0 for a node that only speaks, e.g. -8850 under -885).
namespace ReservedLead {
constexpr int TopLevel = -1;             // parent of the welcome node
constexpr int Welcome = -999;            // played first; its children are the first menu level
constexpr int MailboxMenu = -888;        // never part of a menu; its children are the mailbox menu
constexpr int AskPassword = -885;        // after a mailbox number was entered
constexpr int WrongBoxOrPassword = -884; // after a wrong number or password: the number again
constexpr int NoNewMessage = -883;       // the mailbox has no unheard message
constexpr int PlaybackMenu = -882;       // keys that move through the messages (types 11 to 16)
} // namespace ReservedLead

// speech_files.file_id of the shipped mailbox greeting, which new mailboxes start with. It is an
// ordinary (positive) file so that the shop can replace it; the other shipped prompts have ids
// of 0 and below and cannot be deleted.
constexpr int DefaultGreetingFileId = 1;

// Installs the system voice prompts of a new database: copies the shipped wave files (8 kHz mono
// 16-bit PCM) into <programFolder>/speech_files/ — a file already there is kept, it may be the
// shop's own recording — and inserts their speech_files rows (file_name relative to the program
// folder, time_len in whole seconds) and the reserved speech_lead rows: the welcome node, the
// mailbox menu with its children and the prompt groups -885 to -882.
// Runs inside the caller's transaction (it neither begins nor commits) and expects no rows with
// the shipped ids. False with the reason in *error when the folder or a file cannot be written
// or an insert fails.
bool seedVoicePrompts(QSqlDatabase db, const QString& programFolder, QString* error);
