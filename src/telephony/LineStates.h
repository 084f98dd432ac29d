// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The states a telephone line goes through. The numbers are part of what the program stores and
// logs (debug.log, the status texts, earlier rows), so they never change; code names the states
// and asks the predicates below instead of comparing numbers.
enum class LineStateCode : int
{
    Idle = 0,
    Ringing = 1,
    Talking = 3,          // an incoming call being talked on
    PlayingPrompt = 4,    // the box plays a prompt to the line
    RecordingMessage = 5, // a caller leaves a voice message
    OffHook = 11,         // the local handset is lifted, no call yet
    Dialling = 12,        // the call window dials a number
    RingBack = 14,        // ring-back heard on an outgoing call
    OutgoingTalk = 15,
    DiallingNotice = 21, // dialling the owner of a mailbox about a new message
    NoticeDialled = 22,
    PlayingMessages = 23,
    DiallingVoiceJob = 31, // dialling a number of an outbound voice job
    VoiceJobDialled = 32,
    PlayingVoiceJob = 33,
    Transferred = 58,           // put through to an extension, the box stays on the line
    TransferredAfterFlash = 68, // put through after a second hook flash
};

namespace LineStates {

// The number rows and logs carry.
constexpr int code(LineStateCode state)
{
    return int(state);
}

// Text of the line's button and of the status bar; empty for a number that is no state.
QString text(LineStateCode state);
// Index in the phone image list.
int icon(LineStateCode state);

// An incoming call taken by the box or the handset: talking, a prompt or a message recording.
bool isAnsweredIncoming(LineStateCode state);
// The line is used from this side: the handset lifted, dialling, or an outgoing call.
bool isOutgoingSide(LineStateCode state);
// An outbound voice service (message notices, voice jobs) or a transfer owns the line.
bool isVoiceService(LineStateCode state);
// Ringing or an answered incoming call.
bool isIncomingSide(LineStateCode state);
// From the ring-back of an outgoing call on: the calls a handset put down ends.
bool isCallAfterRingBack(LineStateCode state);
// A call is being talked on, incoming or outgoing.
bool isTalk(LineStateCode state);
// The voice-service states in which the engine counts poll ticks and tests the time-outs.
bool isTimed(LineStateCode state);
// A prompt or a message plays to the line or is recorded from it, or a call is being talked on:
// a ringing line or one without a call is below.
bool isBeyondRinging(LineStateCode state);

} // namespace LineStates
