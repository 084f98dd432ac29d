// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/LocalSideTransitions.h"

#include "telephony/LineEngine.h"
#include "telephony/LineView.h"

using S = LineStateCode;

void LocalSideTransitions::lifted(int line, S state)
{
    LineEngine& e = m_engine;
    LineRecord& r = e.line(line);
    if (LineView* v = e.view(line)) {
        v->setButtonVisible(CallButton::Answer, false);
        v->setButtonVisible(CallButton::HangUp, false);
    }
    if (state == S::Idle) {
        r.LineState = S::OffHook;
    } else if (LineStates::isIncomingSide(state)) {
        // A call picked up before its number came still needs its window to take the order in.
        if (state == S::Ringing && !r.IncomingFlag) {
            e.announceIncoming(line, QString());
            e.presentCall(line, QString());
        }
        // Lifting the handset while already talking on the headset continues the same talk:
        // starting it again would restart the recording over the part already recorded.
        if (state != S::RecordingMessage && state != S::Talking)
            e.StartTalk(line, false);
        r.CallStatus = 1;
        r.LineState = S::Talking;
        e.stopPlaying(line);
        r.MenuNodes.clear();
    }
}

void LocalSideTransitions::putDown(int line, S state)
{
    if (LineStates::isAnsweredIncoming(state) || LineStates::isCallAfterRingBack(state))
        m_engine.FinishCall(line);
    m_engine.line(line).LineState = S::Idle;
}

void LocalSideTransitions::digitsKeyed(int line, const QString& digits)
{
    m_engine.line(line).PhoneNumber = digits.trimmed();
}

void LocalSideTransitions::dialFinished(int line, S state)
{
    LineEngine& e = m_engine;
    LineRecord& r = e.line(line);
    if (state == S::DiallingNotice) {
        e.OnOutgoingCall(line, r.PhoneNumber);
        r.LineState = S::NoticeDialled;
    } else if (state == S::DiallingVoiceJob) {
        e.OnOutgoingCall(line, r.PhoneNumber);
        r.LineState = S::VoiceJobDialled;
    } else if (state == S::Talking || r.VoiceStep == 8 || r.VoiceStep == 9) {
        // dialling an extension for a transfer: the answer event continues
    } else {
        if (!e.micIn(line))
            e.voiceBox()->hangUp(r.LineIndex); // the handset carries the call
        e.OnOutgoingCall(line, r.PhoneNumber);
        r.LineState = S::OutgoingTalk;
        e.StartTalk(line, false);
    }
}

void LocalSideTransitions::windowRequests(int line)
{
    LineEngine& e = m_engine;
    LineRecord& r = e.line(line);
    LineView* v = e.view(line);
    VoiceBox* box = e.voiceBox();
    const int ch = r.LineIndex;

    if (r.HangUpRequest && r.LineState != S::Idle) {
        if (r.LineState == S::Ringing) {
            // Rejecting a ringing call: take it and drop it, so the caller hears it end; a box
            // that can decline the call refuses it without answering.
            if (!box->declinesRingingCalls()) {
                box->offHook(ch);
                e.clock().pause(LineEngine::RejectPauseMs);
                box->clearEvents(ch); // rings of the rejected caller during the pause
            }
            box->hangUp(ch);
            if (v)
                v->setButtonEnabled(CallButton::Reject, false);
            r.CallStatus = 2;
        } else {
            box->hangUp(ch);
            if (v)
                v->setButtonEnabled(CallButton::Reject, false);
        }
        e.FinishCall(line);
    }

    if (r.AnswerRequest) {
        r.AnswerRequest = false;
        box->offHook(ch);
        box->enableMicSpk(ch, 1);
        box->enableMic(ch, 1);
        box->clearEvents(ch);
        r.CallStatus = 1;
        e.StartTalk(line, false);
        r.LineState = S::Talking;
    }

    // A call being talked on does not keep the ring sound going.
    if (r.LineState == S::Talking && r.PlayHandle != -1) {
        box->stopPlayFile(ch, r.PlayHandle);
        r.PlayHandle = -1;
        box->closeDoPlay(ch);
    }
}
