// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>
#include <vector>

class DebugLog;
class EngineDisplay;
struct LineRecord;

// What the lines show outside their call windows: each line's button on the phone toolbar (with
// the suffix of the line's voice mode) and the status bar. The status bar also tells how many
// call rows wait to be stored, and keeps a fault of a line's call (a failed customer lookup, a
// special list that could not be read) in view while that call lasts; such faults also go to
// debug.log, whatever the debug setting.
class LineDisplay
{
public:
    enum class Problem
    {
        Lookup,
        SpecialList,
    };

    // `waitingRows` counts the rows not yet stored. The references must outlive the display.
    LineDisplay(EngineDisplay& display, const DebugLog& log, std::function<int()> waitingRows);

    // "\n启动导航" for a voice-menu line, "\n启动信箱" for a mailbox line.
    static QString modeSuffix(int speechMode);

    void addLine();
    void setLineButton(int line, int speechMode, const QString& text, int iconIndex);
    void setStatus(const QString& text);
    // The line's button and the status bar for the line's state.
    void showLine(int line, const LineRecord& record);
    // A fault of the line's call; an empty text clears it.
    void setProblem(int line, Problem kind, const QString& text);
    void clearProblems(int line);
    // A fault outside any call (a line that cannot register).
    void report(const QString& text);

private:
    struct Problems
    {
        QString lookup;
        QString specialList;
    };

    EngineDisplay& m_display;
    const DebugLog& m_log;
    std::function<int()> m_waitingRows;
    std::vector<Problems> m_problems;
};
