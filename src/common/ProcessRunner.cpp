// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ProcessRunner.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProcess>

int QProcessRunner::RunAndWait(const QString& program, const QStringList& arguments, bool wait,
                               const QString& workingFolder)
{
    // A detached program's exit code is never known, so 0 only means it started.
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
    // -1 waits with no time limit for the start; a program that cannot start ends the wait with
    // false.
    if (!process.waitForStarted(-1))
        return -1;
    while (process.state() != QProcess::NotRunning) {
        // Each wait blocks for at most 50 ms; after that, pending events are handled. Slots and
        // timers can therefore run inside this call.
        if (!process.waitForFinished(50))
            QCoreApplication::processEvents();
    }
    // After CrashExit the exit code means nothing, so -1 is reported instead.
    if (process.exitStatus() == QProcess::CrashExit)
        return -1;
    return process.exitCode();
}

void ProcessRunner::start(QObject*, const QString& program, const QStringList& arguments,
                          const QString& workingFolder, std::function<void(int exitCode)> finished)
{
    // The owner is not used here. The program runs to its end, and `finished` is called before
    // start() returns.
    const int code = RunAndWait(program, arguments, true, workingFolder);
    if (finished)
        finished(code);
}

void QProcessRunner::start(QObject* owner, const QString& program, const QStringList& arguments,
                           const QString& workingFolder, std::function<void(int exitCode)> finished)
{
    // As a child of `owner`, the QProcess is destroyed with it, which stops the running program.
    auto* process = new QProcess(owner);
    process->setProgram(program);
    process->setArguments(arguments);
    if (!workingFolder.isEmpty())
        process->setWorkingDirectory(workingFolder);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    // Exactly one report: a program that cannot start gives errorOccurred without finished. A
    // process killed because its owner goes reports nothing: the owner is half destroyed then.
    const QPointer<QObject> guard(owner);
    // disconnect() comes first so that whichever of finished and errorOccurred fires second cannot
    // report again. `owned` tells a null owner, which must still report, from an owner that has
    // gone. In the latter case the owner deletes the process, so there is no deleteLater.
    auto report = [process, guard, owned = owner != nullptr, finished](int code) {
        process->disconnect();
        if (owned && !guard)
            return;
        // deleteLater rather than delete, because this runs inside one of the process's own
        // signals.
        process->deleteLater();
        if (finished)
            finished(code);
    };
    QObject::connect(process, &QProcess::finished, process, [report](int code, QProcess::ExitStatus status) {
        report(status == QProcess::CrashExit ? -1 : code);
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [report](QProcess::ProcessError error) {
        // Only FailedToStart ends a run without a finished signal. Every other error is left for
        // the finished handler, or is not an end at all.
        if (error == QProcess::FailedToStart)
            report(-1);
    });
    process->start();
}
