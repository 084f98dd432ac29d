// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DialNumber.h"

#include "telephony/LineEngine.h"

namespace {

bool isIdle(const LineEngine& engine, int line)
{
    // An index outside the engine's lines, such as -1, counts as busy, so lineToDialOn falls
    // through to its scan.
    if (line < 0 || line >= engine.LineCount())
        return false;
    const LineStateCode state = engine.line(line).LineState;
    return state == LineStateCode::Idle || state == LineStateCode::OffHook;
}

} // namespace

int lineToDialOn(const LineEngine& engine, int currentLine)
{
    if (isIdle(engine, currentLine))
        return currentLine;
    for (int i = 0; i < engine.LineCount(); ++i)
        if (isIdle(engine, i))
            return i;
    return -1;
}

QString DialNumber(LineEngine* engine, int currentLine, const QString& number)
{
    if (!engine || engine->LineCount() <= 0)
        return QStringLiteral("没有空闲的线路, 无法外拨");
    // Only the trimmed length is checked: " 12 " has length 2 and is refused, while "123" passes.
    // AutoCall still receives the untrimmed number.
    if (number.trimmed().size() <= 2)
        return QStringLiteral("无效号码");
    const int line = lineToDialOn(*engine, currentLine);
    if (line < 0)
        return QStringLiteral("没有空闲线路");
    // AutoCall's own text is passed on unchanged, and empty means dialling started.
    return engine->AutoCall(line, number);
}
