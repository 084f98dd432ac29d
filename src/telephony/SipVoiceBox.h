// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "telephony/SipSettings.h"
#include "telephony/VoiceBox.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

// The telephone lines of a shop brought in over SIP (an FXO gateway with one account per analog
// line or sending its calls straight to this PC, or a carrier's trunk), as a voice box: one
// channel per configured line. The SIP stack runs on the thread that made the box, woken by its
// SIP socket and by a timer of that thread's event loop, so the box needs a running Qt event loop
// and is used from that thread only, like every other voice box. Every wake-up handles all the
// messages waiting, so a burst of requests is answered at once. SIP and RTP listen on the
// configured address only, and every call names that address and its line's user.
// The stack keeps its files, and each call its temporary recording, in the box's private folder
// inside the data folder; nothing goes to the system's temporary folder.
//
// How SIP maps onto the driver's events:
// - an INVITE gives Ring and CallerNumber at once, then a Ring every RingIntervalMs until the call
//   is answered or ends; the number is taken from P-Asserted-Identity when present, else from the
//   From user, and given as a national number (see nationalNumber);
// - offHook answers a ringing call (nothing otherwise: the line is seized by dialling); hangUp
//   declines a ringing call (603 Decline, never answered first) or ends a call; a box that is not
//   open declines every call (480), so no line rings where nobody can see it;
// - startDial places a call when the line has none (DialFinished as soon as the INVITE is out,
//   then RemoteAnswered, or Busy, or NoAnswer followed by RemoteHangUp), or sends the digits as
//   DTMF into the call it has; a number is digits, '*', '#' and a leading '+' (spaces, dashes,
//   dots and brackets are dropped), anything else is refused as Busy and reported;
// - the caller hanging up gives CallerStopped while it rings and RemoteHangUp afterwards; DTMF
//   (RFC 4733 or SIP INFO) gives one Dtmf event per key;
// - a wave file plays into the call (PlayFinished at its end); a recording is written as an
//   8 kHz mono 16-bit wave file and is complete when stopRecordFile returns (or when the call
//   ends); when its sound cannot be delivered the file goes and recordError says why;
// - without sound card the lines still send sound (silence), as gateways end calls that carry
//   none.
// A SIP line has no local handset and no box serial: no handset events ever come, isMicIn always
// answers 1 (the PC's own headset, or no sound at all on a machine without sound card, carries
// every call), and the serials are fixed numbers per configured line so that each line keeps its
// line number. The ring sound (play flag 1) is a sound of the PC, not of the line: it is not
// played into the call but still reports its end after the file's length.
class SipVoiceBox : public VoiceBox
{
public:
    static constexpr int SerialBase = 720000;
    static constexpr int RingIntervalMs = 4000;
    // The stack's timers (retransmissions, call time-outs) and the sound threads' events; messages
    // wake the stack at once through its socket, so a slow pace keeps idle lines cheap.
    static constexpr int IterateIntervalMs = 30;
    // At most this long per wake-up on waiting messages, so that a flood cannot freeze the window.
    static constexpr int DrainBudgetMs = 50;

    // What the settings screen shows of a line: never its password.
    struct LineStatus
    {
        QString name;         // user@server
        QString kind;         // "注册" or "直连"
        QString registration; // "已注册", "注册中", "注册失败：..." ...
    };

    // `privateFolder`: the box's own folder inside the data folder (made 0700 when missing).
    SipVoiceBox(SipSettings settings, QString privateFolder);
    ~SipVoiceBox() override;

    // Starts the SIP stack: binds the local SIP port and registers the account lines. False with
    // the reason when the stack cannot start (the port is taken, the library cannot be loaded).
    bool start(QString* error = nullptr);
    bool isStarted() const;

    // Receives each line's registration failure (and its recovery), worded for the status bar
    // and the debug log.
    void setStatusReporter(std::function<void(const QString&)> reporter);
    std::vector<LineStatus> lineStatus() const;
    const SipSettings& settings() const;

    // A caller identity (a SIP or tel URI, a P-Asserted-Identity value, or a bare user part) as
    // the number the lines announce: the user part without visual separators; +86/0086 becomes a
    // national number (mobiles as they are, other numbers with the trunk prefix 0); other
    // countries get the international prefix 00. Anything that is not a number comes back as it
    // is (the engine treats it as withheld).
    static QString nationalNumber(const QString& identity);
    // The user part a number is dialled as: `digits` without spaces, dashes, dots and brackets;
    // empty when anything but digits, '*', '#' and one leading '+' remains.
    static QString dialledUser(const QString& digits);

    // VoiceBox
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
    int isMicIn(int channel) override;
    void enableMic(int channel, int on) override;
    void enableMicSpk(int channel, int on) override;
    bool hasHandset() const override { return false; }
    bool declinesRingingCalls() const override { return true; }
    void disable() override;

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};
