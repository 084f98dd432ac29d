// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "telephony/LineStates.h"

#include <QString>

class LineEngine;

// What the shop's own side of a line does to it: the handset lifted or put down, digits keyed on
// it, the box's dialling finished, and the call window's answer and hang-up buttons. Each takes the line's
// state before the event and moves the line on through the engine, which owns the call it belongs to.
class LocalSideTransitions
{
public:
    explicit LocalSideTransitions(LineEngine& engine) : m_engine(engine) {}

    void lifted(int line, LineStateCode state);
    void putDown(int line, LineStateCode state);
    void digitsKeyed(int line, const QString& digits);
    void dialFinished(int line, LineStateCode state);
    // What the call window's buttons asked for since the last look (answer, reject, hang up).
    void windowRequests(int line);

private:
    LineEngine& m_engine;
};
