// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "telephony/LineStates.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// LineRecord::VoiceStep: what the voice services are doing on a line that took a call.
namespace VoiceSteps {
constexpr int Menu = 0;             // a menu is active: keys choose its nodes
constexpr int PromptThenRecord = 1; // a prompt plays; when it ends a message is recorded
constexpr int RecordingMessage = 2; // a message is being recorded
constexpr int Welcome = 3;          // the welcome plays; keys are ignored
constexpr int Greeting = 4;         // the mailbox greeting plays; keys are ignored
constexpr int BoxNumber = 5;        // collecting the mailbox number
constexpr int Pin = 6;              // collecting the mailbox PIN
constexpr int PlayingMessage = 7;   // a message or the no-message prompt plays; keys choose nodes
constexpr int Transfer = 8;         // dialling an extension, the box stays on the line
constexpr int TransferFlash = 9;    // dialling an extension, a second flash on its answer
constexpr int NoticeCall = 11;      // an outbound call about new messages
constexpr int VoiceJobCall = 21;    // an outbound voice job
} // namespace VoiceSteps

// One node of the voice menu as loaded for a line.
struct TSpeechLead
{
    int lead_id = 0;
    QString lead_name;
    QString press_key;
    QString promptFile; // full path of the node's prompt
    int parent_lead_id = 0;
    int lead_type = 0;
    QString contentFile; // full path of what the node plays when chosen
    int repeat_flag = 0;
    QString part_no;
};

// One unheard voice message of a mailbox.
struct TRecFile
{
    int call_id = 0;
    QString rec_file;
};

// A voice message waiting for its owner to be called about it. Its row (call_info, call_id)
// carries the notified mark too, so what is pending outlives the program.
struct TSpeechNotice
{
    int box_id = 0;
    QString messageFile; // full path
    int notified = 0;    // 1 once a notice call has taken it
    int call_id = 0;
};

// The line's own mailbox, loaded for each call on a mailbox line.
struct LineMailbox
{
    int box_id = 0;
    QString part_no;
    QString password;
    int box_type = 0;
    int ring_num = 0;
    int file_id = 0;
    QString greetingFile; // full path
};

// Everything the engine knows about one telephone line. The engine owns these records and the
// meaning of every field; the line's call window reaches its record through the engine by index
// and only ever sets AnswerRequest and HangUpRequest itself.
struct LineRecord
{
    int LineIndex = 0; // channel number passed to the driver
    int LineNo = 0;    // persistent line number users see
    LineStateCode LineState = LineStateCode::Idle;
    QString PhoneNumber;
    int CallId = 0; // 0: none yet
    int CustId = -999;
    bool LookupFailed = false; // the customer lookup met a database error: the call is nobody's
    QDateTime StartTime;       // start of the current talk phase
    QDateTime EndTime;
    int CallType = 0;   // 0 incoming, 1 outgoing, 2 voice message
    int CallStatus = 0; // 0 not answered, 1 answered, 2 rejected
    int Recorded = 0;   // 1: a recording file belongs to the call
    QString RecordFile;
    // Why the call's recording failed or was cut short, in the operator's words; empty when it
    // went well. The row's remark carries it.
    QString RecordProblem;
    bool NoRecord = false;
    bool IncomingFlag = false; // an incoming call has been announced
    int RingCount = 0;
    bool HangUpRequest = false;
    bool AnswerRequest = false;

    // Per-line settings.
    int SpeechMode = 0; // 0 none, 1 voice menu, 2 voice mailbox
    int AutoRecord = 0; // 1: record calls
    bool RejectEnabled = false;
    bool RingSoundEnabled = false;
    QString RingFile;
    int LineBoxId = 0; // box_id of the line's own mailbox, 0 when none
    QString OwnNumber; // the line's own telephone number, shown and stored only

    // Driver handles and the recording decision of the current talk phase.
    int PlayHandle = -1;
    int RecordHandle = -1;
    int RecordWanted = 0;

    // Voice-service state: the engine advances the counters, the voice services do the rest.
    QList<TSpeechLead> MenuNodes;
    QStringList PlayList;
    int PlayIndex = 0;
    int VoiceStep = 0;
    int RepeatMenu = 0;
    int RepeatTimer = 0;
    int NoInputRepeats = 0;
    int IdleTicks = 0;
    int StateTicks = 0;
    QString EnteredBoxNumber;
    QString EnteredPassword;
    int FailedLogins = 0; // mailbox number and PIN entries refused during this call
    QList<TRecFile> Messages;
    int MessageIndex = 0;
    LineMailbox Mailbox;
    bool MailboxArmed = false;
    QList<TSpeechNotice> PendingNotices;
    QString CurrentNodeName; // last voice-menu node chosen, shown in the status bar
    QString Remark;          // names of the nodes chosen during the call, one per line

    // Everything of the call just over is forgotten and the line is idle, from `now` on. The
    // settings, the driver handles, the menu being played and the mailbox stay.
    void resetCall(const QDateTime& now);
};
