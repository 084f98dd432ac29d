// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FakeProcessRunner.h"

int FakeProcessRunner::RunAndWait(const QString& program, const QStringList& arguments, bool wait,
                                  const QString& workingFolder)
{
    // The call is recorded before its code is chosen, so failed starts appear in calls() too.
    m_calls.append(Call{program, arguments, wait, workingFolder});
    const int code = m_codes.value(program, m_defaultCode);
    if (!wait)
        return code == -1 ? -1 : 0;
    return code;
}
