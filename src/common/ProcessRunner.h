// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QObject;

// Starts other programs (the sound recorder, the audio converters). Callers hand the program
// and its arguments separately; nothing is ever passed through a shell, so file names with
// blanks or quotes need no escaping and cannot run anything else.
class ProcessRunner
{
public:
    virtual ~ProcessRunner() = default;

    // Starts `program` with `arguments` in `workingFolder` (the current folder when empty).
    // Returns -1 when it cannot be started. With `wait`, returns its exit code once it has
    // ended (-1 when it crashed); without, returns 0 at once and leaves it running on its own.
    virtual int RunAndWait(const QString& program, const QStringList& arguments, bool wait,
                           const QString& workingFolder = QString()) = 0;

    // Starts `program` and returns at once; `finished` runs later on the calling thread with the
    // exit code (-1 when it could not start or crashed). The program belongs to `owner`: it is
    // killed, and `finished` never runs, when `owner` goes first. This default waits through
    // RunAndWait and reports before returning, which is what recording fakes want.
    virtual void start(QObject* owner, const QString& program, const QStringList& arguments,
                       const QString& workingFolder, std::function<void(int exitCode)> finished);
};

// The real runner on QProcess. While waiting it keeps the Qt event loop turning in 50 ms slices,
// so the window keeps painting and timers keep firing; callers must expect that re-entrancy.
class QProcessRunner : public ProcessRunner
{
public:
    int RunAndWait(const QString& program, const QStringList& arguments, bool wait,
                   const QString& workingFolder = QString()) override;
    // On QProcess's signals: nothing waits, the event loop reports the end.
    void start(QObject* owner, const QString& program, const QStringList& arguments,
               const QString& workingFolder, std::function<void(int exitCode)> finished) override;
};
