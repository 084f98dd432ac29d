// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "telephony/ModemSettings.h"
#include "telephony/VoiceBox.h"

#include <QString>
#include <memory>
#include <vector>

class Clock;

// Ordinary analog lines through USB modems with caller ID, as a voice box: one channel per
// configured serial port. The ports are read through the event loop of the thread that made the
// box (never waited on), and every time-out goes through the Clock, so the box is used from that
// thread only, like every other voice box.
//
// How a modem maps onto the driver's events:
// - "RING" (or a voice modem's DLE R) gives Ring; the caller ID the modem prints between the rings
//   (CallerIdParser) gives CallerNumber at once, before or after the first ring; no ring for
//   RingGapMs ends the call with CallerStopped: the caller gave up, or somebody took the call on
//   a telephone of the same line, which a modem cannot see.
// - A modem that takes AT+FCLASS=8 has voice: offHook answers the line (AT+VLS=1), hangUp puts it
//   down (AT+VLS=0), a recording receives the line's sound (AT+VRX) in the best coding the modem
//   offers (AT+VSM=?) and writes it as an 8 kHz mono 16-bit wave file, complete when
//   stopRecordFile returns; isMicIn answers 1, so the call window offers to answer. A busy or dial
//   tone while off-hook gives RemoteHangUp, a key the caller presses Dtmf.
// - A modem without voice answers nothing and records nothing: isMicIn answers 0 and recordings
//   fail with the reason; offHook only seizes the line (ATH1), so that a rejected caller hears the
//   call end.
// - A port that cannot be opened, fails or whose modem stops answering (a command without answer
//   for CommandTimeoutMs, also the keep-alive "AT" of an idle line) closes: the line is not
//   connected (isConnected), a call under way ends (CallerStopped or RemoteHangUp), and the port
//   is tried again every RetryIntervalMs.
// Prompts are not played into the line (startPlayFile fails). Serials are fixed per configured
// port, so that each port keeps its line number.
class ModemVoiceBox : public VoiceBox
{
public:
    static constexpr int SerialBase = 730000;
    static constexpr int TickMs = 100;
    static constexpr int CommandTimeoutMs = 3000;
    // A number is dialled before the modem answers.
    static constexpr int DialTimeoutMs = 60000;
    static constexpr int RetryIntervalMs = 5000;
    static constexpr int KeepAliveMs = 15000;
    // Longer than the pause between two rings of every cadence in use (4 s in China, 4-5 s
    // elsewhere), with room for a late report.
    static constexpr int RingGapMs = 8000;
    static constexpr int BaudRate = 115200;

    // What the settings screen shows of a line.
    struct LineStatus
    {
        QString port;
        QString voice;    // "支持语音", "不支持语音" or "未知" before the modem answered
        QString state;    // "已连接", "设备未连接：...", "振铃", "摘机", "录音中" ...
        QString awaiting; // the command the modem has not answered yet
    };

    // `clock` must outlive the box.
    ModemVoiceBox(ModemSettings settings, Clock& clock);
    ~ModemVoiceBox() override;

    const ModemSettings& settings() const;
    std::vector<LineStatus> lineStatus() const;

    // VoiceBox
    // Opens every port it can; a missing modem does not keep the box closed: its line shows that
    // it is not connected until the modem comes.
    int initialize() override;
    int initializeOfSerial(int serial) override;
    int channelCount() override;
    int serialOf(int channel) override;
    void setOffHookType(int channel, int type) override;
    void setLocalTelSpeed(int channel, int value, int offHook) override;
    int getEvent(int channel, VoiceBoxEvent& event) override;
    void setEventNotifier(std::function<void()> notify) override;
    void clearEvents(int channel) override;
    void offHook(int channel) override;
    void hangUp(int channel) override;
    void startDial(int channel, const QString& digits, int mode) override;
    void startFlash(int channel, int durationMs, int mode) override;
    int startPlayFile(int channel, const QString& file, int flag) override;
    void stopPlayFile(int channel, int handle) override;
    void closeDoPlay(int channel) override;
    int startRecordFile(int channel, const QString& file) override;
    void stopRecordFile(int channel, int handle) override;
    QString recordError(int channel) override;
    bool isConnected(int channel) override;
    int isMicIn(int channel) override;
    void enableMic(int channel, int on) override;
    void enableMicSpk(int channel, int on) override;
    void disable() override;

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};
