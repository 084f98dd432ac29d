// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "telephony/LineRecord.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// The voice messages of the mailboxes as the telephone plays them. A message is a call_info row
// with call_type 2, its mailbox in box_id, its recording in rec_file and status 0 until its owner
// has heard it (1). The line engine stores the rows like those of every call; this class reads
// them back and marks them heard.
class VoiceMessageStore
{
public:
    static constexpr int MessageCallType = 2;

    // `dataFolder`: the folder the recordings folder belongs to, for the stored rec_file names.
    VoiceMessageStore(QSqlDatabase db, QString dataFolder);

    // The unheard messages of mailbox `boxId`, newest first, each with its recording's full path.
    // A message whose recording is not there cannot be played and is left out. Empty with the
    // database's text in *error when they cannot be read.
    std::optional<QList<TRecFile>> unheard(int boxId, QString* error) const;
    // The message `callId` has been heard. False with the database's text in *error.
    bool markHeard(int callId, QString* error) const;
    // The messages left on line `lineNo` whose owner has not been called about them yet, oldest
    // first, each with its recording's full path. Empty with the database's text in *error.
    std::optional<QList<TSpeechNotice>> pendingNotices(int lineNo, QString* error) const;
    // A notice call has taken these messages: they are never notified again, also after a restart.
    bool markNotified(const QList<int>& callIds, QString* error) const;

private:
    QSqlDatabase m_db;
    QString m_dataFolder;
};
