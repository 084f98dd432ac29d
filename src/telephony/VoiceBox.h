// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

// The telephone voice box as the line engine sees it: one method per driver function. Channels
// are numbered from 0. The engine polls; a box that learns of events by itself may also wake it
// (setEventNotifier), and never calls back otherwise. Real hardware backends and the
// simulator implement this; nothing here may depend on either.
namespace VoiceEvent {
enum Code : int
{
    LocalOffHook = 0,
    Ring = 3,
    DialFinished = 4,
    PlayFinished = 5,
    Dtmf = 10,
    RemoteAnswered = 11,
    RemoteHangUp = 12,
    NoAnswer = 13,
    Busy = 14,
    LocalOnHook = 19,
    HandsetDigits = 29,
    CallerNumber = 30,
    CallerNumberAlt = 32,
    CallerStopped = 31,
    RingBack = 33,
    BoxRemoved = 36,
    BoxInserted = 37,
};
}

struct VoiceBoxEvent
{
    static constexpr int MaxTextLength = 46;

    int code = -1;
    QString text; // trimmed, at most MaxTextLength characters

    // Builds an event the way the driver record is read: the text is cut to 46 characters, then
    // trimmed.
    static VoiceBoxEvent make(int code, const QString& text = {})
    {
        return VoiceBoxEvent{code, text.left(MaxTextLength).trimmed()};
    }
};

class VoiceBox
{
public:
    virtual ~VoiceBox() = default;

    // > 0: the box is open.
    virtual int initialize() = 0;
    // > 0: the box with this serial number is open.
    virtual int initializeOfSerial(int serial) = 0;
    virtual int channelCount() = 0;
    virtual int serialOf(int channel) = 0;
    virtual void setOffHookType(int channel, int type) = 0;
    // Detection sensitivity of the local handset; offHook 1 = off-hook detection, 0 = hang-up.
    virtual void setLocalTelSpeed(int channel, int value, int offHook) = 0;
    // > 0 when one event was taken from the channel's queue into `event`.
    virtual int getEvent(int channel, VoiceBoxEvent& event) = 0;
    // A box that learns of events by itself (a control socket, a SIP stack) calls `notify` each
    // time it has queued events, from whatever thread it runs on, so that the engine takes them at
    // once instead of at its next poll; an empty function ends it. A box that must be polled keeps
    // this default and never calls anything: the engine's regular poll finds its events.
    virtual void setEventNotifier(std::function<void()> notify) { (void)notify; }
    virtual void clearEvents(int channel) = 0;
    virtual void offHook(int channel) = 0;
    virtual void hangUp(int channel) = 0;
    // Completion is reported as event DialFinished.
    virtual void startDial(int channel, const QString& digits, int mode) = 0;
    virtual void startFlash(int channel, int durationMs, int mode) = 0;
    // Returns a play handle, -1 on failure. End of play is reported as event PlayFinished.
    virtual int startPlayFile(int channel, const QString& file, int flag) = 0;
    virtual void stopPlayFile(int channel, int handle) = 0;
    virtual void closeDoPlay(int channel) = 0;
    // Returns a record handle, -1 on failure.
    virtual int startRecordFile(int channel, const QString& file) = 0;
    virtual void stopRecordFile(int channel, int handle) = 0;
    // Why the channel's last recording could not start or lost sound on the way (a folder that
    // cannot be written, a full disk), as the system words it; empty when it went well. A box that
    // cannot tell always answers empty.
    virtual QString recordError(int /*channel*/) { return {}; }
    // False for a box whose lines have no local handset (SIP lines): nobody puts a handset down
    // after an outgoing call, so the call ends when the other side ends it.
    virtual bool hasHandset() const { return true; }
    // True for a box that refuses a ringing call by hangUp alone, without answering it (SIP lines
    // decline it: a call answered first costs the caller a connected call). An analog box rejects
    // by seizing the line and releasing it after a pause.
    virtual bool declinesRingingCalls() const { return false; }
    // 1 when a headset is plugged into the box for this channel.
    virtual int isMicIn(int channel) = 0;
    virtual void enableMic(int channel, int on) = 0;
    virtual void enableMicSpk(int channel, int on) = 0;
    // Closes the box.
    virtual void disable() = 0;
};
