// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "telephony/VoiceBox.h"

// A voice box that passes every driver call on to another box; tests and benchmarks derive from
// it to watch or change a few calls.
class ForwardingVoiceBox : public VoiceBox
{
public:
    // Only a reference is kept, so the wrapped box must outlive this one; the reference member
    // also makes the class non-assignable.
    explicit ForwardingVoiceBox(VoiceBox& box) : m_box(box) {}

    int initialize() override { return m_box.initialize(); }
    int initializeOfSerial(int serial) override { return m_box.initializeOfSerial(serial); }
    int channelCount() override { return m_box.channelCount(); }
    int serialOf(int channel) override { return m_box.serialOf(channel); }
    void setOffHookType(int channel, int type) override { m_box.setOffHookType(channel, type); }
    void setLocalTelSpeed(int channel, int value, int offHook) override
    {
        m_box.setLocalTelSpeed(channel, value, offHook);
    }
    // The wrapped box fills the caller's event directly, and its return value is passed back
    // unchanged.
    int getEvent(int channel, VoiceBoxEvent& event) override { return m_box.getEvent(channel, event); }
    // The notifier is moved on to the wrapped box, which is then the one that calls it.
    void setEventNotifier(std::function<void()> notify) override
    {
        m_box.setEventNotifier(std::move(notify));
    }
    void clearEvents(int channel) override { m_box.clearEvents(channel); }
    void offHook(int channel) override { m_box.offHook(channel); }
    void hangUp(int channel) override { m_box.hangUp(channel); }
    void startDial(int channel, const QString& digits, int mode) override
    {
        m_box.startDial(channel, digits, mode);
    }
    void startFlash(int channel, int durationMs, int mode) override
    {
        m_box.startFlash(channel, durationMs, mode);
    }
    // Play and record handles come from the wrapped box, and the stop calls pass them back to it
    // unchanged, so an override that alters a handle in one call must alter its counterpart the
    // same way.
    int startPlayFile(int channel, const QString& file, int flag) override
    {
        return m_box.startPlayFile(channel, file, flag);
    }
    void stopPlayFile(int channel, int handle) override { m_box.stopPlayFile(channel, handle); }
    void closeDoPlay(int channel) override { m_box.closeDoPlay(channel); }
    int startRecordFile(int channel, const QString& file) override
    {
        return m_box.startRecordFile(channel, file);
    }
    void stopRecordFile(int channel, int handle) override { m_box.stopRecordFile(channel, handle); }
    QString recordError(int channel) override { return m_box.recordError(channel); }
    // The only const call here; it reaches the wrapped box's const method through the reference.
    bool hasHandset() const override { return m_box.hasHandset(); }
    int isMicIn(int channel) override { return m_box.isMicIn(channel); }
    void enableMic(int channel, int on) override { m_box.enableMic(channel, on); }
    void enableMicSpk(int channel, int on) override { m_box.enableMicSpk(channel, on); }
    // A derived class that overrides only some calls leaves all the others, like this one, going
    // straight to the wrapped box.
    void disable() override { m_box.disable(); }

private:
    // Not owned; it is set once in the constructor and never changes.
    VoiceBox& m_box;
};
