// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/WaveFile.h"
#include "telephony/VoiceBox.h"

#include <QStringList>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

class Clock;
class SimControlServer;

// A voice box that exists only in memory, for tests, demonstrations and development without
// hardware. The engine drives it through VoiceBox; the "network side" methods below play the
// telephone network and the local handset (used by tests directly and by SimControlServer).
//
// Everything that happens later (the end of a prompt, the end of dialling, the repeated rings of
// a call, the growth of a recording) is derived from the Clock each time the box is asked
// something, so a VirtualClock replays it exactly and the events of a channel come out in the
// order of their times.
class SimVoiceBox : public VoiceBox
{
public:
    // Serials are fixed so that a channel keeps its line number across program starts. The box's
    // own serial is that of its first channel.
    static constexpr int SerialBase = 710000;
    static constexpr int DefaultLines = 2;
    static constexpr int MaxLines = 64;
    static constexpr int RingIntervalMs = 4000;
    static constexpr int DialMsPerDigit = 200;
    // With the caller's number sent first, the first ring follows it after this long.
    static constexpr int NumberLeadMs = 500;
    // The per-channel driver call log keeps this many most recent entries.
    static constexpr int MaxLogEntries = 5000;

    // `lines` is kept within 1..MaxLines. The clock must outlive the box.
    explicit SimVoiceBox(Clock& clock, int lines = DefaultLines);
    ~SimVoiceBox() override;

    // VoiceBox. Driver calls on a closed box or an unknown channel do nothing and fail where
    // they can report it (-1 handles, no events).
    int initialize() override;
    int initializeOfSerial(int serial) override;
    int channelCount() override;
    int serialOf(int channel) override;
    void setOffHookType(int channel, int type) override;
    void setLocalTelSpeed(int channel, int value, int offHook) override;
    int getEvent(int channel, VoiceBoxEvent& event) override;
    // Only requests through the control server wake the engine (announceEvents): what the
    // network-side methods and the clock queue is found by the engine's poll, so scripted tests
    // replay exactly as polled.
    void setEventNotifier(std::function<void()> notify) override;
    void clearEvents(int channel) override;
    void offHook(int channel) override;
    void hangUp(int channel) override;
    void startDial(int channel, const QString& digits, int mode) override;
    void startFlash(int channel, int durationMs, int mode) override;
    // One file plays per channel: a new play replaces the one running, which then never
    // reports its end.
    int startPlayFile(int channel, const QString& file, int flag) override;
    // Stops what the channel is playing; the handle is only logged.
    void stopPlayFile(int channel, int handle) override;
    void closeDoPlay(int channel) override;
    // One recording per channel: a new one first finalises the one running.
    int startRecordFile(int channel, const QString& file) override;
    // Finalises the channel's recording at the current time; the handle is only logged.
    void stopRecordFile(int channel, int handle) override;
    QString recordError(int channel) override;
    int isMicIn(int channel) override;
    void enableMic(int channel, int on) override;
    void enableMicSpk(int channel, int on) override;
    void disable() override;

    // Listens for quorvel-phone in `dataFolder` until the box is destroyed.
    bool startControlServer(const QString& dataFolder, QString* error = nullptr);
    SimControlServer* controlServer() const { return m_server.get(); }

    int lineCount() const { return int(m_channels.size()); }
    bool isOpen() const { return m_open; }
    static int boxSerial() { return SerialBase; }

    // Network side. Each returns false (and does nothing) for an unknown line or a closed box.
    bool ring(int line);
    bool callerNumber(int line, const QString& number);
    // Ring and caller number now, then a ring every RingIntervalMs until the line goes off-hook
    // (box or handset), the caller stops or hangs up. With `numberFirst` the number comes now and
    // the first ring NumberLeadMs later, as many exchanges send it.
    bool startCall(int line, const QString& number, bool numberFirst = false);
    // The caller gives up: ends the rings of startCall and reports it.
    bool stopCall(int line);
    bool handsetOffHook(int line);
    bool handsetOnHook(int line);
    bool handsetDigits(int line, const QString& digits);
    bool ringBack(int line, const QString& number);
    bool remoteAnswer(int line);
    // Also ends the rings of startCall: the caller is gone.
    bool remoteHangUp(int line);
    bool busy(int line);
    bool noAnswer(int line);
    // One DTMF event per key, as a caller presses them.
    bool dtmf(int line, const QString& digits);
    bool setHeadset(int line, bool plugged);
    bool unplug(int line);
    bool plug(int line);
    // Tells the engine (setEventNotifier) when any line has events queued.
    void announceEvents();
    // Plays a nearly full disk: every recording started from now on finds only this many bytes
    // free and loses the rest of its sound. Negative: room enough again.
    void setRecordingSpace(qint64 bytes);

    // Inspection, for tests and the control server's status.
    QStringList callLog(int line) const;
    bool isBoxOffHook(int line) const;
    bool isHandsetOffHook(int line) const;
    QString lastDialled(int line) const;
    QString playingFile(int line);
    QString recordingFile(int line);
    bool isCalling(int line);
    int pendingEvents(int line);
    // One line: serial, hooks, headset, what plays, what records, last digits dialled.
    QString status(int line);

private:
    struct Play
    {
        int handle = -1;
        QString file;
        qint64 endsAt = 0;
    };
    struct Recording
    {
        int handle = -1;
        qint64 startedAt = 0;
        std::unique_ptr<WaveWriter> writer;
    };
    struct Channel
    {
        int serial = 0;
        bool boxOffHook = false;
        bool handsetOffHook = false;
        bool headset = false;
        bool plugged = true;
        std::deque<VoiceBoxEvent> events;
        std::optional<Play> play;
        std::optional<Recording> recording;
        std::optional<qint64> dialDoneAt;
        QString lastDialled;
        QString lastKeys;
        std::optional<qint64> nextRingAt;
        QString callingNumber;
        QStringList log;
        QString recordError;
    };

    bool valid(int channel) const { return channel >= 0 && channel < int(m_channels.size()); }
    Channel* openChannel(int channel);
    void log(int channel, const QString& entry);
    // Moves everything due by now into the channel's queue, in time order, and grows its
    // recording to the current time.
    void catchUp(Channel& ch);
    void queue(Channel& ch, int code, const QString& text = {});
    void finishRecording(Channel& ch);
    void endRings(Channel& ch);
    void resetRuntime(Channel& ch);

    Clock& m_clock;
    bool m_open = false;
    int m_nextPlayHandle = 1;
    int m_nextRecordHandle = 1;
    std::optional<qint64> m_recordingSpace;
    std::vector<Channel> m_channels;
    std::unique_ptr<SimControlServer> m_server;
    std::function<void()> m_notify;
};
