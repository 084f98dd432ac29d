// SPDX-License-Identifier: GPL-3.0-or-later
#include "voice/MenuPlayer.h"

#include "telephony/LineEngine.h"
#include "voice/MenuLevelLoader.h"

// A failed read is reported and then treated as an empty level. MenuNodes and PlayList are rebuilt
// together, so PlayList[i] is always the prompt of MenuNodes[i].
void MenuPlayer::load(LineEngine& engine, int line, int parent, bool siblingsOfParent) const
{
    LineRecord& r = engine.line(line);
    QString error;
    const auto nodes = MenuLevelLoader(engine.database(), engine.settings().ProgramFolder)
                           .load(parent, siblingsOfParent, &error);
    if (!nodes)
        report(engine, line, QStringLiteral("读取语音导航"), error);
    r.MenuNodes = nodes.value_or(QList<TSpeechLead>{});
    r.PlayList.clear();
    for (const TSpeechLead& node : r.MenuNodes)
        r.PlayList.append(node.promptFile);
}

void MenuPlayer::playFirst(LineEngine& engine, int line) const
{
    LineRecord& r = engine.line(line);
    // PlayIndex is reset even when the list is empty.
    r.PlayIndex = 0;
    if (!r.PlayList.isEmpty())
        engine.PlayPrompt(line, r.PlayList.first());
}

void MenuPlayer::report(LineEngine& engine, int line, const QString& what, const QString& error)
{
    // The text joins the line's number, the action that failed and the database's error text.
    engine.reportLineProblem(QStringLiteral("线路%1%2失败：").arg(engine.line(line).LineNo).arg(what) +
                             error);
}
