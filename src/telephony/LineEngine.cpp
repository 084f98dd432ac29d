// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/LineEngine.h"

#include "common/DateText.h"
#include "common/TextCodec.h"
#include "data/Keys.h"
#include "data/SqlUtil.h"
#include "telephony/CallerLookup.h"
#include "telephony/LineView.h"
#include "telephony/TelephoneSettings.h"
#include "telephony/RecordingPaths.h"
#include "telephony/VoiceBox.h"
#include "telephony/VoiceServices.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <algorithm>

namespace {

// Line breaks in button and notice texts: Qt labels break lines at '\n'.
const QString LineBreak = QStringLiteral("\n");

// spec_phone.type of the two special lists.
constexpr int NoRecordList = 0;
constexpr int Blacklist = 2;

bool inRange(int value, int low, int high)
{
    return value >= low && value <= high;
}

// The states of a call under way, incoming or outgoing.
bool isTalkState(int state)
{
    return inRange(state, 3, 5) || state == 15 || state == 23 || state == 33 || state == 58 || state == 68;
}

// The voice-service states in which the engine counts ticks and tests the time-outs.
bool isTimedState(int state)
{
    return state == 4 || state == 5 || state == 22 || state == 32;
}

// GBK for the log file; a character GBK cannot hold is written as '?'.
QByteArray gbkLine(QString text)
{
    QByteArray out;
    for (;;) {
        const TextCodec::EncodeResult r = TextCodec::encodeGbk(text);
        out += r.bytes;
        if (r.ok)
            return out;
        out += '?';
        qsizetype skip = r.errorIndex + 1;
        if (text.at(r.errorIndex).isHighSurrogate() && skip < text.size())
            ++skip;
        text = text.mid(skip);
    }
}

} // namespace

LineEngine::LineEngine(VoiceBox* box, Clock& clock, QSqlDatabase db, CallLogRepository& callLog,
                       VoiceServices& voice, EngineDisplay& display, EngineSettings settings)
    : m_box(box), m_clock(clock), m_db(std::move(db)), m_callLog(callLog), m_voice(voice), m_display(display),
      m_settings(std::move(settings))
{
    m_nextCallId = Keys::nextKey(m_db, KeyColumn::CallInfo).value_or(1);
}

LineEngine::~LineEngine()
{
    stop();
}

int LineEngine::addLine(int channel, int lineNo, LineView* view)
{
    LineRecord r;
    r.LineIndex = channel;
    r.LineNo = lineNo;
    r.StartTime = r.EndTime = m_clock.now();
    m_lines.push_back(std::move(r));
    m_views.push_back(view);
    m_queues.emplace_back();
    return int(m_lines.size()) - 1;
}

void LineEngine::start()
{
    if (!m_deviceOpen || !m_box || m_timer)
        return;
    m_timer = m_clock.startTimer(PollIntervalMs, [this] { PollLines(); });
}

void LineEngine::stop()
{
    if (m_timer)
        m_clock.stopTimer(*m_timer);
    m_timer.reset();
}

// ---------------------------------------------------------------------------------------------
// Texts

QString LineEngine::stateText(int state)
{
    switch (state) {
    case 0:
        return QStringLiteral("空闲");
    case 1:
        return QStringLiteral("响铃...");
    case 3:
    case 15:
        return QStringLiteral("通话中...");
    case 4:
        return QStringLiteral("放音...");
    case 5:
        return QStringLiteral("留言中...");
    case 11:
        return QStringLiteral("摘机");
    case 12:
    case 21:
    case 31:
        return QStringLiteral("拨号...");
    case 14:
        return QStringLiteral("收到回铃音");
    case 22:
        return QStringLiteral("留言外拨...");
    case 23:
        return QStringLiteral("播放留言...");
    case 32:
        return QStringLiteral("广告外拨...");
    case 33:
        return QStringLiteral("播放广告...");
    case 58:
    case 68:
        return QStringLiteral("转人工通话中...");
    default:
        return QString();
    }
}

int LineEngine::stateIcon(int state)
{
    switch (state) {
    case 1:
    case 22:
    case 32:
        return 2;
    case 3:
    case 5:
    case 15:
    case 23:
    case 33:
    case 58:
    case 68:
        return 3;
    case 4:
    case 11:
    case 12:
    case 14:
    case 21:
    case 31:
        return 1;
    default:
        return 0;
    }
}

QString LineEngine::modeSuffix(int speechMode)
{
    if (speechMode == 1)
        return LineBreak + QStringLiteral("启动导航");
    if (speechMode == 2)
        return LineBreak + QStringLiteral("启动信箱");
    return QString();
}

QString LineEngine::cleanNumber(const QString& number)
{
    const QString trimmed = number.trimmed();
    bool ok = false;
    trimmed.toLongLong(&ok, 10);
    return ok ? trimmed : QString();
}

QString LineEngine::callerNumber(const QString& number, const QString& prefix)
{
    QString n = number.trimmed();
    if (!prefix.isEmpty() && prefix.size() < n.size() && n.startsWith(prefix))
        n = n.mid(prefix.size());
    return cleanNumber(n);
}

void LineEngine::setLineButton(int line, const QString& text, int iconIndex)
{
    m_display.setLineButton(line, text + modeSuffix(m_lines[size_t(line)].SpeechMode), iconIndex);
}

void LineEngine::setStatus(const QString& text)
{
    if (m_recovery.waiting.isEmpty())
        m_display.setStatusText(text);
    else
        m_display.setStatusText(text +
                                QStringLiteral("  （%1条通话记录未保存）").arg(m_recovery.waiting.size()));
}

// ---------------------------------------------------------------------------------------------
// Poll

void LineEngine::PollLines()
{
    if (!m_deviceOpen || !m_box)
        return;
    for (int i = 0; i < LineCount(); ++i) {
        VoiceBoxEvent event;
        if (nextEvent(i, event)) {
            if (!handleEvent(i, event))
                return; // the ring sound ended: the other lines wait for the next tick
            refreshDisplay(i);
        }
        afterEvent(i);
    }
}

void LineEngine::refreshDisplay(int line)
{
    LineRecord& r = m_lines[size_t(line)];
    if (r.LineState == 0)
        ResetLine(line);
    const QString text = stateText(r.LineState);
    setLineButton(line, text, stateIcon(r.LineState));
    QString status = QStringLiteral("线路") + QString::number(r.LineNo) + QStringLiteral("-") + text +
                     QStringLiteral(" ") + r.CurrentNodeName;
    if (r.LookupFailed)
        status += QStringLiteral("  ") + m_queues[size_t(line)].lookupError;
    setStatus(status);
}

void LineEngine::afterEvent(int line)
{
    LineRecord& r = m_lines[size_t(line)];
    LineView* v = m_views[size_t(line)];
    const int ch = r.LineIndex;

    // The voice menu is heard again when the caller has pressed nothing for a while.
    if (r.RepeatTimer > 0) {
        ++r.RepeatTimer;
        if (r.RepeatTimer * PollIntervalMs >= RepeatDelayMs) {
            r.PlayIndex = 0;
            ++r.NoInputRepeats;
            r.RepeatTimer = 0;
            if (!r.PlayList.isEmpty())
                PlayPrompt(line, r.PlayList.first());
        }
    }

    if (isTimedState(r.LineState)) {
        ++r.StateTicks;
        ++r.IdleTicks;
        CheckTimeouts(line);
    }

    if (r.HangUpRequest && r.LineState > 0) {
        if (r.LineState == 1) {
            // Rejecting a ringing call: take it and drop it, so the caller hears it end; a box
            // that can decline the call refuses it without answering.
            if (!m_box->declinesRingingCalls()) {
                m_box->offHook(ch);
                m_clock.pause(RejectPauseMs);
                m_box->clearEvents(ch); // rings of the rejected caller during the pause
            }
            m_box->hangUp(ch);
            if (v)
                v->setButtonEnabled(CallButton::Reject, false);
            r.CallStatus = 2;
        } else {
            m_box->hangUp(ch);
            if (v)
                v->setButtonEnabled(CallButton::Reject, false);
        }
        FinishCall(line);
    }

    if (r.AnswerRequest) {
        r.AnswerRequest = false;
        m_box->offHook(ch);
        m_box->enableMicSpk(ch, 1);
        m_box->enableMic(ch, 1);
        m_box->clearEvents(ch);
        r.CallStatus = 1;
        StartTalk(line, false);
        r.LineState = 3;
    }

    // A call being talked on does not keep the ring sound going.
    if (r.LineState == 3 && r.PlayHandle != -1) {
        m_box->stopPlayFile(ch, r.PlayHandle);
        r.PlayHandle = -1;
        m_box->closeDoPlay(ch);
    }
}

bool LineEngine::handleEvent(int line, const VoiceBoxEvent& event)
{
    LineRecord& r = m_lines[size_t(line)];
    LineView* v = m_views[size_t(line)];
    const int ch = r.LineIndex;
    const int state = r.LineState;

    switch (event.code) {
    case VoiceEvent::LocalOffHook:
        WriteDebugLog(QStringLiteral("本地话机摘机"));
        if (v) {
            v->setButtonVisible(CallButton::Answer, false);
            v->setButtonVisible(CallButton::HangUp, false);
        }
        if (state == 0) {
            r.LineState = 11;
        } else if (state == 1 || inRange(state, 3, 5)) {
            // A call picked up before its number came still needs its window to take the order in.
            if (state == 1 && !r.IncomingFlag) {
                announceIncoming(line, QString());
                presentCall(line, QString());
            }
            // Lifting the handset while already talking on the headset continues the same talk:
            // starting it again would restart the recording over the part already recorded.
            if (state != 5 && state != 3)
                StartTalk(line, false);
            r.CallStatus = 1;
            r.LineState = 3;
            stopPlaying(line);
            r.MenuNodes.clear();
        }
        break;

    case VoiceEvent::Ring:
        WriteDebugLog(QStringLiteral("来电响铃"));
        if (state != 1) {
            // A ring on a line still holding a call ends that call first; what follows the ring
            // belongs to the new call.
            if (state != 0 && state != 4 && r.CallId != 0) {
                m_ringStartsNextCall = true;
                FinishCall(line);
                m_ringStartsNextCall = false;
            }
            // The call starts ringing now, also when its number never comes.
            if (state == 0) {
                forgetShownCall(line);
                r.StartTime = m_clock.now();
            }
            r.LineState = 1;
            const QString early = takeEarlyNumber(line);
            if (!early.isEmpty() && !r.IncomingFlag)
                OnIncomingCall(line, early);
        }
        ++r.RingCount;
        if (!r.IncomingFlag && r.RingCount > 4)
            OnIncomingCall(line, QString()); // no caller number came with the first rings
        if (r.SpeechMode == 2 && r.MailboxArmed && r.RingCount >= r.Mailbox.ring_num) {
            r.VoiceStep = 4;
            PlayPrompt(line, r.Mailbox.greetingFile);
        }
        if (r.RingSoundEnabled && r.PlayHandle == -1 && r.IncomingFlag) {
            if (micIn(line))
                m_box->enableMicSpk(ch, 1);
            r.PlayHandle = m_box->startPlayFile(ch, r.RingFile, 1);
        }
        break;

    case VoiceEvent::DialFinished:
        WriteDebugLog(QStringLiteral("拨号结束"));
        if (state == 21) {
            OnOutgoingCall(line, r.PhoneNumber);
            r.LineState = 22;
        } else if (state == 31) {
            OnOutgoingCall(line, r.PhoneNumber);
            r.LineState = 32;
        } else if (state == 3 || r.VoiceStep == 8 || r.VoiceStep == 9) {
            // dialling an extension for a transfer: the answer event continues
        } else {
            if (!micIn(line))
                m_box->hangUp(ch); // the handset carries the call
            OnOutgoingCall(line, r.PhoneNumber);
            r.LineState = 15;
            StartTalk(line, false);
        }
        break;

    case VoiceEvent::PlayFinished:
        WriteDebugLog(QStringLiteral("放音结束") + QString::number(r.VoiceStep));
        r.PlayHandle = -1;
        if (state < 3)
            return false;
        m_voice.ContinueAfterPlay(*this, line);
        break;

    case VoiceEvent::Dtmf:
        WriteDebugLog(QStringLiteral("收到DTMF") + event.text);
        r.NoInputRepeats = 0;
        r.StateTicks = 0;
        r.IdleTicks = 0;
        m_voice.HandleDigit(*this, line, event.text.trimmed());
        break;

    case VoiceEvent::RemoteAnswered:
        WriteDebugLog(QStringLiteral("对方摘机"));
        if (inRange(state, 11, 13))
            OnOutgoingCall(line, cleanNumber(r.PhoneNumber));
        if (state == 22 || state == 32) {
            r.VoiceStep = state == 22 ? 11 : 21;
            r.PlayIndex = 0;
            r.NoRecord = true;
            if (!r.PlayList.isEmpty())
                PlayPrompt(line, r.PlayList.first());
            StartTalk(line, false);
            r.CallStatus = 1;
            r.LineState = state == 22 ? 23 : 33;
        } else if (r.SpeechMode == 1 && r.VoiceStep == 9) {
            stopPlaying(line);
            m_box->startFlash(ch, 200, 1);
            r.CallStatus = 1;
            StartTalk(line, false);
            r.LineState = 68;
        } else if (r.SpeechMode == 1 && r.VoiceStep == 8) {
            stopPlaying(line);
            r.CallStatus = 1;
            StartTalk(line, false);
            r.LineState = 58;
        } else if (state == 15) {
            // A call dialled from the window has talked (and recorded) since the dialling
            // finished: the talk is timed from the answer, and the recording goes on in the same
            // file, or stays stopped when the operator chose not to record.
            r.StartTime = m_clock.now();
            r.CallStatus = 1;
            setLineButton(line, QStringLiteral("通话中..."), 3);
        } else {
            StartTalk(line, false);
            r.CallStatus = 1;
            r.LineState = 15;
        }
        break;

    case VoiceEvent::RemoteHangUp:
        WriteDebugLog(QStringLiteral("对方挂机"));
        // A caller who hangs up while it rings leaves a missed call.
        if (state == 1)
            r.CallStatus = 0;
        if (state == 1 || inRange(state, 3, 5) || state >= 20 || endsWithoutHandset(state))
            FinishCall(line);
        // On an outgoing call the handset still has to be put down.
        if (!inRange(state, 11, 19))
            r.LineState = 0;
        break;

    case VoiceEvent::NoAnswer:
        WriteDebugLog(QStringLiteral("没人接听事件"));
        break;

    case VoiceEvent::Busy:
        WriteDebugLog(QStringLiteral("忙音"));
        if (inRange(state, 1, 10) || state >= 20 || endsWithoutHandset(state))
            FinishCall(line);
        if (!inRange(state, 11, 19))
            r.LineState = 0;
        break;

    case VoiceEvent::LocalOnHook:
        WriteDebugLog(QStringLiteral("本地话机挂机"));
        if (inRange(state, 3, 5) || state >= 14)
            FinishCall(line);
        r.LineState = 0;
        break;

    case VoiceEvent::HandsetDigits:
        WriteDebugLog(QStringLiteral("话机拨号") + event.text);
        r.PhoneNumber = event.text.trimmed();
        break;

    case VoiceEvent::CallerNumber:
    case VoiceEvent::CallerNumberAlt: {
        WriteDebugLog(QStringLiteral("来电号码") + event.text);
        const QString number = event.text.trimmed();
        if (state == 0 && !r.IncomingFlag) {
            // Sent before the first ring: it waits for the ring that starts its call.
            m_queues[size_t(line)].earlyNumber = number;
            m_queues[size_t(line)].earlyNumberAt = m_clock.elapsedMs();
        } else if (isTalkState(state)) {
            // The call is under way: a number that comes late only tells who is calling. A call
            // whose number is known keeps it; what comes now is another caller waiting.
            const QString caller = callerNumber(number, m_settings.inprenbr);
            if (!caller.isEmpty() && r.PhoneNumber.isEmpty())
                showCallerDuringTalk(line, caller);
        } else if (!r.IncomingFlag) {
            OnIncomingCall(line, number);
        } else if (state == 1) {
            // Compared the way it would be announced, so the same caller reported twice (both
            // caller-number events, or with the switchboard prefix) stays one call.
            const QString announced = callerNumber(number, m_settings.inprenbr);
            if (!announced.isEmpty() && announced != r.PhoneNumber) {
                // A different caller: the call announced so far is logged on its own.
                LogCall(line);
                OnIncomingCall(line, number);
            }
        }
        break;
    }

    case VoiceEvent::CallerStopped:
        if (state != 0) {
            WriteDebugLog(QStringLiteral("对方停止呼叫"));
            r.CallStatus = 0;
            if (r.CallId != 0)
                FinishCall(line);
            r.LineState = 0;
        }
        break;

    case VoiceEvent::RingBack:
        WriteDebugLog(QStringLiteral("收到回铃音"));
        if (event.text.size() >= 3 && r.VoiceStep != 8 && r.VoiceStep != 9) {
            OnOutgoingCall(line, cleanNumber(event.text));
            r.LineState = 14;
        }
        break;

    case VoiceEvent::BoxRemoved:
        WriteDebugLog(QStringLiteral("设备移除"));
        break;

    case VoiceEvent::BoxInserted:
        WriteDebugLog(QStringLiteral("设备接入"));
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
    const QString caller = callerNumber(number, m_settings.inprenbr);
    announceIncoming(line, caller);

    // A blacklisted caller is rejected by the next poll.
    if (r.RejectEnabled && !caller.isEmpty() && isSpecialNumber(caller, Blacklist))
        r.HangUpRequest = true;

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

    presentCall(line, caller);
}

void LineEngine::announceIncoming(int line, const QString& caller)
{
    LineRecord& r = m_lines[size_t(line)];
    LineView* v = m_views[size_t(line)];
    r.IncomingFlag = true;
    if (v && v->isVisible())
        v->hideWindow();
    r.CallId = takeCallId();
    r.StartTime = m_clock.now();
    r.PhoneNumber = caller;
    r.CallType = 0;
    if (!v)
        return;
    const bool headset = micIn(line);
    v->setCaption(QStringLiteral("来电号码") + caller + QStringLiteral("..."));
    v->showFirstPage();
    v->setButtonEnabled(CallButton::NoRecord, true);
    v->setButtonVisible(CallButton::NoRecord, true);
    v->setButtonEnabled(CallButton::Reject, true);
    v->setButtonVisible(CallButton::Reject, true);
    v->setButtonVisible(CallButton::Answer, headset);
    v->setButtonVisible(CallButton::HangUp, headset);
}

void LineEngine::presentCall(int line, const QString& caller)
{
    LineView* v = m_views[size_t(line)];
    if (!v)
        return;
    if (m_settings.ifshowform) {
        v->LookupCaller();
    } else if (m_settings.ifoutform && !m_display.isApplicationActive()) {
        v->LookupCaller();
        const QString location = v->LocateNumber(CallerLookup::nationalNumber(caller));
        m_display.showNotice(QStringLiteral("有电话[") + caller + QStringLiteral("]呼入") + LineBreak +
                             QStringLiteral("[") + location + QStringLiteral("]"));
    } else {
        m_display.restoreApplication();
        v->showInFront();
    }
}

void LineEngine::showCallerDuringTalk(int line, const QString& caller)
{
    LineRecord& r = m_lines[size_t(line)];
    LineView* v = m_views[size_t(line)];
    r.PhoneNumber = caller;
    r.IncomingFlag = true;
    if (!v)
        return;
    if (v->isVisible())
        v->hideWindow();
    v->setCaption(QStringLiteral("来电号码") + caller + QStringLiteral("..."));
    v->showFirstPage();
    presentCall(line, caller);
}

void LineEngine::OnOutgoingCall(int line, const QString& number)
{
    LineRecord& r = m_lines[size_t(line)];
    LineView* v = m_views[size_t(line)];

    m_display.restoreApplication();
    setLineButton(line, QStringLiteral("呼出..."), 1);
    const QString called = cleanNumber(number);
    if (v && v->isVisible())
        v->hideWindow();
    r.CallId = takeCallId();
    r.StartTime = m_clock.now();
    r.PhoneNumber = called;
    r.CallType = 1;
    if (!v)
        return;
    v->setCaption(QStringLiteral("正在呼叫") + called + QStringLiteral("..."));
    v->showFirstPage();
    v->setButtonEnabled(CallButton::NoRecord, true);
    v->setButtonVisible(CallButton::NoRecord, true);
    v->setButtonEnabled(CallButton::Reject, false);
    v->setButtonVisible(CallButton::Reject, false);
    v->setButtonVisible(CallButton::Answer, false);
    v->setButtonVisible(CallButton::HangUp, micIn(line));
    if (m_settings.ifshowform)
        v->LookupCaller();
    else
        v->showInFront();
}

void LineEngine::StartTalk(int line, bool forceRecord)
{
    LineRecord& r = m_lines[size_t(line)];
    const int ch = r.LineIndex;

    r.StartTime = m_clock.now();
    r.RecordWanted = 1;
    if (!r.PhoneNumber.isEmpty() && r.AutoRecord == 1 && !r.NoRecord) {
        if (isSpecialNumber(r.PhoneNumber, NoRecordList))
            r.RecordWanted = 0;
    } else if (r.AutoRecord == 0 || r.NoRecord) {
        r.RecordWanted = 0;
    }
    stopRecording(line);
    if (forceRecord)
        r.RecordWanted = 1; // voice messages are always recorded
    if (r.CallId == 0)
        r.CallId = takeCallId();

    if (r.RecordWanted) {
        r.RecordFile = recordingPath(r.CallId);
        r.RecordHandle = m_box->startRecordFile(ch, r.RecordFile);
        if (r.RecordHandle == -1) {
            setStatus(QString::number(ch) + QStringLiteral("号线路录音出错！"));
            recordingFailed(line, m_box->recordError(ch));
        } else {
            r.Recorded = 1;
        }
    } else {
        r.Recorded = 0;
    }
    setLineButton(line, QStringLiteral("通话中..."), 3);
}

void LineEngine::FinishCall(int line)
{
    LineRecord& r = m_lines[size_t(line)];
    const int state = r.LineState;
    if (state == 31 || state == 32)
        m_voice.SetJobState(*this, line, 4);
    else if (state == 33)
        m_voice.SetJobState(*this, line, 3);

    r.LineState = 0;
    stopRecording(line);
    if (r.CallId == 0)
        r.CallId = takeCallId();
    LogCall(line);
    ResetLine(line);
    stopPlaying(line);
    m_box->hangUp(r.LineIndex);
}

CallRecord LineEngine::recordOf(int line, const QString& location) const
{
    const LineRecord& r = m_lines[size_t(line)];
    const LineView* v = m_views[size_t(line)];
    CallRecord c;
    c.call_id = r.CallId;
    c.cust_name = v ? v->customerName() : QString();
    c.start_time = r.StartTime;
    c.end_time = r.EndTime;
    c.call_tel = r.PhoneNumber;
    c.GuiShuDi = location.isEmpty() ? QStringLiteral("未知") : location;
    c.call_type = r.CallType;
    c.status = r.CallStatus;
    c.box_id = r.LineBoxId;
    if (r.Recorded == 1) {
        c.rec_file =
            RecordingPaths::toStored(RecordingPaths::dataFolderOf(m_settings.RecordFolder), r.RecordFile);
        c.if_record = 1;
        const QFileInfo file(r.RecordFile);
        c.file_size = file.exists() ? double(file.size()) / 1024.0 / 1024.0 : 0.0;
    }
    if (r.LookupFailed)
        c.cust_id.reset();
    else
        c.cust_id = r.CustId;
    c.line_no = r.LineNo;
    c.call_dur = int(r.StartTime.msecsTo(r.EndTime) / 1000);
    c.remark = r.Remark.left(200);
    return c;
}

bool LineEngine::LogCall(int line)
{
    LineRecord& r = m_lines[size_t(line)];
    LineView* v = m_views[size_t(line)];

    r.EndTime = m_clock.now();
    setLineButton(line, QStringLiteral("空闲"), 0);
    if (v)
        v->closeWindow();

    // Where the caller is: found by the national form of the number, stored with the call.
    const QString location = v && !r.PhoneNumber.isEmpty()
                                 ? v->LocateNumber(CallerLookup::nationalNumber(r.PhoneNumber))
                                 : QString();

    // Rows a failed write left behind go first, so a passing lock or a full disk loses nothing.
    m_recovery.waiting.append(recordOf(line, location));
    const bool stored = storeUnsaved();
    if (!stored)
        setStatus(QStringLiteral("线路") + QString::number(r.LineNo) + QStringLiteral("通话记录保存失败"));

    r.CallStatus = 0;
    r.Recorded = 0;
    r.NoRecord = false;
    if (v)
        v->setButtonEnabled(CallButton::NoRecord, true);
    r.RecordHandle = -1;
    return stored;
}

bool LineEngine::storeUnsaved()
{
    const qsizetype setAsideBefore = m_recovery.setAside.size();
    bool done = true;
    while (!m_recovery.waiting.isEmpty()) {
        const CallRecord& row = m_recovery.waiting.first();
        QString error;
        bool permanent = false;
        if (m_callLog.append(row, &error, &permanent)) {
            m_recovery.waiting.removeFirst();
            continue;
        }
        if (!permanent) {
            appendDebugLine(QStringLiteral("通话记录%1保存失败: ").arg(row.call_id) + error);
            done = false;
            break;
        }
        // The database will never take this row: it must not hold up the rows behind it.
        appendDebugLine(QStringLiteral("通话记录%1无法保存，已另存于%2: ")
                            .arg(row.call_id)
                            .arg(QString::fromLatin1(CallRecoveryFile::FileName)) +
                        error);
        m_recovery.setAside.append({row, error});
        m_recovery.waiting.removeFirst();
    }
    // Written when rows stay behind, and rewritten when rows it holds have gone; a call stored at
    // once costs no file at all.
    if (!done || m_recoveryFileHoldsRows || m_recovery.setAside.size() != setAsideBefore)
        saveRecoveryFile();
    return done;
}

void LineEngine::saveRecoveryFile()
{
    if (m_settings.ProgramFolder.isEmpty())
        return; // no data folder yet: the rows wait in memory
    QString error;
    if (CallRecoveryFile(m_settings.ProgramFolder).write(m_recovery, &error))
        m_recoveryFileHoldsRows = !m_recovery.isEmpty();
    else
        appendDebugLine(error);
}

int LineEngine::storeRecoveredCalls()
{
    if (m_settings.ProgramFolder.isEmpty())
        return 0;
    CallRecoveryFile::Contents left;
    QString error;
    const CallRecoveryFile file(m_settings.ProgramFolder);
    if (!file.read(&left, &error)) {
        // Kept as it is under another name for somebody to look at; the rows of this run go to a
        // new file.
        QFile::rename(file.path(), file.path() + QStringLiteral(".damaged"));
        appendDebugLine(error);
        setStatus(error);
        return 0;
    }
    // Call ids go on after every id the file holds, stored or not.
    for (const CallRecord& row : left.waiting)
        m_nextCallId = std::max(m_nextCallId, row.call_id + 1);
    for (const CallRecoveryFile::SetAside& row : left.setAside)
        m_nextCallId = std::max(m_nextCallId, row.record.call_id + 1);

    // A row stored just before the program ended, while the file still listed it, is not stored
    // twice.
    QList<CallRecord> waiting;
    for (const CallRecord& row : left.waiting)
        if (!Sql::scalar(m_db, QStringLiteral("select 1 from call_info where call_id=?"), {row.call_id},
                         nullptr))
            waiting.append(row);
    const qsizetype before = waiting.size();
    m_recovery.setAside = left.setAside + m_recovery.setAside;
    m_recovery.waiting = waiting + m_recovery.waiting;
    storeUnsaved();
    saveRecoveryFile();
    const int stored = int(before - std::min<qsizetype>(before, m_recovery.waiting.size()));
    if (stored > 0) {
        const QString text = QStringLiteral("已补存上次未保存的%1条通话记录").arg(stored);
        appendDebugLine(text);
        setStatus(text);
    }
    return stored;
}

void LineEngine::PlayPrompt(int line, const QString& file)
{
    LineRecord& r = m_lines[size_t(line)];
    const int ch = r.LineIndex;
    stopPlaying(line);
    m_box->offHook(ch);
    m_box->clearEvents(ch);
    r.LineState = 4;
    r.PlayHandle = m_box->startPlayFile(ch, file, 0);
    m_box->closeDoPlay(ch);
}

void LineEngine::CheckTimeouts(int line)
{
    const LineRecord& r = m_lines[size_t(line)];
    if (!isTimedState(r.LineState))
        return;
    const bool menuIgnored = r.NoInputRepeats >= 4;
    const bool idle = qint64(r.IdleTicks) * PollIntervalMs >= IdleLimitMs && r.VoiceStep != 5;
    const bool tooLong = qint64(r.StateTicks) * PollIntervalMs >= MessageLimitMs && r.VoiceStep == 5;
    if (menuIgnored || idle || tooLong)
        FinishCall(line);
}

void LineEngine::ResetLine(int line)
{
    LineRecord& r = m_lines[size_t(line)];
    const int ch = r.LineIndex;
    r.StartTime = r.EndTime = m_clock.now();
    r.CallStatus = 0;
    r.Recorded = 0;
    r.LineState = 0;
    r.CallId = 0;
    // An incoming call answered before it was announced sets no type of its own; it must not
    // inherit the outgoing or voice-message type of the call before.
    r.CallType = 0;
    r.RingCount = 0;
    r.RepeatTimer = 0;
    r.NoInputRepeats = 0;
    r.StateTicks = 0;
    r.IdleTicks = 0;
    r.VoiceStep = 0;
    r.NoRecord = false;
    r.HangUpRequest = false;
    r.AnswerRequest = false;
    r.IncomingFlag = false;
    r.MailboxArmed = false;
    r.PhoneNumber.clear();
    r.EnteredBoxNumber.clear();
    r.EnteredPassword.clear();
    r.CurrentNodeName.clear();
    r.Remark.clear();
    r.MenuNodes.clear();
    // The next call starts with nobody: a call that is never looked up must not be stored under
    // the customer of the call before.
    r.CustId = -999;
    r.LookupFailed = false;
    if (LineView* v = m_views[size_t(line)]) {
        v->resetLastOrder();
        v->resetCustomer();
    }
    if (micIn(line)) {
        m_box->enableMicSpk(ch, 0);
        m_box->enableMic(ch, 0);
    }
    setStatus(QStringLiteral("空闲"));
    dropEndedCallEvents(line);
}

bool LineEngine::nextEvent(int line, VoiceBoxEvent& event)
{
    std::deque<VoiceBoxEvent>& held = m_queues[size_t(line)].held;
    if (!held.empty()) {
        event = held.front();
        held.pop_front();
        return true;
    }
    return m_box->getEvent(m_lines[size_t(line)].LineIndex, event) > 0;
}

void LineEngine::dropEndedCallEvents(int line)
{
    // A driver keeps at most a few dozen events per line; the bound only guards against one that
    // never runs dry.
    constexpr int MaxDrained = 1000;
    std::deque<VoiceBoxEvent>& held = m_queues[size_t(line)].held;
    bool nextCall = m_ringStartsNextCall || !held.empty();
    VoiceBoxEvent event;
    for (int i = 0; i < MaxDrained && m_box->getEvent(m_lines[size_t(line)].LineIndex, event) > 0; ++i) {
        if (event.code == VoiceEvent::Ring || event.code == VoiceEvent::CallerNumber ||
            event.code == VoiceEvent::CallerNumberAlt)
            nextCall = true;
        if (nextCall)
            held.push_back(event);
    }
}

QString LineEngine::takeEarlyNumber(int line)
{
    LineQueue& q = m_queues[size_t(line)];
    QString number;
    if (q.earlyNumberAt && m_clock.elapsedMs() - *q.earlyNumberAt <= EarlyNumberLimitMs)
        number = q.earlyNumber;
    q.earlyNumber.clear();
    q.earlyNumberAt.reset();
    return number;
}

void LineEngine::shutdown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    stop();
    for (int i = 0; m_box && i < LineCount(); ++i) {
        LineRecord& r = m_lines[size_t(i)];
        if (r.CallId != 0 || r.LineState == 1) {
            FinishCall(i);
        } else if (r.LineState != 0) {
            // The handset is up or a number is being dialled, but there is no call to log yet.
            stopRecording(i);
            stopPlaying(i);
            m_box->hangUp(r.LineIndex);
            r.LineState = 0;
        }
    }
    if (!m_recovery.waiting.isEmpty())
        storeUnsaved();
}

// ---------------------------------------------------------------------------------------------
// Window controls

QString LineEngine::AutoCall(int line, const QString& number)
{
    if (line < 0 || line >= LineCount() || !m_box)
        return QStringLiteral("没有设备");
    LineRecord& r = m_lines[size_t(line)];
    const int ch = r.LineIndex;
    if (r.LineState != 0 && r.LineState != 11)
        return QStringLiteral("线路[") + QString::number(r.LineNo) + QStringLiteral("]正忙");
    if (r.LineState == 0) {
        if (!micIn(line))
            return QStringLiteral("请先拿起话筒");
        m_box->enableMicSpk(ch, 1);
        m_box->enableMic(ch, 1);
    }
    m_box->offHook(ch);
    r.LineState = 12;
    m_clock.pause(RejectPauseMs);
    const QString dialled = m_settings.prenbr.trimmed() + number;
    m_box->startDial(ch, dialled, 0);
    r.PhoneNumber = number;
    setStatus(QStringLiteral("正在拨叫号码") + dialled + QStringLiteral(" ..."));
    return QString();
}

void LineEngine::reportLineProblem(const QString& text)
{
    setStatus(text);
    appendDebugLine(text);
}

void LineEngine::callerLookedUp(int line, int custId, const QString& error)
{
    LineRecord& r = m_lines[size_t(line)];
    r.CustId = error.isEmpty() ? custId : -999;
    r.LookupFailed = !error.isEmpty();
    QString& shown = m_queues[size_t(line)].lookupError;
    shown.clear();
    if (error.isEmpty())
        return;
    shown = QStringLiteral("线路") + QString::number(r.LineNo) + QStringLiteral("查询来电客户失败：") + error;
    setStatus(shown);
    appendDebugLine(shown);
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

bool LineEngine::endsWithoutHandset(int state) const
{
    return m_box && !m_box->hasHandset() && inRange(state, 14, 19);
}

bool LineEngine::micIn(int line) const
{
    return m_box && m_box->isMicIn(m_lines[size_t(line)].LineIndex) == 1;
}

bool LineEngine::isSpecialNumber(const QString& number, int type)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("select type from spec_phone where tel=:tel and type=:type"));
    q.bindValue(QStringLiteral(":tel"), number);
    q.bindValue(QStringLiteral(":type"), type);
    QString error;
    if (!Sql::exec(q, &error)) {
        WriteDebugLog(QStringLiteral("号码名单查询失败: ") + error);
        return false;
    }
    return q.next();
}

int LineEngine::takeCallId()
{
    // An id whose recording is on disk already (a call whose row was lost when the program ended
    // during it) is never handed out again: its recording would be overwritten.
    while (recordingExists(m_nextCallId))
        ++m_nextCallId;
    return m_nextCallId++;
}

QString LineEngine::recordingPath(int callId) const
{
    QString folder = m_settings.RecordFolder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QString::number(callId) + QStringLiteral(".wav");
}

bool LineEngine::recordingExists(int callId) const
{
    if (m_settings.RecordFolder.isEmpty())
        return false;
    const QString wave = recordingPath(callId);
    // Old recordings are converted to mp3 under the same name.
    const QString mp3 = wave.left(wave.size() - 4) + QStringLiteral(".mp3");
    return QFileInfo::exists(wave) || QFileInfo::exists(mp3);
}

void LineEngine::recordingFailed(int line, const QString& cause)
{
    const LineRecord& r = m_lines[size_t(line)];
    const QString why = cause.isEmpty() ? QStringLiteral("录音无法开始") : cause;
    appendDebugLine(QStringLiteral("线路%1录音出错：").arg(r.LineNo) + why + QStringLiteral("（") +
                    r.RecordFile + QStringLiteral("）"));
    // Every call would repeat it: the operator is told once per cause, and the notice stays until
    // it is read.
    if (m_noticedRecordingFaults.contains(why))
        return;
    m_noticedRecordingFaults.insert(why);
    m_display.showLastingNotice(QStringLiteral("线路%1录音出错：").arg(r.LineNo) + why + LineBreak +
                                QStringLiteral("录音文件夹：") + m_settings.RecordFolder + LineBreak +
                                QStringLiteral("通话录音不完整或没有录音，请检查磁盘空间和文件夹权限。"));
}

void LineEngine::stopPlaying(int line)
{
    LineRecord& r = m_lines[size_t(line)];
    if (r.PlayHandle != -1)
        m_box->stopPlayFile(r.LineIndex, r.PlayHandle);
    r.PlayHandle = -1;
}

void LineEngine::stopRecording(int line)
{
    LineRecord& r = m_lines[size_t(line)];
    if (r.RecordHandle == -1)
        return;
    m_box->stopRecordFile(r.LineIndex, r.RecordHandle);
    r.RecordHandle = -1;
    const QString lost = m_box->recordError(r.LineIndex);
    if (!lost.isEmpty())
        recordingFailed(line, lost);
}

void LineEngine::WriteDebugLog(const QString& text)
{
    if (m_settings.debug != 0)
        appendDebugLine(text);
}

void LineEngine::appendDebugLine(const QString& text)
{
    const QString path = m_settings.ProgramFolder + QStringLiteral("debug.log");
    QFile file(path);
    // The log is emptied once it has grown past its limit, so it never fills the disk.
    const QFileInfo info(path);
    const QIODevice::OpenMode mode = info.exists() && info.size() > DebugLogLimit
                                         ? QIODevice::WriteOnly | QIODevice::Truncate
                                         : QIODevice::WriteOnly | QIODevice::Append;
    if (!file.open(mode))
        return;
    file.write(
        gbkLine(DateText::toDbText(m_clock.now()) + QStringLiteral(" ") + text + QStringLiteral("\n")));
}

bool LineEngine::setSpeechMode(int line, int mode, QString* error)
{
    LineRecord& record = m_lines[size_t(line)];
    LineSettings settings = LineSettings::fromRecord(record);
    settings.SpeechMode = mode;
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
    LineView* view = m_views[size_t(line)];
    if (!view)
        return;
    view->setCaption(QString::number(lineNo) + QStringLiteral("号线路最近一次通话记录"));
    view->showFirstPage();
    for (CallButton button : {CallButton::HangUp, CallButton::NoRecord, CallButton::Reject, CallButton::Answer})
        view->setButtonVisible(button, false);
    view->showInFront();
}
