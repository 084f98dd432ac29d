// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/ProcessRunner.h"

#include <QHash>
#include <QVector>

// Records every RunAndWait call and answers with preset exit codes, so tests can check which
// programs a feature would start, with which arguments, without starting anything.
class FakeProcessRunner : public ProcessRunner
{
public:
    struct Call
    {
        QString program;
        QStringList arguments;
        bool wait = false;
        QString workingFolder;
    };

    int RunAndWait(const QString& program, const QStringList& arguments, bool wait,
                   const QString& workingFolder = QString()) override;

    // The code returned for `program` (matched exactly) from now on; other programs get the
    // default code (0 unless set). Calls without the wait flag return 0 whenever the start
    // "succeeds", like the real runner, and -1 when the preset code is -1 (a failed start).
    void setExitCode(const QString& program, int code) { m_codes.insert(program, code); }
    void setDefaultExitCode(int code) { m_defaultCode = code; }

    const QVector<Call>& calls() const { return m_calls; }
    void clear() { m_calls.clear(); }

private:
    QVector<Call> m_calls;
    QHash<QString, int> m_codes;
    int m_defaultCode = 0;
};
