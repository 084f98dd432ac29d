// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/TerminationSignals.h"

#include <QSocketNotifier>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The handler may only do async-signal-safe work: it writes the signal number into a socket
// that the event loop watches.
int g_pipe[2] = {-1, -1};

// Runs inside the signal handler, so it does no more than write one byte, the signal number cast
// to char, into the first end of the pair. The return value is ignored because nothing
// async-signal-safe could be done with a failure.
void onSignal(int signalNumber)
{
    const char byte = char(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[0], &byte, 1);
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    // One global pair serves the handler, which is why only one instance may exist. If this fails,
    // no handler is installed and m_notifier stays null.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0) {
        qWarning("termination signals: no socket pair");
        return;
    }
    // The notifier watches the second end, so the byte is read on this object's thread.
    m_notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readSignal);

    struct sigaction action
    {
    };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls that the signal interrupts resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    // The previous actions are kept so that the destructor can put them back.
    sigaction(SIGTERM, &action, &m_oldTerm);
    sigaction(SIGINT, &action, &m_oldInt);
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    // The old handlers come back before the pair is closed, so a late signal never writes into a
    // closed descriptor.
    sigaction(SIGTERM, &m_oldTerm, nullptr);
    sigaction(SIGINT, &m_oldInt, nullptr);
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void TerminationSignals::readSignal()
{
    char byte = 0;
    // Each read takes one byte, which is one delivered signal, so every signal emits received
    // once.
    if (::read(g_pipe[1], &byte, 1) != 1)
        return;
    m_received = true;
    emit received(int(byte));
}
