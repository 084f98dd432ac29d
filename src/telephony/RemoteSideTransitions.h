// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "telephony/LineStates.h"

#include <QString>

class LineEngine;

// What the far side of a line does to it: rings and the caller's number, a caller who stops
// calling, the called party answering, hanging up or busy, and the ring-back of an outgoing
// call. Each takes the line's state before the event and moves the line on through the engine,
// which owns the call it belongs to.
class RemoteSideTransitions
{
public:
    explicit RemoteSideTransitions(LineEngine& engine) : m_engine(engine) {}

    void ring(int line, LineStateCode state);
    void callerNumber(int line, LineStateCode state, const QString& number);
    void callerStopped(int line, LineStateCode state);
    void answered(int line, LineStateCode state);
    // `busy`: the busy tone rather than a hang-up.
    void hungUp(int line, LineStateCode state, bool busy);
    void ringBack(int line, const QString& number);

private:
    LineEngine& m_engine;
};
