// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "telephony/VoiceBox.h"

#include <QString>
#include <deque>
#include <optional>

// The events of one line in the order the engine must see them: first what was held back for
// the line's next call, then the box's own queue; and a caller number that came before the
// first ring, waiting for the ring that starts its call.
class LineEvents
{
public:
    // A driver keeps at most a few dozen events per line; the bound only guards against one that
    // never runs dry.
    static constexpr int MaxDrained = 1000;

    bool next(VoiceBox& box, int channel, VoiceBoxEvent& event);
    // Takes what the box still has queued for a line whose call just ended. Everything up to the
    // first ring or caller number belonged to that call and is dropped; from there on (from the
    // start, when `nextCallStarted`) it is the next call's and waits for the following passes.
    void holdNextCall(VoiceBox& box, int channel, bool nextCallStarted);

    void noteEarlyNumber(const QString& number, qint64 atMs);
    // What debug.log says about an event; the end of a prompt names the voice step it ended.
    static QString logText(const VoiceBoxEvent& event, int voiceStep);
    // The caller number that came at most `limitMs` before `nowMs`, if any; forgotten either way.
    QString takeEarlyNumber(qint64 nowMs, int limitMs);

private:
    std::deque<VoiceBoxEvent> m_held;
    QString m_earlyNumber;
    std::optional<qint64> m_earlyNumberAt;
};
