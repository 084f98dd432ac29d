// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "telephony/CallLogRepository.h"
#include "telephony/CallRecoveryFile.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>

class DebugLog;
struct EngineSettings;
struct LineRecord;

// Where the rows of the calls go: it turns a line's call into its call_info row, stores finished
// rows through the call log, and keeps in the recovery file of the data folder whatever a crash
// must not lose.
//
// Calls under way are journaled in the recovery file, not in call_info: a row appears in
// call_info once, complete, when its call ends (the today lists, the statistics and every other
// reader of the table never see a call half-way), and a row the database refuses still waits in
// the same file. Each journal entry is the row the call would be stored as, refreshed when
// anything in it changes and at least every AliveStampMs while the call lasts; the next start
// stores every entry left behind with CrashNote.
class CallRowStore
{
public:
    static constexpr int AliveStampMs = 5000;
    static inline const QString CrashNote = QStringLiteral("程序异常退出，通话记录已补存");

    // Every reference must outlive the store; the folders are read from `settings` when needed.
    CallRowStore(CallLogRepository& callLog, QSqlDatabase db, const EngineSettings& settings,
                 const DebugLog& log);

    // The row of the call on a line as it stands; `custName` and `location` are the call window's.
    CallRecord rowOf(const LineRecord& line, const QString& custName, const QString& location) const;

    // Stores the row of a finished call on `line`, after the rows still waiting; its journal entry
    // goes in the same step. A recording without sound is not the call's; `recordProblem` (why
    // the recording failed, in the operator's words) goes into the remark as "录音失败：..." or,
    // for a recording cut short, "录音不完整：...". False when the row could not be stored now: it
    // waits in the recovery file.
    bool store(int line, const CallRecord& row, const QString& recordProblem = {});

    // The journal: the call now under way on `line`, as seen at `now`, or no call there any more.
    // Changes are written by flush().
    void track(int line, const CallRecord& row, const QDateTime& now);
    void forget(int line);
    void flush();
    // One more try for the rows still waiting (the program is closing).
    void retryWaiting();

    int waitingCount() const { return int(m_contents.waiting.size()); }
    int setAsideCount() const { return int(m_contents.setAside.size()); }
    int openCount() const { return int(m_contents.open.size()); }

    // What the start after a crash found.
    struct Recovery
    {
        int stored = 0;            // rows stored, waiting ones and calls under way at the crash
        QList<int> lostRecordings; // call ids of recordings without a call, shown for the first time
        QString error;             // the recovery file could not be read
        // For the operator (and debug.log): how many rows were stored, which recordings belong to
        // no call; empty when there is nothing to say.
        QString storedText;
        QString lostRecordingsText;
    };
    // At start-up, before any call: the calls the file shows under way become rows with CrashNote,
    // recordings go to their calls, and every waiting row is stored. `nextCallId` moves past every
    // id the file holds; `newCallId` gives a ringing call without id its own.
    Recovery recover(int& nextCallId, const std::function<int()>& newCallId);

private:
    // Stores the waiting rows in order; a row refused for good is set aside and the rest go on.
    // False when a passing failure stopped it.
    bool storeWaiting();
    void save();
    // The recording a finished row names, as it turned out: a file without sound is no recording
    // (it is removed and the row says "not recorded"); one with sound gets its size and mode 0600.
    void settleRecording(CallRecord& row, const QString& problem) const;
    CallRecord rowOfCrashedCall(const CallRecoveryFile::OpenCall& call) const;
    QList<int> recordingsWithoutCall(const QList<int>& knownIds) const;
    bool rowExists(int callId) const;
    QString dataFolder() const;

    CallLogRepository& m_callLog;
    QSqlDatabase m_db;
    const EngineSettings& m_settings;
    const DebugLog& m_log;
    CallRecoveryFile::Contents m_contents;
    // The journal as the file holds it, to write only what changed.
    QList<CallRecoveryFile::OpenCall> m_written;
    bool m_fileExists = false;
};
