// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <csignal>

class QSocketNotifier;

// Turns SIGTERM and SIGINT (a session logging out, a service manager stopping the program, Ctrl+C
// in a terminal) into a Qt signal on the thread that created this object, so the program can
// close the same careful way as from its menu instead of dying with calls half logged. Only one
// may exist at a time; the earlier handlers come back when it is destroyed.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // True once a termination signal has come in.
    bool wasReceived() const { return m_received; }

signals:
    void received(int signalNumber);

private:
    void readSignal();

    QSocketNotifier* m_notifier = nullptr;
    struct sigaction m_oldTerm
    {
    };
    struct sigaction m_oldInt
    {
    };
    bool m_received = false;
};
