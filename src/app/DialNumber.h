// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class LineEngine;

// The line a number is dialled on: `currentLine` when it is idle, otherwise the first idle line;
// -1 when every line is busy. A line waiting after a call (state 11) counts as idle.
int lineToDialOn(const LineEngine& engine, int currentLine);

// The one dialling operation behind the dial pad and every screen's dial button: dials `number`
// on lineToDialOn(). Returns what the user must be told; empty when dialling started. `engine`
// may be null before the lines exist.
QString DialNumber(LineEngine* engine, int currentLine, const QString& number);
