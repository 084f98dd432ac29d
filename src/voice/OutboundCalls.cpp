// SPDX-License-Identifier: GPL-3.0-or-later
#include "voice/OutboundCalls.h"

#include "data/SqlUtil.h"
#include "telephony/LineEngine.h"
#include "telephony/RecordingPaths.h"
#include "voice/MailboxAccess.h"
#include "voice/MenuPlayer.h"
#include "voice/VoiceMessageStore.h"

#include <QSet>

using S = LineStateCode;

namespace {

// Only a state whose code is below 1 counts as free; any other state keeps the line out of both
// the notice calls and the voice jobs.
bool isFree(const LineRecord& r)
{
    return LineStates::code(r.LineState) < 1;
}

VoiceMessageStore messageStore(LineEngine& engine)
{
    return VoiceMessageStore(engine.database(), RecordingPaths::dataFolderOf(engine.settings().RecordFolder));
}

} // namespace

// The timers are stopped only while m_clock is set, that is between start and stop; stop clears
// it, so nothing is stopped twice.
OutboundCalls::~OutboundCalls()
{
    if (m_clock) {
        if (m_noticeTimer)
            m_clock->stopTimer(*m_noticeTimer);
        if (m_jobTimer)
            m_clock->stopTimer(*m_jobTimer);
    }
}

void OutboundCalls::start(LineEngine& engine)
{
    // Stopping first keeps a second start from leaving an older pair of timers running.
    stop(engine);
    m_clock = &engine.clock();
    m_jobs.clear();
    m_noticesRestored = false;
    QString error;
    // Rows that an interrupted run left claimed are released for claiming again; a failure is only
    // logged, and the start goes on.
    if (!VoiceJobStore(engine.database()).releaseInterrupted(&error))
        engine.WriteDebugLog(QStringLiteral("语音群呼：") + error);
    // The timer callbacks hold `this` and the engine pointer; stop and the destructor end the
    // timers that would call them.
    LineEngine* e = &engine;
    m_noticeTimer = m_clock->startTimer(NoticeIntervalMs, [this, e] { NotifyMessages(*e); });
    m_jobTimer = m_clock->startTimer(JobIntervalMs, [this, e] { RunVoiceJobs(*e); });
}

void OutboundCalls::stop(LineEngine& engine)
{
    if (m_noticeTimer)
        engine.clock().stopTimer(*m_noticeTimer);
    if (m_jobTimer)
        engine.clock().stopTimer(*m_jobTimer);
    // The ids are cleared so that a later stop or the destructor does not stop timers that are
    // already stopped.
    m_noticeTimer.reset();
    m_jobTimer.reset();
    m_clock = nullptr;
}

void OutboundCalls::dial(LineEngine& engine, int line, const QString& number, LineStateCode state)
{
    LineRecord& r = engine.line(line);
    // The prefix is dialled but not stored. For example, prefix "9" and number "5551234" dial
    // "95551234", while PhoneNumber keeps "5551234".
    engine.voiceBox()->startDial(r.LineIndex, engine.settings().prenbr + number, 0);
    r.PhoneNumber = number;
    engine.setStatus(QStringLiteral("正在拨叫号码") + number + QStringLiteral(" ..."));
    r.LineState = state;
}

void OutboundCalls::restoreNotices(LineEngine& engine)
{
    const VoiceMessageStore store = messageStore(engine);
    // complete stays true only when the rows of every line could be read. One failure leaves
    // m_noticesRestored false, so the next tick reads them again.
    bool complete = true;
    for (int line = 0; line < engine.LineCount(); ++line) {
        LineRecord& r = engine.line(line);
        QString error;
        const std::optional<QList<TSpeechNotice>> stored = store.pendingNotices(r.LineNo, &error);
        if (!stored) {
            MenuPlayer::report(engine, line, QStringLiteral("读取待通知留言"), error);
            complete = false;
            continue;
        }
        // Notices already in memory are matched by call_id. With call 7 in memory and calls 7 and
        // 9 stored, only 9 is appended.
        QSet<int> known;
        for (const TSpeechNotice& n : r.PendingNotices)
            known.insert(n.call_id);
        for (const TSpeechNotice& n : *stored)
            if (!known.contains(n.call_id))
                r.PendingNotices.append(n);
    }
    m_noticesRestored = complete;
}

void OutboundCalls::NotifyMessages(LineEngine& engine)
{
    VoiceBox* box = engine.voiceBox();
    if (!box)
        return;
    // A ring queued since the last poll makes its line busy before any line is chosen.
    engine.takeEvents();
    if (!m_noticesRestored)
        restoreNotices(engine);
    for (int line = 0; line < engine.LineCount(); ++line) {
        LineRecord& r = engine.line(line);
        if (!isFree(r))
            continue;
        // Messages a notice call has taken are done with; a line holding only those is not seized
        // for nothing.
        r.PendingNotices.removeIf([](const TSpeechNotice& n) { return n.notified == 1; });
        if (r.PendingNotices.isEmpty())
            continue;
        // The line is taken off hook, and the tick waits SeizePauseMs before dialling on it.
        box->offHook(r.LineIndex);
        engine.clock().pause(SeizePauseMs);

        // One call per line covers only the mailbox of the first pending notice. With notices for
        // boxes 5, 5 and 8, the two of box 5 are played, and box 8 waits for a later tick.
        const int boxId = r.PendingNotices.first().box_id;
        r.PlayList.clear();
        QList<int> taken;
        for (TSpeechNotice& n : r.PendingNotices) {
            if (n.box_id != boxId)
                continue;
            // The notice is marked in memory as well, so the next tick's removeIf drops it even
            // when writing to the rows fails.
            n.notified = 1;
            r.RepeatMenu = 1;
            r.PlayList.append(n.messageFile);
            // Only notices with a nonzero call_id are written back as notified.
            if (n.call_id != 0)
                taken.append(n.call_id);
        }
        QString error;
        if (!taken.isEmpty() && !messageStore(engine).markNotified(taken, &error))
            MenuPlayer::report(engine, line, QStringLiteral("记录留言通知"), error);

        error.clear();
        const std::optional<QString> number =
            MailboxAccess(engine.database(), engine.settings().ProgramFolder).noticeNumber(boxId, &error);
        // Without a number, because none is set or the read failed, the seized line is hung up
        // again. Its notices stay marked, so this box is not called about them again.
        if (number) {
            dial(engine, line, *number, S::DiallingNotice);
        } else {
            if (!error.isEmpty())
                MenuPlayer::report(engine, line, QStringLiteral("读取留言通知号码"), error);
            box->hangUp(r.LineIndex);
        }
    }
}

void OutboundCalls::RunVoiceJobs(LineEngine& engine)
{
    if (!engine.voiceBox())
        return;
    engine.takeEvents();
    // The list is read only when it is empty. It is kept across ticks while any job is still busy,
    // so the states held in memory survive between ticks.
    if (m_jobs.empty()) {
        // One indexed query per tick: jobs written at any time are found on the next tick.
        QString error;
        std::optional<std::vector<TSpeechOut>> loaded = VoiceJobStore(engine.database()).pendingJobs(&error);
        if (!loaded) {
            engine.reportLineProblem(QStringLiteral("语音群呼：") + error);
            return;
        }
        m_jobs = std::move(*loaded);
        if (m_jobs.empty())
            return;
    }
    bool busy = false;
    // The time is formatted with the store's own format so that inWindow compares like with like.
    const QString now = engine.clock().now().toString(QLatin1String(VoiceJobStore::TimeFormat));
    for (TSpeechOut& job : m_jobs) {
        // Calling and Failed both keep the list alive. A Failed job is offered again with its next
        // number.
        if (job.state == JobStates::Calling || job.state == JobStates::Failed)
            busy = true;
        if (job.state != JobStates::Waiting && job.state != JobStates::Failed)
            continue;
        if (!job.inWindow(now))
            continue;
        if (offerJob(engine, job))
            busy = true;
    }
    // Nothing busy means every job is delivered, out of numbers, withdrawn or waiting outside its
    // window. The results are written, and the list is read fresh on the next tick.
    if (!busy) {
        writeResults(engine);
        m_jobs.clear();
    }
}

// The scan stops at the first free line among the job's allowed line numbers. lineInCall notes
// whether an allowed line met before it was busy.
bool OutboundCalls::offerJob(LineEngine& engine, TSpeechOut& job)
{
    int freeLine = -1;
    bool lineInCall = false;
    for (int line = 0; line < engine.LineCount() && freeLine < 0; ++line) {
        const LineRecord& r = engine.line(line);
        if (!job.lineNos.contains(r.LineNo))
            continue;
        if (isFree(r))
            freeLine = line;
        else
            lineInCall = true;
    }
    // The number is kept for a tick on which one of the job's lines is free.
    if (freeLine < 0)
        return lineInCall;

    const VoiceJobStore store(engine.database());
    QString error;
    // The numbers are read once per job and kept in job.numbers. A read error reports and leaves
    // the job not busy for this tick.
    if (!job.numbers) {
        job.numbers = store.numbers(job.cust_id, &error);
        if (!job.numbers) {
            engine.reportLineProblem(QStringLiteral("语音群呼：") + error);
            return false;
        }
    }
    // nextIndex moves past each number that was tried. With two numbers, after two failed calls it
    // is 2, and the job ends as NoNumberLeft; writeResults then stores it as Failed.
    if (job.nextIndex >= job.numbers->size()) {
        job.state = JobStates::NoNumberLeft;
        return false;
    }
    // The row is claimed before dialling. nullopt means a database error, and false means the row
    // is pending no longer.
    const std::optional<bool> claimed = store.claim(job.speech_id, &error);
    if (!claimed) {
        engine.reportLineProblem(QStringLiteral("语音群呼：") + error);
        return false;
    }
    if (!*claimed) {
        job.state = JobStates::Withdrawn; // cancelled or finished by someone else
        return false;
    }
    // The index moves on here, so the next attempt after a failure uses the following number.
    const QString number = job.numbers->at(job.nextIndex++);
    LineRecord& r = engine.line(freeLine);
    engine.voiceBox()->offHook(r.LineIndex);
    engine.clock().pause(SeizePauseMs);
    job.state = JobStates::Calling;
    job.lineNo = r.LineNo;
    job.reached = number;
    // The job's recording is the only prompt the called party hears.
    r.PlayList = {job.content};
    r.RepeatMenu = 1;
    dial(engine, freeLine, number, S::DiallingVoiceJob);
    return true;
}

// Only the job that is Calling on this line's LineNo changes; when there is none, nothing happens.
void OutboundCalls::SetJobState(LineEngine& engine, int line, int value)
{
    const int lineNo = engine.line(line).LineNo;
    for (TSpeechOut& job : m_jobs) {
        if (job.lineNo != lineNo || job.state != JobStates::Calling)
            continue;
        job.state = value;
        // A delivery is stored at once: after a sudden end of the program the customer is not
        // called a second time.
        const VoiceJobStore store(engine.database());
        QString error;
        // A delivery is stored as final with the number reached. Any other value releases the row,
        // so the next tick can claim it again for the next number.
        const bool stored = value == JobStates::Delivered
                                ? store.finish(job.speech_id, JobStates::Delivered, job.reached, &error)
                                : store.release(job.speech_id, &error);
        if (!stored)
            engine.reportLineProblem(QStringLiteral("语音群呼：") + error);
        return;
    }
}

void OutboundCalls::writeResults(LineEngine& engine)
{
    const VoiceJobStore store(engine.database());
    QString error;
    // All final states are written in one transaction, and a failure writes none of them. Jobs in
    // other states leave their rows as they are.
    const bool ok = Sql::inTransaction(
        engine.database(),
        [&](QString* err) {
            for (const TSpeechOut& job : m_jobs) {
                if (job.state == JobStates::Delivered &&
                    !store.finish(job.speech_id, JobStates::Delivered, job.reached, err))
                    return false;
                if (job.state == JobStates::NoNumberLeft &&
                    !store.finish(job.speech_id, JobStates::Failed, {}, err))
                    return false;
            }
            return true;
        },
        &error);
    if (!ok)
        engine.reportLineProblem(QStringLiteral("语音群呼：") + error);
}
