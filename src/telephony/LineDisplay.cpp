// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/LineDisplay.h"

#include "telephony/DebugLog.h"
#include "telephony/LineRecord.h"
#include "telephony/LineView.h"

LineDisplay::LineDisplay(EngineDisplay& display, const DebugLog& log, std::function<int()> waitingRows)
    : m_display(display), m_log(log), m_waitingRows(std::move(waitingRows))
{
}

// Any mode other than 1 or 2 gets an empty suffix, so the button shows only the state text.
QString LineDisplay::modeSuffix(int speechMode)
{
    // Qt labels break lines at '\n'.
    if (speechMode == 1)
        return QStringLiteral("\n启动导航");
    if (speechMode == 2)
        return QStringLiteral("\n启动信箱");
    return QString();
}

// Called once for each line as the engine adds it, so an index into m_problems equals the line
// number; showLine, setProblem and clearProblems index it without a range check.
void LineDisplay::addLine()
{
    m_problems.emplace_back();
}

void LineDisplay::setLineButton(int line, int speechMode, const QString& text, int iconIndex)
{
    m_display.setLineButton(line, text + modeSuffix(speechMode), iconIndex);
}

void LineDisplay::setStatus(const QString& text)
{
    // The count is read at every update. For example, 3 waiting rows append the unsaved-rows note
    // with 3, while 0 leaves the text as given.
    const int waiting = m_waitingRows();
    if (waiting == 0)
        m_display.setStatusText(text);
    else
        m_display.setStatusText(text + QStringLiteral("  （%1条通话记录未保存）").arg(waiting));
}

void LineDisplay::showLine(int line, const LineRecord& r)
{
    const QString text = LineStates::text(r.LineState);
    setLineButton(line, r.SpeechMode, text, LineStates::icon(r.LineState));
    QString status = QStringLiteral("线路") + QString::number(r.LineNo) + QStringLiteral("-") + text +
                     QStringLiteral(" ") + r.CurrentNodeName;
    // The lookup fault comes first, then the special-list fault, each after two spaces; empty
    // slots are skipped.
    const Problems& p = m_problems[size_t(line)];
    for (const QString& problem : {p.lookup, p.specialList})
        if (!problem.isEmpty())
            status += QStringLiteral("  ") + problem;
    setStatus(status);
}

void LineDisplay::setProblem(int line, Problem kind, const QString& text)
{
    Problems& p = m_problems[size_t(line)];
    (kind == Problem::Lookup ? p.lookup : p.specialList) = text;
    // Clearing a fault with an empty text is not reported, so the status bar and debug.log stay as
    // they are.
    if (!text.isEmpty())
        report(text);
}

void LineDisplay::clearProblems(int line)
{
    m_problems[size_t(line)] = {};
}

void LineDisplay::report(const QString& text)
{
    setStatus(text);
    m_log.always(text);
}
