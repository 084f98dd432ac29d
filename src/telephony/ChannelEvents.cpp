// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/ChannelEvents.h"

// Queues before notifying, so the engine can take this event as soon as it wakes.
void ChannelEvents::push(int code, const QString& text, const std::function<void()>& notify)
{
    m_events.push_back(VoiceBoxEvent::make(code, text));
    if (notify)
        notify();
}

// Hands events out in arrival order, one per call; on an empty queue `event` is left untouched.
int ChannelEvents::take(VoiceBoxEvent& event)
{
    if (m_events.empty())
        return 0;
    event = m_events.front();
    m_events.pop_front();
    return 1;
}
