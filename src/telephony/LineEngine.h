// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/Clock.h"
#include "telephony/CallLogRepository.h"
#include "telephony/CallRecorder.h"
#include "telephony/CallRowStore.h"
#include "telephony/CallWindowPresenter.h"
#include "telephony/DebugLog.h"
#include "telephony/EngineSettings.h"
#include "telephony/LineDisplay.h"
#include "telephony/LineEvents.h"
#include "telephony/LineRecord.h"
#include "telephony/LocalSideTransitions.h"
#include "telephony/RemoteSideTransitions.h"
#include "telephony/VoiceBox.h"

#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QObject;

class EngineDisplay;
class LineView;
class VoiceServices;

// The per-line state machine behind every telephone line. It polls the voice box every 200 ms,
// takes every event each line has queued, in order, and hands each to the transitions of its
// side (RemoteSideTransitions for the far side, LocalSideTransitions for the shop's own), which
// move the line through its states with the engine's call operations: announcing, talking,
// finishing and logging a call. The engine drives the line's call window and the main window's
// line buttons and status bar, and records talk phases.
// A box that can tell when it has events wakes it between polls. The rows of the calls go to the
// CallRowStore (which also journals the calls under way), the event log to the DebugLog, the
// recordings into the RecordingFolder. Everything runs on the thread that owns the database
// connection; the blocking pauses go through the Clock, so a VirtualClock replays whole calls
// without waiting.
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
    // Events one line may give in one pass; the rest wait for the next, so that a box that never
    // runs dry cannot hold the other lines up.
    static constexpr int MaxEventsPerPass = 64;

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
    const DebugLog& debugLog() const { return m_debugLog; }
    // Rows of finished calls that could not be stored yet. They wait in the recovery file of the
    // data folder (CallRecoveryFile) and are stored, oldest first, with the next call that ends.
    int unsavedRowCount() const { return m_rows.waitingCount(); }
    // Rows the database refused for good, set aside in the recovery file with their error.
    int setAsideRowCount() const { return m_rows.setAsideCount(); }
    // At start-up, before any call: stores the rows a previous run left in the recovery file, the
    // calls it left under way among them, and says so in the status bar and debug.log; recordings
    // that belong to no call are shown to the operator once. Call ids go on after the ids of those
    // rows. Returns how many rows were stored.
    int storeRecoveredCalls();
    // Free space of the recording folder in MB (-1: unknown), asked before each recording starts.
    // Default: the volume's.
    void setFreeSpaceProbe(std::function<qint64(const QString& folder)> probe);
    // Closing the program: every line with a call finishes it (its recording and its row), the
    // waiting rows get one more try, and the poll stops. Runs once.
    void shutdown();

    // The line machine. PollLines is the 200 ms tick: every line's queued events, then its
    // counters and time-outs. takeEvents is what a box's wake-up runs: the events only.
    void PollLines();
    void takeEvents();
    void OnIncomingCall(int line, const QString& number);
    void OnOutgoingCall(int line, const QString& number);
    void StartTalk(int line, bool forceRecord);
    void FinishCall(int line);
    // False when the row could not be stored now; it is kept and stored with a later call.
    bool LogCall(int line);
    void PlayPrompt(int line, const QString& file);
    // Stops the file playing on the line, if any.
    void stopPlaying(int line);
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

    // The line-button text gets the mode suffix.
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
    // The transitions are the engine's event handling, split by the side of the line an event
    // comes from; they use the call operations below.
    friend class RemoteSideTransitions;
    friend class LocalSideTransitions;

    // What a look-up in the special lists found.
    enum class ListCheck
    {
        Listed,
        NotListed,
        Failed,
    };

    // Clears what showing a logged call left on an idle line before a new call rings in.
    void forgetShownCall(int line);

    // The incoming-call part of announcing: the record takes the call, the window is prepared.
    void announceIncoming(int line, const QString& caller);
    // Brings the call to the operator: the window in front, a notice, or only the lookup.
    void presentCall(int line, const QString& caller);
    // A caller number that comes when the call is already being talked on.
    void showCallerDuringTalk(int line, const QString& caller);
    // One pass over the lines; `tick` for the 200 ms poll. False when a line ended the pass.
    void pass(bool tick);
    // Shows on the line's button and in the status bar when its device goes or comes back.
    void watchConnection(int line);
    // The line's queued events, each followed by the window's requests. False when the rest of
    // the pass is to be skipped.
    bool takeLineEvents(int line);
    // Logs the event and hands it to its side's transitions. False when the rest of the poll pass
    // is to be skipped.
    bool handleEvent(int line, const VoiceBoxEvent& event);
    void refreshDisplay(int line);
    // The voice menu's repetition and the voice services' time-outs: once per 200 ms tick.
    void countTick(int line);
    // The journal entry of the line's call as it stands now.
    void journal(int line);
    void wake();
    bool micIn(int line) const;
    // An outgoing call (states 14 to 19) on a box without handset: when the other side ends it,
    // nobody is left to put a handset down, so the call ends with it.
    bool endsWithoutHandset(LineStateCode state) const;
    // A database error is shown on the line (status bar) and written to debug.log, whatever the
    // debug setting.
    ListCheck checkSpecialList(int line, const QString& number, int type);

    int takeCallId();

    void stopRecording(int line);

    VoiceBox* m_box;
    Clock& m_clock;
    QSqlDatabase m_db;
    CallLogRepository& m_callLog;
    VoiceServices& m_voice;
    EngineDisplay& m_display;
    EngineSettings m_settings;
    std::vector<LineRecord> m_lines;
    std::vector<LineView*> m_views;
    DebugLog m_debugLog;
    CallRowStore m_rows;
    // Per line: events held back for the next call, a caller number that came before the ring.
    std::vector<LineEvents> m_events;
    // Set while a ring ends the call before it: every event after that ring is the new call's.
    bool m_ringStartsNextCall = false;
    LineDisplay m_lineDisplay;
    CallRecorder m_recorder;
    CallWindowPresenter m_presenter;
    RemoteSideTransitions m_remoteSide{*this};
    LocalSideTransitions m_localSide{*this};
    bool m_shutDown = false;
    bool m_deviceOpen = false;
    int m_nextCallId = 1;
    std::optional<Clock::TimerId> m_timer;
    // Wake-ups from the box arrive on any thread and run on the engine's, once per burst.
    std::unique_ptr<QObject> m_wakeTarget;
    std::atomic<bool> m_wakePending{false};
};
