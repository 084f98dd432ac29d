// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ProcessRunner.h"

#include <QCoreApplication>
#include <QProcess>

int QProcessRunner::RunAndWait(const QString& program, const QStringList& arguments, bool wait,
                               const QString& workingFolder)
{
    if (!wait)
        return QProcess::startDetached(program, arguments, workingFolder) ? 0 : -1;

    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    // The child's messages go where ours go; it gets no input, so it can never sit waiting for it.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(-1))
        return -1;
    while (process.state() != QProcess::NotRunning) {
        if (!process.waitForFinished(50))
            QCoreApplication::processEvents();
    }
    if (process.exitStatus() == QProcess::CrashExit)
        return -1;
    return process.exitCode();
}
