// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/LineEvents.h"

#include "telephony/LineRecord.h"

// Held events are handed out before any the box has queued, so what was held back for the next
// call keeps its place ahead of newer events; the result is false only when nothing is held and
// the box's getEvent gives 0 or less.
bool LineEvents::next(VoiceBox& box, int channel, VoiceBoxEvent& event)
{
    if (!m_held.empty()) {
        event = m_held.front();
        m_held.pop_front();
        return true;
    }
    return box.getEvent(channel, event) > 0;
}

void LineEvents::holdNextCall(VoiceBox& box, int channel, bool nextCallStarted)
{
    // When events are already held, everything drained now comes after them and so belongs to the
    // next call too; nothing is dropped in that case.
    bool nextCall = nextCallStarted || !m_held.empty();
    VoiceBoxEvent event;
    // The loop ends at the first empty read or after MaxDrained events; for a queue of Dtmf,
    // RemoteHangUp, Ring, CallerNumber with nothing held and nextCallStarted false, Dtmf and
    // RemoteHangUp are dropped, and Ring (it sets nextCall before the check) and CallerNumber are
    // held.
    for (int i = 0; i < MaxDrained && box.getEvent(channel, event) > 0; ++i) {
        if (event.code == VoiceEvent::Ring || event.code == VoiceEvent::CallerNumber ||
            event.code == VoiceEvent::CallerNumberAlt)
            nextCall = true;
        if (nextCall)
            m_held.push_back(event);
    }
}

void LineEvents::noteEarlyNumber(const QString& number, qint64 atMs)
{
    // Only the latest number is kept: a second one before the ring replaces the first and its
    // time.
    m_earlyNumber = number;
    m_earlyNumberAt = atMs;
}

QString LineEvents::takeEarlyNumber(qint64 nowMs, int limitMs)
{
    QString number;
    // Noted at 1000 ms with a 6000 ms limit, a ring at 7000 ms gets the number (the difference
    // 6000 is within), one at 7001 ms gets an empty string; the number is cleared in both cases.
    if (m_earlyNumberAt && nowMs - *m_earlyNumberAt <= limitMs)
        number = m_earlyNumber;
    m_earlyNumber.clear();
    m_earlyNumberAt.reset();
    return number;
}

QString LineEvents::logText(const VoiceBoxEvent& event, int voiceStep)
{
    switch (event.code) {
    case VoiceEvent::LocalOffHook:
        return QStringLiteral("本地话机摘机");
    case VoiceEvent::Ring:
        return QStringLiteral("来电响铃");
    case VoiceEvent::DialFinished:
        return QStringLiteral("拨号结束");
    case VoiceEvent::PlayFinished:
        return QStringLiteral("放音结束") + QString::number(voiceStep);
    case VoiceEvent::Dtmf:
        // The keys of a mailbox PIN are a secret: the log shows that a key came, not which.
        return QStringLiteral("收到DTMF") +
               (voiceStep == VoiceSteps::Pin ? QStringLiteral("(密码)") : event.text);
    case VoiceEvent::RemoteAnswered:
        return QStringLiteral("对方摘机");
    case VoiceEvent::RemoteHangUp:
        return QStringLiteral("对方挂机");
    case VoiceEvent::NoAnswer:
        return QStringLiteral("没人接听事件");
    case VoiceEvent::Busy:
        return QStringLiteral("忙音");
    case VoiceEvent::LocalOnHook:
        return QStringLiteral("本地话机挂机");
    case VoiceEvent::HandsetDigits:
        return QStringLiteral("话机拨号") + event.text;
    case VoiceEvent::CallerNumber:
    case VoiceEvent::CallerNumberAlt:
        return QStringLiteral("来电号码") + event.text;
    case VoiceEvent::CallerStopped:
        return QStringLiteral("对方停止呼叫");
    case VoiceEvent::RingBack:
        return QStringLiteral("收到回铃音");
    case VoiceEvent::BoxRemoved:
        return QStringLiteral("设备移除");
    case VoiceEvent::BoxInserted:
        return QStringLiteral("设备接入");
    // Events without a case of their own give an empty text.
    default:
        return QString();
    }
}
