// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/Clock.h"
#include "telephony/CallLogRepository.h"
#include "telephony/CallRecoveryFile.h"
#include "telephony/EngineSettings.h"
#include "telephony/LineRecord.h"
#include "telephony/VoiceBox.h"

#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <deque>
#include <optional>
#include <vector>

class EngineDisplay;
class LineView;
class VoiceServices;

// The per-line state machine behind every telephone line. It polls the voice box every 200 ms,
// one event per line per pass, moves each line through its states, drives the line's call window
// and the main window's line buttons and status bar, records talk phases and appends one call_info
// row per finished call. Everything runs on the thread that owns the database connection; the
// blocking pauses go through the Clock, so a VirtualClock replays whole calls without waiting.
//
// Operations take `line`, the index of the line in the order the lines were added (the start-up
// code adds them in channel order, so it is the channel number).
class LineEngine
{
public:
    static constexpr int PollIntervalMs = 200;
    static constexpr int RejectPauseMs = 400;
    static constexpr int RepeatDelayMs = 3000;
    static constexpr int IdleLimitMs = 60000;
    static constexpr int MessageLimitMs = 1200000;
    static constexpr qint64 DebugLogLimit = 2097152;
    // A caller number that arrives on an idle line belongs to the call whose first ring follows
    // within this time; exchanges send it a moment before ringing.
    static constexpr int EarlyNumberLimitMs = 6000;

    // Every reference must outlive the engine. `box` may be null when no box was found.
    LineEngine(VoiceBox* box, Clock& clock, QSqlDatabase db, CallLogRepository& callLog, VoiceServices& voice,
               EngineDisplay& display, EngineSettings settings);
    ~LineEngine();
    LineEngine(const LineEngine&) = delete;
    LineEngine& operator=(const LineEngine&) = delete;

    // Adds the record of one channel; returns its line index. A reference from line() stays valid
    // only until the next addLine.
    int addLine(int channel, int lineNo, LineView* view);
    LineRecord& line(int index) { return m_lines[size_t(index)]; }
    const LineRecord& line(int index) const { return m_lines[size_t(index)]; }
    LineView* view(int index) const { return m_views[size_t(index)]; }

    // Starts the 200 ms poll when the box is open; stop() ends it.
    void start();
    void stop();
    bool isPolling() const { return m_timer.has_value(); }

    bool DeviceOpen() const { return m_deviceOpen; }
    void setDeviceOpen(bool open) { m_deviceOpen = open; }
    int LineCount() const { return int(m_lines.size()); }
    // Read from call_info when the engine is made; the start-up code may set it again.
    int NextCallId() const { return m_nextCallId; }
    void setNextCallId(int id) { m_nextCallId = id; }

    EngineSettings& settings() { return m_settings; }
    VoiceBox* voiceBox() const { return m_box; }
    Clock& clock() const { return m_clock; }
    QSqlDatabase database() const { return m_db; }
    EngineDisplay& display() const { return m_display; }
    // Rows of finished calls that could not be stored yet. They wait in the recovery file of the
    // data folder (CallRecoveryFile) and are stored, oldest first, with the next call that ends.
    int unsavedRowCount() const { return int(m_recovery.waiting.size()); }
    // Rows the database refused for good, set aside in the recovery file with their error.
    int setAsideRowCount() const { return int(m_recovery.setAside.size()); }
    // At start-up, before any call: stores the rows a previous run left in the recovery file and
    // says so in the status bar and debug.log. Call ids go on after the ids of those rows. Returns
    // how many rows were stored.
    int storeRecoveredCalls();
    // Closing the program: every line with a call finishes it (its recording and its row), the
    // waiting rows get one more try, and the poll stops. Runs once.
    void shutdown();

    // The line machine.
    void PollLines();
    void OnIncomingCall(int line, const QString& number);
    void OnOutgoingCall(int line, const QString& number);
    void StartTalk(int line, bool forceRecord);
    void FinishCall(int line);
    // False when the row could not be stored now; it is kept and stored with a later call.
    bool LogCall(int line);
    void PlayPrompt(int line, const QString& file);
    void CheckTimeouts(int line);
    void ResetLine(int line);
    void WriteDebugLog(const QString& text);

    // The call window's controls. AutoCall dials `number` on the line and returns the message to
    // show when it cannot ("" when dialling started). DontRecord stops the running recording and
    // records nothing more for this call; what was recorded stays with the call.
    QString AutoCall(int line, const QString& number);
    void DontRecord(int line);
    // The call window's customer lookup for the line's number has run: CustId takes `custId`. A
    // database error leaves the customer unset, shows the error in the status bar and writes it
    // to debug.log.
    void callerLookedUp(int line, int custId, const QString& error);

    // The operator's changes to a line. The line's voice service (0 none, 1 voice menu,
    // 2 mailbox) is stored with the line's other settings (one transaction), then set on the line;
    // false with the database's text in *error, and nothing changed.
    bool setSpeechMode(int line, int mode, QString* error = nullptr);
    bool voiceServicesAvailable() const;
    // Shows a logged call in the window of a free line: the line's record takes the call's
    // number and type until the next call comes in, and the window opens on its first page,
    // captioned "<lineNo>号线路最近一次通话记录", without the buttons that act on a live call.
    void showLoggedCall(int line, const QString& phoneNumber, int callType, int lineNo);

    // Texts and icons of the line states; the line-button text gets the mode suffix.
    static QString stateText(int state);
    static int stateIcon(int state);
    static QString modeSuffix(int speechMode);
    // Trimmed, and empty when it is not a 64-bit integer.
    static QString cleanNumber(const QString& number);
    // A caller number as the line announces it: the switchboard prefix removed, then cleaned.
    static QString callerNumber(const QString& number, const QString& prefix);

    // The line button's text (the mode suffix is added) and icon.
    void setLineButton(int line, const QString& text, int iconIndex);
    // The status bar; while rows wait to be stored it says so as well.
    void setStatus(const QString& text);
    // A fault of a line outside any call (a line that cannot register): the status bar and
    // debug.log, whatever the debug setting.
    void reportLineProblem(const QString& text);

private:
    // What the engine keeps per line besides the record: events taken from the box that belong to
    // the next call, and a caller number that came before the first ring.
    struct LineQueue
    {
        std::deque<VoiceBoxEvent> held;
        QString earlyNumber;
        std::optional<qint64> earlyNumberAt;
        QString lookupError; // stays in the status bar while the call lasts
    };

    // The next event of the line: what was held back first, then the box's queue.
    bool nextEvent(int line, VoiceBoxEvent& event);
    // Clears what showing a logged call left on an idle line before a new call rings in.
    void forgetShownCall(int line);
    // Takes what the box still has queued for a line whose call just ended. Everything up to the
    // first ring or caller number belonged to that call and is dropped; from there on it is the
    // next call's and waits for the following polls.
    void dropEndedCallEvents(int line);
    // The caller number that came shortly before this ring, if any; forgotten either way.
    QString takeEarlyNumber(int line);
    // The incoming-call part of announcing: the record takes the call, the window is prepared.
    void announceIncoming(int line, const QString& caller);
    // Brings the call to the operator: the window in front, a notice, or only the lookup.
    void presentCall(int line, const QString& caller);
    // A caller number that comes when the call is already being talked on.
    void showCallerDuringTalk(int line, const QString& caller);
    // False when the rest of the poll pass is to be skipped.
    bool handleEvent(int line, const VoiceBoxEvent& event);
    void refreshDisplay(int line);
    void afterEvent(int line);
    bool micIn(int line) const;
    // An outgoing call (states 14 to 19) on a box without handset: when the other side ends it,
    // nobody is left to put a handset down, so the call ends with it.
    bool endsWithoutHandset(int state) const;
    bool isSpecialNumber(const QString& number, int type);
    int takeCallId();
    QString recordingPath(int callId) const;
    bool recordingExists(int callId) const;
    // Writes the cause to debug.log and, the first time for this cause, raises a lasting notice.
    void recordingFailed(int line, const QString& cause);
    void stopPlaying(int line);
    void stopRecording(int line);
    CallRecord recordOf(int line, const QString& location) const;
    // Stores the waiting rows in order; a row refused for good is set aside and the rest go on.
    // False when a passing failure stopped it. The recovery file follows the result.
    bool storeUnsaved();
    void saveRecoveryFile();
    void appendDebugLine(const QString& text);

    VoiceBox* m_box;
    Clock& m_clock;
    QSqlDatabase m_db;
    CallLogRepository& m_callLog;
    VoiceServices& m_voice;
    EngineDisplay& m_display;
    EngineSettings m_settings;
    std::vector<LineRecord> m_lines;
    std::vector<LineView*> m_views;
    std::vector<LineQueue> m_queues;
    // Set while a ring ends the call before it: every event after that ring is the new call's.
    bool m_ringStartsNextCall = false;
    QSet<QString> m_noticedRecordingFaults;
    CallRecoveryFile::Contents m_recovery;
    bool m_recoveryFileHoldsRows = false;
    bool m_shutDown = false;
    bool m_deviceOpen = false;
    int m_nextCallId = 1;
    std::optional<Clock::TimerId> m_timer;
};
