// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class LineEngine;

// The one dialling operation behind the dial pad and every screen's dial button: dials `number`
// on the line `currentLine` when any line is free. Returns what the user must be told; empty
// when dialling started. `engine` may be null before the lines exist.
QString DialNumber(LineEngine* engine, int currentLine, const QString& number);
