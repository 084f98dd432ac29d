// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/LineRecord.h"

void LineRecord::resetCall(const QDateTime& now)
{
    StartTime = EndTime = now;
    CallStatus = 0;
    Recorded = 0;
    RecordProblem.clear();
    LineState = LineStateCode::Idle;
    CallId = 0;
    // An incoming call answered before it was announced sets no type of its own; it must not
    // inherit the outgoing or voice-message type of the call before.
    CallType = 0;
    RingCount = 0;
    RepeatTimer = 0;
    NoInputRepeats = 0;
    StateTicks = 0;
    IdleTicks = 0;
    VoiceStep = 0;
    NoRecord = false;
    HangUpRequest = false;
    AnswerRequest = false;
    IncomingFlag = false;
    MailboxArmed = false;
    PhoneNumber.clear();
    EnteredBoxNumber.clear();
    EnteredPassword.clear();
    FailedLogins = 0;
    CurrentNodeName.clear();
    Remark.clear();
    MenuNodes.clear();
    // The next call starts with nobody: a call that is never looked up must not be stored under
    // the customer of the call before.
    CustId = -999;
    LookupFailed = false;
}
