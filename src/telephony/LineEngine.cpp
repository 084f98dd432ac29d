// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/LineEngine.h"

#include "data/Keys.h"

#include "telephony/CallerLookup.h"
#include "telephony/LineView.h"
#include "telephony/RecordingFolder.h"
#include "telephony/SpecialNumbers.h"
#include "telephony/TelephoneSettings.h"
#include "telephony/VoiceBox.h"
#include "telephony/VoiceServices.h"

#include <QObject>

#include <algorithm>

using S = LineStateCode;

namespace {

// Line breaks in notice texts: Qt labels break lines at '\n'.
const QString LineBreak = QStringLiteral("\n");

} // namespace

// m_debugLog, m_rows, m_lineDisplay and m_recorder are built from members set earlier in this
// list. The lambdas capture this, so they must not be called after the engine is gone.
LineEngine::LineEngine(VoiceBox* box, Clock& clock, QSqlDatabase db, CallLogRepository& callLog,
                       VoiceServices& voice, EngineDisplay& display, EngineSettings settings)
    : m_box(box), m_clock(clock), m_db(std::move(db)), m_callLog(callLog), m_voice(voice), m_display(display),
      m_settings(std::move(settings)), m_debugLog(m_settings, m_clock),
      m_rows(m_callLog, m_db, m_settings, m_debugLog),
      m_lineDisplay(m_display, m_debugLog, [this] { return m_rows.waitingCount(); }),
      m_recorder(m_box, m_clock, m_settings, m_debugLog, m_display,
                 [this](const QString& text) { setStatus(text); }),
      m_presenter(m_display, m_settings), m_wakeTarget(std::make_unique<QObject>())
{
    // Call ids go on from the next stored key for call info. When no key is returned, numbering
    // starts at 1.
    m_nextCallId = Keys::nextKey(m_db, KeyColumn::CallInfo).value_or(1);
}

LineEngine::~LineEngine()
{
    stop();
}

// Appends to four parallel vectors (records, views, event queues, display problems), so the
// returned index is the line number every other method takes; the third call returns 2. StartTime
// and EndTime both begin at now.
int LineEngine::addLine(int channel, int lineNo, LineView* view)
{
    LineRecord r;
    r.LineIndex = channel;
    r.LineNo = lineNo;
    r.StartTime = r.EndTime = m_clock.now();
    m_lines.push_back(std::move(r));
    m_views.push_back(view);
    m_events.emplace_back();
    m_lineDisplay.addLine();
    return int(m_lines.size()) - 1;
}

void LineEngine::start()
{
    // Does nothing without an open device and a box. A second call while running is ignored
    // because m_timer is already set.
    if (!m_deviceOpen || !m_box || m_timer)
        return;
    m_timer = m_clock.startTimer(PollIntervalMs, [this] { PollLines(); });
    // The notice may come from the box's own thread: it only posts a wake-up to this thread, and
    // a burst of events costs one.
    m_box->setEventNotifier([this] {
        // exchange returns the old flag, so only the first notice after wake() cleared it posts an
        // invocation; later notices find it true and post nothing.
        if (!m_wakePending.exchange(true))
            QMetaObject::invokeMethod(
                m_wakeTarget.get(), [this] { wake(); }, Qt::QueuedConnection);
    });    m_voice.engineStarted(*this);
}

void LineEngine::stop()
{
    // The notifier is removed before the timer is dropped, so no new wake-up is posted. A wake()
    // already queued then finds m_timer empty and takes no events.
    if (m_box && m_timer)
        m_box->setEventNotifier({});
    if (m_timer) {
        m_voice.engineStopped(*this);
        m_clock.stopTimer(*m_timer);
    }
    m_timer.reset();
}

void LineEngine::wake()
{
    // The flag is cleared before events are taken, so a notice arriving during takeEvents posts a
    // fresh wake-up.
    m_wakePending = false;
    if (m_timer)
        takeEvents();
}

void LineEngine::setFreeSpaceProbe(std::function<qint64(const QString&)> probe)
{
    m_recorder.setFreeSpaceProbe(std::move(probe));
}

// ---------------------------------------------------------------------------------------------
// Texts

QString LineEngine::modeSuffix(int speechMode)
{
    return LineDisplay::modeSuffix(speechMode);
}

QString LineEngine::cleanNumber(const QString& number)
{
    const QString trimmed = number.trimmed();
    bool ok = false;
    // Keeps the trimmed text only if it parses as a base-10 long long: " 5551234 " gives
    // "5551234", while "12-34" or a number too long for the type gives an empty string.
    trimmed.toLongLong(&ok, 10);
    return ok ? trimmed : QString();
}

QString LineEngine::callerNumber(const QString& number, const QString& prefix)
{
    QString n = number.trimmed();
    // The prefix is removed only from a longer number that starts with it: prefix "9" turns
    // "95551234" into "5551234", but "9" alone stays "9".
    if (!prefix.isEmpty() && prefix.size() < n.size() && n.startsWith(prefix))
        n = n.mid(prefix.size());
    return cleanNumber(n);
}

void LineEngine::setLineButton(int line, const QString& text, int iconIndex)
{
    m_lineDisplay.setLineButton(line, m_lines[size_t(line)].SpeechMode, text, iconIndex);
}

void LineEngine::setStatus(const QString& text)
{
    m_lineDisplay.setStatus(text);
}

// ---------------------------------------------------------------------------------------------
// Poll

void LineEngine::PollLines()
{
    pass(true);
}

void LineEngine::takeEvents()
{
    pass(false);
}

void LineEngine::pass(bool tick)
{
    // The tick flag is true for timer passes and false for event wake-ups; only timer passes count
    // ticks and handle window requests after the events.
    if (!m_deviceOpen || !m_box)
        return;
    // Lines are visited in index order. When takeLineEvents returns false, the current line is
    // still journalled, and the lines after it wait for the next pass.
    for (int i = 0; i < LineCount(); ++i) {
        watchConnection(i);
        const bool goOn = takeLineEvents(i);
        if (goOn && tick) {
            countTick(i);
            m_localSide.windowRequests(i);
        }
        journal(i);
        if (!goOn)
            break; // the ring sound ended: the other lines wait for the next pass
    }
    // Rows queued during the pass are flushed once, after all visited lines.
    m_rows.flush();
}

void LineEngine::watchConnection(int line)
{
    const LineRecord& r = m_lines[size_t(line)];
    const bool connected = m_box->isConnected(r.LineIndex);
    // Only a change in the box's connection state is acted on, so each plug-in or unplug is shown
    // and reported once.
    if (connected == m_lineDisplay.isConnected(line))
        return;
    m_lineDisplay.setConnected(line, connected);
    m_lineDisplay.showLine(line, r);
    reportLineProblem(QStringLiteral("线路%1").arg(r.LineNo) +
                      (connected ? QStringLiteral("设备已接入") : LineDisplay::UnpluggedText));
}

bool LineEngine::takeLineEvents(int line)
{
    VoiceBoxEvent event;
    LineEvents& events = m_events[size_t(line)];
    const int channel = m_lines[size_t(line)].LineIndex;
    // At most MaxEventsPerPass events per line in each pass, so one busy line cannot hold up the
    // others.
    for (int n = 0; n < MaxEventsPerPass && events.next(*m_box, channel, event); ++n) {
        // On false (the ring sound ended), the display is not refreshed for that event, and the
        // caller stops the pass.
        if (!handleEvent(line, event))
            return false;
        refreshDisplay(line);
        m_localSide.windowRequests(line);
    }
    // A button pressed between events (answer, reject) is acted on without waiting for the tick.
    m_localSide.windowRequests(line);
    return true;
}

void LineEngine::refreshDisplay(int line)
{
    // A line that reached Idle has its call data reset before the button and status bar are
    // redrawn.
    if (m_lines[size_t(line)].LineState == S::Idle)
        ResetLine(line);
    m_lineDisplay.showLine(line, m_lines[size_t(line)]);
}

void LineEngine::countTick(int line)
{
    LineRecord& r = m_lines[size_t(line)];
    // The voice menu is heard again when the caller has pressed nothing for a while.
    if (r.RepeatTimer > 0) {
        ++r.RepeatTimer;
        // The timer counts only once it is set above zero. If PollIntervalMs were 100 and
        // RepeatDelayMs 5000, the 50th tick would restart the play list from its first prompt and
        // count one more unanswered repeat.
        if (r.RepeatTimer * PollIntervalMs >= RepeatDelayMs) {
            r.PlayIndex = 0;
            ++r.NoInputRepeats;
            r.RepeatTimer = 0;
            if (!r.PlayList.isEmpty())
                PlayPrompt(line, r.PlayList.first());
        }
    }
    // Only timed states age. CheckTimeouts may end the call during this tick.
    if (LineStates::isTimed(r.LineState)) {
        ++r.StateTicks;
        ++r.IdleTicks;
        CheckTimeouts(line);
    }
}

void LineEngine::journal(int line)
{
    const LineRecord& r = m_lines[size_t(line)];
    // From its first ring (or its id) to its row, a call is in the journal: a crash on the way
    // leaves it there for the next start to store.
    if (r.CallId == 0 && r.LineState != S::Ringing) {
        m_rows.forget(line);
        return;
    }
    // The view may be null; the row then has an empty customer name. Unlike LogCall, the journal
    // row carries no location.
    const LineView* v = m_views[size_t(line)];
    m_rows.track(line, m_rows.rowOf(r, v ? v->customerName() : QString(), QString()), m_clock.now());
}

bool LineEngine::handleEvent(int line, const VoiceBoxEvent& event)
{
    // Handset events go to m_localSide, line-side events to m_remoteSide, and play and key events
    // to the voice services. Only a PlayFinished before the call is beyond ringing returns false.
    LineRecord& r = m_lines[size_t(line)];
    const S state = r.LineState;
    // A caller who stops calling an idle line is no news.
    const QString logText = LineEvents::logText(event, r.VoiceStep);
    if (!logText.isEmpty() && (event.code != VoiceEvent::CallerStopped || state != S::Idle))
        WriteDebugLog(logText);

    switch (event.code) {
    case VoiceEvent::LocalOffHook:
        m_localSide.lifted(line, state);
        break;
    case VoiceEvent::LocalOnHook:
        m_localSide.putDown(line, state);
        break;
    case VoiceEvent::HandsetDigits:
        m_localSide.digitsKeyed(line, event.text);
        break;
    case VoiceEvent::DialFinished:
        m_localSide.dialFinished(line, state);
        break;
    case VoiceEvent::Ring:
        m_remoteSide.ring(line, state);
        break;
    case VoiceEvent::CallerNumber:
    case VoiceEvent::CallerNumberAlt:
        m_remoteSide.callerNumber(line, state, event.text);
        break;
    case VoiceEvent::CallerStopped:
        m_remoteSide.callerStopped(line, state);
        break;
    case VoiceEvent::RemoteAnswered:
        m_remoteSide.answered(line, state);
        break;
    case VoiceEvent::RemoteHangUp:
    case VoiceEvent::Busy:
        m_remoteSide.hungUp(line, state, event.code == VoiceEvent::Busy);
        break;
    case VoiceEvent::RingBack:
        m_remoteSide.ringBack(line, event.text);
        break;
    case VoiceEvent::PlayFinished:
        // The handle is cleared first, so a later stopPlaying does not try to stop a play that has
        // already finished.
        r.PlayHandle = -1;
        // The ring sound ended: the other lines wait for the next pass.
        if (!LineStates::isBeyondRinging(state))
            return false;
        m_voice.ContinueAfterPlay(*this, line);
        break;
    case VoiceEvent::Dtmf:
        // Any key resets the unanswered-repeat count, which CheckTimeouts ends the call at once it
        // reaches 4.
        r.NoInputRepeats = 0;
        // Keys keep a message going past the minute without input, never past its length limit.
        if (r.LineState != S::RecordingMessage)
            r.StateTicks = 0;
        r.IdleTicks = 0;
        m_voice.HandleDigit(*this, line, event.text.trimmed());
        break;
    default:
        break;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Calls

void LineEngine::OnIncomingCall(int line, const QString& number)
{
    LineRecord& r = m_lines[size_t(line)];

    setLineButton(line, QStringLiteral("电话呼入"), 2);
    // The incoming prefix setting is stripped before cleaning, so the number stored, shown and
    // checked against the blacklist is without it.
    const QString caller = callerNumber(number, m_settings.inprenbr);
    announceIncoming(line, caller);

    // A blacklisted caller is rejected by the next poll. When the list cannot be read the call
    // rings on: rejecting every caller while the database is unwell would cost the shop its
    // orders, and a rejection answers the line (the caller pays). The operator sees why the
    // check failed for as long as the call lasts and can still reject it.
    if (r.RejectEnabled && !caller.isEmpty() &&
        checkSpecialList(line, caller, SpecialNumbers::Blacklist) == ListCheck::Listed)
        r.HangUpRequest = true;

    // Mode 1 loads menu level -1 and starts the first prompt only if that level has nodes. Mode 2
    // prepares the mailbox for this caller.
    if (r.SpeechMode == 1) {
        m_voice.LoadMenuLevel(*this, line, -1, false);
        if (!r.MenuNodes.isEmpty()) {
            // The box answers at once with the welcome prompt.
            r.PlayIndex = 0;
            r.VoiceStep = 3;
            if (!r.PlayList.isEmpty())
                PlayPrompt(line, r.PlayList.first());
        }
    } else if (r.SpeechMode == 2) {
        m_voice.PrepareMailbox(*this, line, caller);
        r.VoiceStep = 4;
    }

    // The window is presented after the mode set-up, whatever the line's mode.
    presentCall(line, caller);
}

void LineEngine::announceIncoming(int line, const QString& caller)
{
    // The call id is taken when the incoming call is announced. Any window still showing from an
    // earlier call is hidden first. CallType 0 marks the call as incoming.
    LineRecord& r = m_lines[size_t(line)];
    LineView* v = m_views[size_t(line)];
    r.IncomingFlag = true;
    CallWindowPresenter::hide(v);
    r.CallId = takeCallId();
    r.StartTime = m_clock.now();
    r.PhoneNumber = caller;
    r.CallType = 0;
    if (v)
        CallWindowPresenter::prepareIncoming(v, caller, micIn(line));
}

void LineEngine::presentCall(int line, const QString& caller)
{
    m_presenter.presentIncoming(m_views[size_t(line)], caller);
}

void LineEngine::showCallerDuringTalk(int line, const QString& caller)
{
    // The call is already in talk, so no new id is taken and the window is not hidden; only the
    // number and the incoming flag change.
    LineRecord& r = m_lines[size_t(line)];
    r.PhoneNumber = caller;
    r.IncomingFlag = true;
    m_presenter.showLateCaller(m_views[size_t(line)], caller);
}

void LineEngine::OnOutgoingCall(int line, const QString& number)
{
    LineRecord& r = m_lines[size_t(line)];
    LineView* v = m_views[size_t(line)];

    // An outgoing call brings the application to the front. CallType 1 marks it as outgoing,
    // against 0 for incoming.
    m_display.restoreApplication();
    setLineButton(line, QStringLiteral("呼出..."), 1);
    const QString called = cleanNumber(number);
    CallWindowPresenter::hide(v);
    r.CallId = takeCallId();
    r.StartTime = m_clock.now();
    r.PhoneNumber = called;
    r.CallType = 1;
    if (v)
        m_presenter.presentOutgoing(v, called, micIn(line));
}

void LineEngine::StartTalk(int line, bool forceRecord)
{
    LineRecord& r = m_lines[size_t(line)];
    r.StartTime = m_clock.now();
    // RecordWanted starts at 1. It is cleared when AutoRecord is 0, when NoRecord is set, or when
    // the number is on the no-record list or the list cannot be checked; an empty number with
    // AutoRecord 1 still records. forceRecord overrides all of these.
    r.RecordWanted = 1;
    if (!r.PhoneNumber.isEmpty() && r.AutoRecord == 1 && !r.NoRecord) {
        // A caller who asked not to be recorded is not recorded when the list cannot be read
        // either.
        if (checkSpecialList(line, r.PhoneNumber, SpecialNumbers::NoRecordList) != ListCheck::NotListed)
            r.RecordWanted = 0;
    } else if (r.AutoRecord == 0 || r.NoRecord) {
        r.RecordWanted = 0;
    }
    // Any recording already running on the line is stopped before another may start.
    stopRecording(line);
    if (forceRecord)
        r.RecordWanted = 1; // voice messages are always recorded
    // The id is ensured before m_recorder.start, which receives the record holding it.
    if (r.CallId == 0)
        r.CallId = takeCallId();

    if (r.RecordWanted) {
        m_recorder.start(r);
    } else {
        r.Recorded = 0;
    }
    setLineButton(line, QStringLiteral("通话中..."), 3);
}

void LineEngine::FinishCall(int line)
{
    LineRecord& r = m_lines[size_t(line)];
    const S state = r.LineState;
    // Voice jobs still dialling are given job state 4, and jobs still playing get 3, before the
    // line goes idle.
    if (state == S::DiallingVoiceJob || state == S::VoiceJobDialled)
        m_voice.SetJobState(*this, line, 4);
    else if (state == S::PlayingVoiceJob)
        m_voice.SetJobState(*this, line, 3);

    // The order matters: LogCall reads number, times and recording fields from the record before
    // ResetLine clears it, and the box hangs up last.
    r.LineState = S::Idle;
    stopRecording(line);
    if (r.CallId == 0)
        r.CallId = takeCallId();
    LogCall(line);
    ResetLine(line);
    stopPlaying(line);
    m_box->hangUp(r.LineIndex);
}

bool LineEngine::LogCall(int line)
{
    LineRecord& r = m_lines[size_t(line)];
    LineView* v = m_views[size_t(line)];

    // Returns whether the row was stored. On failure the status bar names the line. The per-call
    // fields below are cleared either way.
    r.EndTime = m_clock.now();
    setLineButton(line, QStringLiteral("空闲"), 0);
    if (v)
        v->closeWindow();

    // Where the caller is: found by the national form of the number, stored with the call.
    const QString location = v && !r.PhoneNumber.isEmpty()
                                 ? v->LocateNumber(CallerLookup::nationalNumber(r.PhoneNumber))
                                 : QString();

    // Rows a failed write left behind go first, so a passing lock or a full disk loses nothing.
    const bool stored =
        m_rows.store(line, m_rows.rowOf(r, v ? v->customerName() : QString(), location), r.RecordProblem);
    if (!stored)
        setStatus(QStringLiteral("线路") + QString::number(r.LineNo) + QStringLiteral("通话记录保存失败"));

    // These call fields are cleared whether or not the row was stored, so the next call starts
    // without them.
    r.CallStatus = 0;
    r.Recorded = 0;
    r.RecordProblem.clear();
    r.NoRecord = false;
    if (v)
        v->setButtonEnabled(CallButton::NoRecord, true);
    r.RecordHandle = -1;
    return stored;
}

int LineEngine::storeRecoveredCalls()
{
    // Recovered calls that need an id get one through takeCallId, so ids with recordings on disk
    // are skipped. Returns how many rows were stored.
    const CallRowStore::Recovery found = m_rows.recover(m_nextCallId, [this] { return takeCallId(); });
    // Each non-empty text replaces the status in turn, so the last one stays in view.
    for (const QString& text : {found.error, found.storedText, found.lostRecordingsText})
        if (!text.isEmpty())
            setStatus(text);
    // Listed once: the recordings stay for the operator to play or delete.
    if (!found.lostRecordingsText.isEmpty())
        m_display.showLastingNotice(found.lostRecordingsText + LineBreak + QStringLiteral("录音文件夹：") +
                                    m_settings.RecordFolder);
    return found.stored;
}

void LineEngine::PlayPrompt(int line, const QString& file)
{
    LineRecord& r = m_lines[size_t(line)];
    const int ch = r.LineIndex;
    // Any current play is stopped. The line is taken off hook and its pending events are cleared
    // before the new play starts.
    stopPlaying(line);
    m_box->offHook(ch);
    m_box->clearEvents(ch);
    r.LineState = S::PlayingPrompt;
    // PlayHandle holds the play so that stopPlaying can end it; PlayFinished resets it to -1.
    r.PlayHandle = m_box->startPlayFile(ch, file, 0);
    m_box->closeDoPlay(ch);
}

void LineEngine::CheckTimeouts(int line)
{
    const LineRecord& r = m_lines[size_t(line)];
    if (!LineStates::isTimed(r.LineState))
        return;
    // Any of three conditions ends the call: four unanswered menu repeats; IdleTicks reaching
    // IdleLimitMs unless VoiceStep is 5; or StateTicks reaching MessageLimitMs while a box number
    // is being entered or a message recorded. If PollIntervalMs were 100 and IdleLimitMs 60000,
    // the 600th quiet tick would end the call.
    const bool menuIgnored = r.NoInputRepeats >= 4;
    // Products are taken in qint64 so that large tick counts cannot overflow int.
    const bool idle = qint64(r.IdleTicks) * PollIntervalMs >= IdleLimitMs && r.VoiceStep != 5;
    const bool tooLong = qint64(r.StateTicks) * PollIntervalMs >= MessageLimitMs &&
                         (r.VoiceStep == VoiceSteps::BoxNumber || r.LineState == S::RecordingMessage);
    if (menuIgnored || idle || tooLong)
        FinishCall(line);
}

void LineEngine::ResetLine(int line)
{
    LineRecord& r = m_lines[size_t(line)];
    const int ch = r.LineIndex;
    // Besides clearing the call data, this clears the line's faults and turns off the box's mic
    // links if the handset mic is in. It then sets the event queue's hold for the next call with
    // m_ringStartsNextCall.
    r.resetCall(m_clock.now());
    m_lineDisplay.clearProblems(line);
    if (LineView* v = m_views[size_t(line)]) {
        v->resetLastOrder();
        v->resetCustomer();
    }
    if (micIn(line)) {
        m_box->enableMicSpk(ch, 0);
        m_box->enableMic(ch, 0);
    }
    setStatus(QStringLiteral("空闲"));
    m_events[size_t(line)].holdNextCall(*m_box, ch, m_ringStartsNextCall);
}

void LineEngine::shutdown()
{
    // Runs once. Lines with a call id or still ringing are finished and logged. Other non-idle
    // lines are hung up without a row.
    if (m_shutDown)
        return;
    m_shutDown = true;
    stop();
    for (int i = 0; m_box && i < LineCount(); ++i) {
        LineRecord& r = m_lines[size_t(i)];
        if (r.CallId != 0 || r.LineState == S::Ringing) {
            FinishCall(i);
        } else if (r.LineState != S::Idle) {
            // The handset is up or a number is being dialled, but there is no call to log yet.
            stopRecording(i);
            stopPlaying(i);
            m_box->hangUp(r.LineIndex);
            r.LineState = S::Idle;
        }
        // The line leaves the journal after its call is logged, so the next start has nothing of
        // it to recover.
        m_rows.forget(i);
    }
    // Waiting rows are retried and flushed last, after every line has logged its call.
    m_rows.retryWaiting();
    m_rows.flush();
}

// ---------------------------------------------------------------------------------------------
// Window controls

QString LineEngine::AutoCall(int line, const QString& number)
{
    // Returns an empty string when dialling starts; otherwise returns the text to show the
    // operator.
    if (line < 0 || line >= LineCount() || !m_box)
        return QStringLiteral("没有设备");
    LineRecord& r = m_lines[size_t(line)];
    const int ch = r.LineIndex;
    if (r.LineState != S::Idle && r.LineState != S::OffHook)
        return QStringLiteral("线路[") + QString::number(r.LineNo) + QStringLiteral("]正忙");
    // From Idle the handset mic must be in, and the box's mic and speaker are then enabled. From
    // OffHook the line goes straight to dialling.
    if (r.LineState == S::Idle) {
        if (!micIn(line))
            return QStringLiteral("请先拿起话筒");
        m_box->enableMicSpk(ch, 1);
        m_box->enableMic(ch, 1);
    }
    m_box->offHook(ch);
    r.LineState = S::Dialling;
    m_clock.pause(RejectPauseMs);
    // The dial prefix is dialled, but PhoneNumber keeps the number without it: prefix "0" with
    // "5551234" dials "05551234" and stores "5551234".
    const QString dialled = m_settings.prenbr.trimmed() + number;
    m_box->startDial(ch, dialled, 0);
    r.PhoneNumber = number;
    setStatus(QStringLiteral("正在拨叫号码") + dialled + QStringLiteral(" ..."));
    return QString();
}

void LineEngine::reportLineProblem(const QString& text)
{
    m_lineDisplay.report(text);
}

void LineEngine::callerLookedUp(int line, int custId, const QString& error)
{
    LineRecord& r = m_lines[size_t(line)];
    // A failed lookup stores -999 as the customer id, the same value forgetShownCall sets. The
    // error stays on the status bar until it is cleared.
    r.CustId = error.isEmpty() ? custId : -999;
    r.LookupFailed = !error.isEmpty();
    m_lineDisplay.setProblem(
        line, LineDisplay::Problem::Lookup,
        error.isEmpty() ? QString() : QStringLiteral("线路%1查询来电客户失败：").arg(r.LineNo) + error);
}

void LineEngine::DontRecord(int line)
{
    LineRecord& r = m_lines[size_t(line)];
    stopRecording(line);
    if (LineView* v = m_views[size_t(line)])
        v->setButtonEnabled(CallButton::NoRecord, false);
    r.NoRecord = true;
}

// ---------------------------------------------------------------------------------------------
// Helpers

bool LineEngine::endsWithoutHandset(S state) const
{
    // True only for a box without a handset while the line is ringing back or in outgoing talk.
    return m_box && !m_box->hasHandset() && (state == S::RingBack || state == S::OutgoingTalk);
}

bool LineEngine::micIn(int line) const
{
    // isMicIn returns an int; only 1 counts.
    return m_box && m_box->isMicIn(m_lines[size_t(line)].LineIndex) == 1;
}

LineEngine::ListCheck LineEngine::checkSpecialList(int line, const QString& number, int type)
{
    QString error;
    // Failed is returned when the list cannot be read, and the error stays on the status bar for
    // the call. Callers decide what Failed means: a blacklisted caller is not rejected, and a
    // no-record caller is not recorded.
    const std::optional<bool> listed = SpecialNumbers::isListed(m_db, number, type, &error);
    if (!listed) {
        const LineRecord& r = m_lines[size_t(line)];
        const bool blacklist = type == SpecialNumbers::Blacklist;
        const QString list = blacklist ? QStringLiteral("黑名单") : QStringLiteral("不录音名单");
        const QString outcome = blacklist ? QStringLiteral("未自动拒接") : QStringLiteral("本次通话不录音");
        m_lineDisplay.setProblem(line, LineDisplay::Problem::SpecialList,
                                 QStringLiteral("线路%1查询%2失败（%3）：").arg(r.LineNo).arg(list, outcome) +
                                     error);
        return ListCheck::Failed;
    }
    return *listed ? ListCheck::Listed : ListCheck::NotListed;
}

int LineEngine::takeCallId()
{
    // An id whose recording is on disk already (a call whose row was lost when the program ended
    // during it) is never handed out again: its recording would be overwritten.
    const RecordingFolder folder(m_settings.RecordFolder);
    while (folder.holdsRecordingOf(m_nextCallId))
        ++m_nextCallId;
    // Returns the current id and advances. If the recordings of 7 and 8 are on disk and
    // m_nextCallId is 7, it returns 9 and leaves 10.
    return m_nextCallId++;
}

void LineEngine::stopPlaying(int line)
{
    LineRecord& r = m_lines[size_t(line)];
    // -1 means no play; the handle is reset to -1 either way.
    if (r.PlayHandle != -1)
        m_box->stopPlayFile(r.LineIndex, r.PlayHandle);
    r.PlayHandle = -1;
}

void LineEngine::stopRecording(int line)
{
    m_recorder.stop(m_lines[size_t(line)]);
}

void LineEngine::WriteDebugLog(const QString& text)
{
    m_debugLog.write(text);
}

bool LineEngine::setSpeechMode(int line, int mode, QString* error)
{
    LineRecord& record = m_lines[size_t(line)];
    LineSettings settings = LineSettings::fromRecord(record);
    settings.SpeechMode = mode;
    // The record changes only after the setting is saved, so a failed save leaves the line's mode
    // as it was.
    if (!LineSettings::save(m_db, record.LineNo, settings, error))
        return false;
    record.SpeechMode = mode;
    return true;
}

bool LineEngine::voiceServicesAvailable() const
{
    return m_voice.available();
}

void LineEngine::forgetShownCall(int line)
{
    // "查看通话" puts a logged call's number, type and customer on an idle line; a new call on
    // the line starts without them, also when its own number never comes.
    LineRecord& r = m_lines[size_t(line)];
    r.PhoneNumber.clear();
    r.CallType = 0;
    r.CustId = -999;
    r.LookupFailed = false;
    m_lineDisplay.setProblem(line, LineDisplay::Problem::Lookup, QString());
    if (LineView* v = m_views[size_t(line)]) {
        v->resetLastOrder();
        v->resetCustomer();
    }
}

void LineEngine::showLoggedCall(int line, const QString& phoneNumber, int callType, int lineNo)
{
    LineRecord& record = m_lines[size_t(line)];
    record.PhoneNumber = phoneNumber;
    record.CallType = callType;
    // No call id is taken here. The window shows lineNo, the line the logged call was on, which
    // may differ from this line.
    CallWindowPresenter::showLogged(m_views[size_t(line)], lineNo);
}
