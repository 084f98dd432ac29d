// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DialNumber.h"

#include "telephony/LineEngine.h"

QString DialNumber(LineEngine* engine, int currentLine, const QString& number)
{
    if (!engine || engine->LineCount() <= 0)
        return QStringLiteral("没有空闲的线路, 无法外拨");
    if (number.trimmed().size() <= 2)
        return QStringLiteral("无效号码");
    for (int i = 0; i < engine->LineCount(); ++i) {
        const int state = engine->line(i).LineState;
        if (state == 0 || state == 11)
            return engine->AutoCall(currentLine, number);
    }
    return QStringLiteral("没有空闲线路");
}
