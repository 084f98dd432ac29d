// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "telephony/VoiceBox.h"

#include <deque>
#include <functional>

// The events of one channel of a box that learns of them by itself (SIP lines, modems), waiting
// for the engine to take them, oldest first.
class ChannelEvents
{
public:
    // Queues the event and wakes the engine through `notify` when one is set.
    void push(int code, const QString& text, const std::function<void()>& notify);
    // What VoiceBox::getEvent answers: 1 when one event was taken into `event`, else 0.
    int take(VoiceBoxEvent& event);
    void clear() { m_events.clear(); }

private:
    std::deque<VoiceBoxEvent> m_events;
};
