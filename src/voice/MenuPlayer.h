// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class LineEngine;

// What the voice services do with the menu of a line: load a level into MenuNodes and PlayList
// and play its prompts through the engine.
class MenuPlayer
{
public:
    // The level below `parent` (or, with `siblingsOfParent`, the level `parent` belongs to). A
    // level that cannot be read is empty; the line says why in the status bar and debug.log.
    void load(LineEngine& engine, int line, int parent, bool siblingsOfParent) const;
    // PlayIndex 0 and the first prompt of PlayList, when there is one.
    void playFirst(LineEngine& engine, int line) const;
    // Tells the operator (status bar, debug.log) that the voice services of the line met an error.
    static void report(LineEngine& engine, int line, const QString& what, const QString& error);
};
