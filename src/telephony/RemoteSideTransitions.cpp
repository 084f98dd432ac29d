// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/RemoteSideTransitions.h"

#include "telephony/LineEngine.h"

using S = LineStateCode;

void RemoteSideTransitions::ring(int line, S state)
{
    LineEngine& e = m_engine;
    LineRecord& r = e.line(line);
    if (state != S::Ringing) {
        // A ring on a line still holding a call ends that call first; what follows the ring
        // belongs to the new call.
        if (state != S::Idle && state != S::PlayingPrompt && r.CallId != 0) {
            e.m_ringStartsNextCall = true;
            e.FinishCall(line);
            e.m_ringStartsNextCall = false;
        }
        // The call starts ringing now, also when its number never comes.
        if (state == S::Idle) {
            e.forgetShownCall(line);
            r.StartTime = e.clock().now();
        }
        r.LineState = S::Ringing;
        const QString early =
            e.m_events[size_t(line)].takeEarlyNumber(e.clock().elapsedMs(), LineEngine::EarlyNumberLimitMs);
        if (!early.isEmpty() && !r.IncomingFlag)
            e.OnIncomingCall(line, early);
    }
    ++r.RingCount;
    if (!r.IncomingFlag && r.RingCount > 4)
        e.OnIncomingCall(line, QString()); // no caller number came with the first rings
    if (r.SpeechMode == 2 && r.MailboxArmed && r.RingCount >= r.Mailbox.ring_num) {
        r.VoiceStep = 4;
        e.PlayPrompt(line, r.Mailbox.greetingFile);
    }
    if (r.RingSoundEnabled && r.PlayHandle == -1 && r.IncomingFlag) {
        if (e.micIn(line))
            e.voiceBox()->enableMicSpk(r.LineIndex, 1);
        r.PlayHandle = e.voiceBox()->startPlayFile(r.LineIndex, r.RingFile, 1);
    }
}

void RemoteSideTransitions::callerNumber(int line, S state, const QString& text)
{
    LineEngine& e = m_engine;
    LineRecord& r = e.line(line);
    const QString number = text.trimmed();
    const QString switchboardPrefix = e.settings().inprenbr;
    if (state == S::Idle && !r.IncomingFlag) {
        // Sent before the first ring: it waits for the ring that starts its call.
        e.m_events[size_t(line)].noteEarlyNumber(number, e.clock().elapsedMs());
    } else if (LineStates::isTalk(state)) {
        // The call is under way: a number that comes late only tells who is calling. A call
        // whose number is known keeps it; what comes now is another caller waiting.
        const QString caller = LineEngine::callerNumber(number, switchboardPrefix);
        if (!caller.isEmpty() && r.PhoneNumber.isEmpty())
            e.showCallerDuringTalk(line, caller);
    } else if (!r.IncomingFlag) {
        e.OnIncomingCall(line, number);
    } else if (state == S::Ringing) {
        // Compared the way it would be announced, so the same caller reported twice (both
        // caller-number events, or with the switchboard prefix) stays one call.
        const QString announced = LineEngine::callerNumber(number, switchboardPrefix);
        if (!announced.isEmpty() && announced != r.PhoneNumber) {
            // A different caller: the call announced so far is logged on its own.
            e.LogCall(line);
            e.OnIncomingCall(line, number);
        }
    }
}

void RemoteSideTransitions::callerStopped(int line, S state)
{
    LineRecord& r = m_engine.line(line);
    if (state == S::Idle)
        return;
    r.CallStatus = 0;
    if (r.CallId != 0)
        m_engine.FinishCall(line);
    r.LineState = S::Idle;
}

void RemoteSideTransitions::answered(int line, S state)
{
    LineEngine& e = m_engine;
    LineRecord& r = e.line(line);
    if (state == S::OffHook || state == S::Dialling)
        e.OnOutgoingCall(line, LineEngine::cleanNumber(r.PhoneNumber));
    if (state == S::NoticeDialled || state == S::VoiceJobDialled) {
        const bool notice = state == S::NoticeDialled;
        r.VoiceStep = notice ? 11 : 21;
        r.PlayIndex = 0;
        r.NoRecord = true;
        if (!r.PlayList.isEmpty())
            e.PlayPrompt(line, r.PlayList.first());
        e.StartTalk(line, false);
        r.CallStatus = 1;
        r.LineState = notice ? S::PlayingMessages : S::PlayingVoiceJob;
    } else if (r.SpeechMode == 1 && r.VoiceStep == 9) {
        e.stopPlaying(line);
        e.voiceBox()->startFlash(r.LineIndex, 200, 1);
        r.CallStatus = 1;
        e.StartTalk(line, false);
        r.LineState = S::TransferredAfterFlash;
    } else if (r.SpeechMode == 1 && r.VoiceStep == 8) {
        e.stopPlaying(line);
        r.CallStatus = 1;
        e.StartTalk(line, false);
        r.LineState = S::Transferred;
    } else if (state == S::OutgoingTalk) {
        // A call dialled from the window has talked (and recorded) since the dialling
        // finished: the talk is timed from the answer, and the recording goes on in the same
        // file, or stays stopped when the operator chose not to record.
        r.StartTime = e.clock().now();
        r.CallStatus = 1;
        e.setLineButton(line, LineStates::text(S::OutgoingTalk), LineStates::icon(S::OutgoingTalk));
    } else {
        e.StartTalk(line, false);
        r.CallStatus = 1;
        r.LineState = S::OutgoingTalk;
    }
}

void RemoteSideTransitions::hungUp(int line, S state, bool busy)
{
    LineRecord& r = m_engine.line(line);
    // A caller who hangs up while it rings leaves a missed call.
    if (!busy && state == S::Ringing)
        r.CallStatus = 0;
    if (LineStates::isIncomingSide(state) || LineStates::isVoiceService(state) ||
        m_engine.endsWithoutHandset(state))
        m_engine.FinishCall(line);
    // On an outgoing call the handset still has to be put down.
    if (!LineStates::isOutgoingSide(state))
        r.LineState = S::Idle;
}

void RemoteSideTransitions::ringBack(int line, const QString& number)
{
    LineRecord& r = m_engine.line(line);
    if (number.size() >= 3 && r.VoiceStep != 8 && r.VoiceStep != 9) {
        m_engine.OnOutgoingCall(line, LineEngine::cleanNumber(number));
        r.LineState = S::RingBack;
    }
}
