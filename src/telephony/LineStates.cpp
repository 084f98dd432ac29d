// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/LineStates.h"

using S = LineStateCode;

namespace {

// Both bounds are inclusive and the numeric codes are compared, so every state numbered between
// them counts too: Talking to RecordingMessage covers 3, 4 and 5, PlayingPrompt included.
bool between(S state, S low, S high)
{
    return LineStates::code(state) >= LineStates::code(low) &&
           LineStates::code(state) <= LineStates::code(high);
}

} // namespace

namespace LineStates {

QString text(S state)
{
    switch (state) {
    case S::Idle:
        return QStringLiteral("空闲");
    case S::Ringing:
        return QStringLiteral("响铃...");
    case S::Talking:
    case S::OutgoingTalk:
        return QStringLiteral("通话中...");
    case S::PlayingPrompt:
        return QStringLiteral("放音...");
    case S::RecordingMessage:
        return QStringLiteral("留言中...");
    case S::OffHook:
        return QStringLiteral("摘机");
    case S::Dialling:
    case S::DiallingNotice:
    case S::DiallingVoiceJob:
        return QStringLiteral("拨号...");
    case S::RingBack:
        return QStringLiteral("收到回铃音");
    case S::NoticeDialled:
        return QStringLiteral("留言外拨...");
    case S::PlayingMessages:
        return QStringLiteral("播放留言...");
    case S::VoiceJobDialled:
        return QStringLiteral("广告外拨...");
    case S::PlayingVoiceJob:
        return QStringLiteral("播放广告...");
    case S::Transferred:
    case S::TransferredAfterFlash:
        return QStringLiteral("转人工通话中...");
    }
    return QString();
}

int icon(S state)
{
    // Ringing shares index 2 with the two dialled voice-service states; every talk-like state
    // gives 3 and the setting-up states give 1.
    switch (state) {
    case S::Ringing:
    case S::NoticeDialled:
    case S::VoiceJobDialled:
        return 2;
    case S::Talking:
    case S::RecordingMessage:
    case S::OutgoingTalk:
    case S::PlayingMessages:
    case S::PlayingVoiceJob:
    case S::Transferred:
    case S::TransferredAfterFlash:
        return 3;
    case S::PlayingPrompt:
    case S::OffHook:
    case S::Dialling:
    case S::RingBack:
    case S::DiallingNotice:
    case S::DiallingVoiceJob:
        return 1;
    case S::Idle:
        return 0;
    }
    // A number that names no state gets 0, the same as Idle.
    return 0;
}

bool isAnsweredIncoming(S state)
{
    return between(state, S::Talking, S::RecordingMessage);
}

bool isOutgoingSide(S state)
{
    // Codes 11 to 15: OffHook, Dialling, RingBack and OutgoingTalk.
    return between(state, S::OffHook, S::OutgoingTalk);
}

bool isVoiceService(S state)
{
    // Everything from 21 up counts, so the two transfer states (58, 68) are included as well as
    // the notice and voice-job states.
    return code(state) >= code(S::DiallingNotice);
}

bool isIncomingSide(S state)
{
    // Codes 1 to 5: Ringing together with every answered incoming state.
    return between(state, S::Ringing, S::RecordingMessage);
}

bool isCallAfterRingBack(S state)
{
    // From 14 up: RingBack, OutgoingTalk and every voice-service and transfer state; OffHook and
    // Dialling stay below.
    return code(state) >= code(S::RingBack);
}

bool isTalk(S state)
{
    // Because isAnsweredIncoming includes PlayingPrompt and RecordingMessage, both count as talk
    // here; RingBack and the dialled states do not.
    return isAnsweredIncoming(state) || state == S::OutgoingTalk || state == S::PlayingMessages ||
           state == S::PlayingVoiceJob || state == S::Transferred || state == S::TransferredAfterFlash;
}

bool isTimed(S state)
{
    // Only these four states are timed; PlayingMessages and PlayingVoiceJob are not.
    return state == S::PlayingPrompt || state == S::RecordingMessage || state == S::NoticeDialled ||
           state == S::VoiceJobDialled;
}

bool isBeyondRinging(S state)
{
    // True for every state numbered above 1, so OffHook, Dialling and all the dialling states
    // count as well as the talk states; only Idle and Ringing are false.
    return code(state) > code(S::Ringing);
}

} // namespace LineStates
