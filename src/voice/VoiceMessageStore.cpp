// SPDX-License-Identifier: GPL-3.0-or-later
#include "voice/VoiceMessageStore.h"

#include "data/SqlUtil.h"
#include "telephony/RecordingPaths.h"

#include <QFileInfo>

// Rows are read and written through `m_db` as given; `dataFolder` is used only to turn each stored
// rec_file name into a full path via RecordingPaths::resolve.
VoiceMessageStore::VoiceMessageStore(QSqlDatabase db, QString dataFolder)
    : m_db(std::move(db)), m_dataFolder(std::move(dataFolder))
{
}

// Selects the mailbox's message rows still at status 0, highest call_id first. A row whose name
// resolves to an empty path, or to a path that is not an existing file, is skipped but keeps
// status 0. So the list can be shorter than the number of unheard rows.
std::optional<QList<TRecFile>> VoiceMessageStore::unheard(int boxId, QString* error) const
{
    QSqlQuery q =
        Sql::select(m_db,
                    QStringLiteral("select call_id, rec_file from call_info "
                                   "where box_id=? and call_type=? and status=0 order by call_id desc"),
                    {boxId, MessageCallType}, error);
    // An inactive query means the select failed, and the caller gets no list. A mailbox with no
    // messages gets an empty list instead.
    if (!q.isActive())
        return std::nullopt;
    QList<TRecFile> messages;
    while (q.next()) {
        const QString file = RecordingPaths::resolve(m_dataFolder, q.value(1).toString());
        if (file.isEmpty() || !QFileInfo(file).isFile())
            continue;
        messages.append(TRecFile{q.value(0).toInt(), file});
    }
    return messages;
}

bool VoiceMessageStore::markHeard(int callId, QString* error) const
{
    return Sql::exec(m_db, QStringLiteral("update call_info set status=1 where call_id=? and call_type=?"),
                     {callId, MessageCallType}, error);
}

// Unlike unheard(), this does not check the recording file. A notice can carry a path to a missing
// file, or an empty path. The literal 2 in the statement is the same value as MessageCallType.
std::optional<QList<TSpeechNotice>> VoiceMessageStore::pendingNotices(int lineNo, QString* error) const
{
    QSqlQuery q = Sql::select(m_db,
                              // The conditions of the partial index ix_call_info_notice, written out
                              // so that it serves the statement.
                              QStringLiteral("select call_id, rec_file, box_id from call_info "
                                             "where line_no=? and call_type=2 and notified=0 order by call_id"),
                              {lineNo}, error);
    if (!q.isActive())
        return std::nullopt;
    QList<TSpeechNotice> notices;
    while (q.next())
        notices.append(TSpeechNotice{q.value(2).toInt(), RecordingPaths::resolve(m_dataFolder, q.value(1).toString()),
                                     0, q.value(0).toInt()});
    return notices;
}

// All the updates run in one Sql::inTransaction call. An empty list runs no update and returns
// true.
bool VoiceMessageStore::markNotified(const QList<int>& callIds, QString* error) const
{
    return Sql::inTransaction(
        m_db,
        [&](QString* err) {
            // The first id whose update fails stops the loop, and the false return reports the
            // failure to inTransaction.
            for (const int id : callIds)
                if (!Sql::exec(m_db, QStringLiteral("update call_info set notified=1 where call_id=? and call_type=?"),
                               {id, MessageCallType}, err))
                    return false;
            return true;
        },
        error);
}
