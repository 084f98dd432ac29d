// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/CallRowStore.h"

#include "common/PrivateFiles.h"
#include "data/SqlUtil.h"
#include "telephony/DebugLog.h"
#include "telephony/EngineSettings.h"
#include "telephony/LineRecord.h"
#include "telephony/RecordingFolder.h"
#include "telephony/RecordingPaths.h"

#include <QFile>
#include <QFileInfo>

#include <QSet>
#include <QSqlQuery>
#include <algorithm>

namespace {

// The stored remark's limit in characters: rowOf cuts the remark to it, and withNote fits remark
// and note into it.
constexpr int RemarkLength = 200;

// The remark keeps the note whole; the voice-menu names before it give way.
QString withNote(const QString& remark, const QString& note)
{
    if (remark.isEmpty())
        return note.left(RemarkLength);
    // Example: a 250-character remark and an 11-character note keep 188 remark characters, a "\r"
    // and the note, 200 in all. A note of 200 characters or more keeps none of the remark and is
    // not cut itself.
    return remark.left(std::max<qsizetype>(0, RemarkLength - note.size() - 1)) + QStringLiteral("\r") + note;
}

const CallRecoveryFile::OpenCall* entryOf(const QList<CallRecoveryFile::OpenCall>& calls, int line)
{
    for (const CallRecoveryFile::OpenCall& c : calls)
        if (c.line == line)
            return &c;
    return nullptr;
}

} // namespace

CallRowStore::CallRowStore(CallLogRepository& callLog, QSqlDatabase db, const EngineSettings& settings,
                           const DebugLog& log)
    : m_callLog(callLog), m_db(std::move(db)), m_settings(settings), m_log(log)
{
}

QString CallRowStore::dataFolder() const
{
    return RecordingPaths::dataFolderOf(m_settings.RecordFolder);
}

CallRecord CallRowStore::rowOf(const LineRecord& r, const QString& custName, const QString& location) const
{
    CallRecord c;
    c.call_id = r.CallId;
    c.cust_name = custName;
    c.start_time = r.StartTime;
    c.end_time = r.EndTime;
    c.call_tel = r.PhoneNumber;
    // An empty location is stored as "未知" and not left blank.
    c.GuiShuDi = location.isEmpty() ? QStringLiteral("未知") : location;
    c.call_type = r.CallType;
    c.status = r.CallStatus;
    c.box_id = r.LineBoxId;
    // Only a recording that started (Recorded 1) gives the row a file, with rec_file in the form
    // toStored gives for the data folder.
    if (r.Recorded == 1) {
        c.rec_file = RecordingPaths::toStored(dataFolder(), r.RecordFile);
        c.if_record = 1;
    }
    // A failed lookup stores NULL, so the call is filed under no customer, and append then drops
    // the name as well.
    if (r.LookupFailed)
        c.cust_id.reset();
    else
        c.cust_id = r.CustId;
    c.line_no = r.LineNo;
    // Whole seconds, truncated: 65 999 ms gives 65.
    c.call_dur = int(r.StartTime.msecsTo(r.EndTime) / 1000);
    c.remark = r.Remark.left(RemarkLength);
    return c;
}

void CallRowStore::settleRecording(CallRecord& row, const QString& problem) const
{
    // There are three outcomes. With no recording, the problem is only noted. A file with sound is
    // kept and sized. A soundless file is deleted and the row unmarked.
    if (row.if_record != 1) {
        if (!problem.isEmpty())
            row.remark = withNote(row.remark, QStringLiteral("录音失败：") + problem);
        return;
    }
    const QString path = RecordingPaths::resolve(dataFolder(), row.rec_file);
    const RecordingFolder::Check file = RecordingFolder::check(path);
    if (file.hasSound) {
        // Bytes to MB: 5 242 880 bytes gives 5.0.
        row.file_size = double(file.bytes) / 1024.0 / 1024.0;
        // Whatever wrote it and whatever the umask, a caller's voice is private.
        PrivateFiles::restrictPath(path, nullptr);
        if (!problem.isEmpty())
            row.remark = withNote(row.remark, QStringLiteral("录音不完整：") + problem);
        return;
    }
    // A file without sound (nothing, or a bare header) is no recording of the call.
    if (file.exists)
        QFile::remove(path);
    row.rec_file.clear();
    row.if_record = 0;
    row.file_size.reset();
    if (!problem.isEmpty())
        row.remark = withNote(row.remark, QStringLiteral("录音失败：") + problem);
}

bool CallRowStore::store(int line, const CallRecord& row, const QString& recordProblem)
{
    // Settled on a copy before it is queued, so the row stored, or the one kept in the file if
    // storing fails, already has its size and notes.
    CallRecord settled = row;
    settleRecording(settled, recordProblem);
    // The open entry goes first: once the row is waiting, a crash must not also replay the call as
    // a crashed one.
    m_contents.open.removeIf([line](const CallRecoveryFile::OpenCall& c) { return c.line == line; });
    m_contents.waiting.append(settled);
    // The row queues behind any earlier waiting rows, and the result tells whether the whole queue
    // emptied, not only this row.
    const bool stored = storeWaiting();
    // Saved whether or not storing worked, so the file matches the queue.
    save();
    return stored;
}

bool CallRowStore::storeWaiting()
{
    while (!m_contents.waiting.isEmpty()) {
        // A reference into the queue: it is used before removeFirst, which would leave it
        // dangling.
        const CallRecord& row = m_contents.waiting.first();
        QString error;
        bool permanent = false;
        if (m_callLog.append(row, &error, &permanent)) {
            m_contents.waiting.removeFirst();
            continue;
        }
        // A passing failure ends the loop with this row still first, which keeps the rows in order
        // for the next retry.
        if (!permanent) {
            m_log.always(QStringLiteral("通话记录%1保存失败: ").arg(row.call_id) + error);
            return false;
        }
        // The database will never take this row: it must not hold up the rows behind it.
        m_log.always(QStringLiteral("通话记录%1无法保存，已另存于%2: ")
                         .arg(row.call_id)
                         .arg(QString::fromLatin1(CallRecoveryFile::FileName)) +
                     error);
        m_contents.setAside.append({row, error});
        m_contents.waiting.removeFirst();
    }
    return true;
}

void CallRowStore::retryWaiting()
{
    // With nothing waiting there is nothing to write, so the file is left alone.
    if (m_contents.waiting.isEmpty())
        return;
    storeWaiting();
    save();
}

void CallRowStore::track(int line, const CallRecord& row, const QDateTime& now)
{
    for (CallRecoveryFile::OpenCall& c : m_contents.open) {
        if (c.line == line) {
            c.row = row;
            c.seenAt = now;
            return;
        }
    }
    m_contents.open.append({line, row, now});
}

void CallRowStore::forget(int line)
{
    // Only memory changes here; the file catches up at the next flush or save.
    m_contents.open.removeIf([line](const CallRecoveryFile::OpenCall& c) { return c.line == line; });
}

void CallRowStore::flush()
{
    // The state counts as changed when the count of lines differs, a line is new or its row
    // differs, or its stamp has moved on by AliveStampMs or more. A new stamp alone is therefore
    // written at most once per AliveStampMs.
    bool changed = m_written.size() != m_contents.open.size();
    for (const CallRecoveryFile::OpenCall& c : m_contents.open) {
        const CallRecoveryFile::OpenCall* written = entryOf(m_written, c.line);
        if (!written || !(written->row == c.row) || written->seenAt.msecsTo(c.seenAt) >= AliveStampMs) {
            changed = true;
            break;
        }
    }
    if (changed)
        save();
}

void CallRowStore::save()
{
    if (m_settings.ProgramFolder.isEmpty())
        return; // no data folder yet: everything waits in memory
    if (!m_fileExists && m_contents.isEmpty())
        return;
    QString error;
    if (CallRecoveryFile(m_settings.ProgramFolder).write(m_contents, &error)) {
        // m_written is taken only after a successful write, so after a failed one flush sees a
        // difference and tries again.
        m_fileExists = !m_contents.isEmpty();
        m_written = m_contents.open;
    } else {
        m_log.always(error);
    }
}

bool CallRowStore::rowExists(int callId) const
{
    // A row counts as present only when the query yields a value.
    return Sql::scalar(m_db, QStringLiteral("select 1 from call_info where call_id=?"), {callId}, nullptr)
        .has_value();
}

CallRecord CallRowStore::rowOfCrashedCall(const CallRecoveryFile::OpenCall& call) const
{
    CallRecord row = call.row;
    qint64 durationMs = std::max<qint64>(0, row.start_time.msecsTo(call.seenAt));
    // A recording started just before the crash, before the journal could say so, is the call's:
    // recordings are named by call id.
    const QString recording = RecordingFolder(m_settings.RecordFolder).existingFileOf(row.call_id);
    if (row.if_record != 1 && row.call_id != 0 && !recording.isEmpty()) {
        row.rec_file = RecordingPaths::toStored(dataFolder(), recording);
        row.if_record = 1;
    }
    // Settling may delete a soundless recording, so the recording's length is read only if the row
    // still has one.
    settleRecording(row, QString());
    if (row.if_record == 1) {
        const auto file = RecordingFolder::check(RecordingPaths::resolve(dataFolder(), row.rec_file));
        // Example: a start at 10:00:00 and a last sighting at 10:02:30 give 150 s; a recording of
        // 152 400 ms makes call_dur 152 and the end 10:02:32.4.
        if (file.durationMs > 0)
            durationMs = file.durationMs;
    }
    row.call_dur = int(durationMs / 1000);
    row.end_time = row.start_time.addMSecs(durationMs);
    row.remark = withNote(row.remark, CrashNote);
    return row;
}

QList<int> CallRowStore::recordingsWithoutCall(const QList<int>& knownIds) const
{
    // The known ids are of rows still waiting or set aside, so their recordings are not counted as
    // lost.
    const QSet<int> known(knownIds.begin(), knownIds.end());
    QList<int> candidates;
    for (int id : RecordingFolder(m_settings.RecordFolder).recordedCallIds())
        if (!known.contains(id))
            candidates.append(id);
    // The ids with a row, asked in chunks well below the statement's variable limit.
    constexpr qsizetype Chunk = 500;
    QSet<int> logged;
    // Example: 1200 candidates take three queries, of 500, 500 and 200 ids.
    for (qsizetype from = 0; from < candidates.size(); from += Chunk) {
        const QList<int> part = candidates.mid(from, Chunk);
        QStringList marks;
        QVariantList values;
        for (int id : part) {
            marks.append(QStringLiteral("?"));
            values.append(id);
        }
        QString error;
        QSqlQuery q = Sql::select(
            m_db, QStringLiteral("select call_id from call_info where call_id in (%1)").arg(marks.join(u',')),
            values, &error);
        if (!error.isEmpty())
            return {}; // unknown: better say nothing than call every recording lost
        while (q.next())
            logged.insert(q.value(0).toInt());
    }
    QList<int> lost;
    for (int id : candidates)
        if (!logged.contains(id))
            lost.append(id);
    return lost;
}

CallRowStore::Recovery CallRowStore::recover(int& nextCallId, const std::function<int()>& newCallId)
{
    Recovery out;
    if (m_settings.ProgramFolder.isEmpty())
        return out;
    CallRecoveryFile::Contents left;
    const CallRecoveryFile file(m_settings.ProgramFolder);
    if (!file.read(&left, &out.error)) {
        // Kept as it is under another name for somebody to look at; this run starts a new file.
        QFile::rename(file.path(), file.path() + QStringLiteral(".damaged"));
        m_log.always(out.error);
        return out;
    }
    // Taken even when the file is missing, so that save knows whether an empty state must remove a
    // file.
    m_fileExists = QFile::exists(file.path());
    // Call ids go on after every id the file holds, stored or not.
    for (const CallRecord& row : left.waiting)
        nextCallId = std::max(nextCallId, row.call_id + 1);
    for (const CallRecoveryFile::SetAside& row : left.setAside)
        nextCallId = std::max(nextCallId, row.record.call_id + 1);
    for (const CallRecoveryFile::OpenCall& call : left.open)
        nextCallId = std::max(nextCallId, call.row.call_id + 1);

    QList<CallRecord> rows;
    for (const CallRecoveryFile::OpenCall& call : left.open) {
        CallRecord row = rowOfCrashedCall(call);
        if (row.call_id == 0)
            row.call_id = newCallId(); // it rang, but its number had not come yet
        rows.append(row);
    }
    // Rows of crashed calls come first, followed by the rows that were waiting, in their own
    // order.
    rows += left.waiting;
    // A row stored just before the program ended, while the file still listed it, is not stored
    // twice.
    rows.removeIf([this](const CallRecord& row) { return rowExists(row.call_id); });
    const qsizetype before = rows.size();
    // The file's rows go ahead of any rows queued earlier in this run, so the older calls are
    // stored first.
    m_contents.setAside = left.setAside + m_contents.setAside;
    m_contents.waiting = rows + m_contents.waiting;
    storeWaiting();
    // Counts the rows that left the queue, clamped so that rows queued earlier in this run cannot
    // make the count negative. Example: 5 recovered rows with 2 still waiting give 3.
    out.stored = int(before - std::min<qsizetype>(before, m_contents.waiting.size()));

    // Recordings no call owns are shown to the operator once; the file remembers which.
    QList<int> pending;
    // Rows still waiting or set aside keep their recordings out of the lost list.
    for (const CallRecord& row : m_contents.waiting)
        pending.append(row.call_id);
    for (const CallRecoveryFile::SetAside& row : m_contents.setAside)
        pending.append(row.record.call_id);
    const QList<int> lost = recordingsWithoutCall(pending);
    for (int id : lost)
        if (!left.listedRecordings.contains(id))
            out.lostRecordings.append(id);
    // The whole current list is kept, so an id that is no longer lost drops out, and only newly
    // found ids are reported next time.
    m_contents.listedRecordings = lost;
    save();

    if (out.stored > 0) {
        out.storedText = QStringLiteral("已补存上次未保存的%1条通话记录").arg(out.stored);
        m_log.always(out.storedText);
    }
    if (!out.lostRecordings.isEmpty()) {
        constexpr int Shown = 10;
        const RecordingFolder folder(m_settings.RecordFolder);
        QStringList names;
        for (int id : out.lostRecordings.mid(0, Shown))
            names.append(QFileInfo(folder.existingFileOf(id)).fileName());
        out.lostRecordingsText =
            QStringLiteral("录音文件夹中有%1个录音没有通话记录：").arg(out.lostRecordings.size()) +
            names.join(QStringLiteral("、")) +
            (out.lostRecordings.size() > Shown ? QStringLiteral(" 等") : QString());
        m_log.always(out.lostRecordingsText);
    }
    return out;
}
