// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FakeModem.h"

#include <QCoreApplication>
#include <QDir>
#include <atomic>

namespace {
// Counts the modems made in this process, to give each a distinct port and control name.
std::atomic<int> modemsMade{0};
}

FakeModem::FakeModem(const QString& folder, Options options)
{
    // The serial port's lock file is named after the port's file name alone: each modem of a run
    // (and of tests running beside it) has its own.
    m_port = QDir(folder).filePath(
        QStringLiteral("ttyFake%1_%2").arg(QCoreApplication::applicationPid()).arg(modemsMade++));
    // modemsMade was already incremented above, so the first modem gets port ttyFake<pid>_0 and
    // control modem1.ctl.
    const QString control = QDir(folder).filePath(QStringLiteral("modem%1.ctl").arg(modemsMade.load()));
    QStringList arguments{QStringLiteral(QUORVEL_SOURCE_DIR "/tests/support/") + options.script,
                          QStringLiteral("--port"), m_port, QStringLiteral("--control"), control};
    if (!options.voice)
        arguments << QStringLiteral("--no-voice");
    arguments << options.arguments;
    // Only the script's standard error is forwarded; its standard output is read here for the
    // ready line.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("python3"), arguments);
    if (!m_process.waitForStarted(10000)) {
        m_error = m_process.errorString();
        return;
    }
    QByteArray out;
    // Each wait allows ten seconds of silence, and output is gathered until the script prints its
    // ready line.
    while (!out.contains("ready\n") && m_process.waitForReadyRead(10000))
        out += m_process.readAllStandardOutput();
    if (!out.contains("ready\n")) {
        m_error = QStringLiteral("the fake modem did not come up: ") + QString::fromLocal8Bit(out);
        return;
    }
    m_control.connectToServer(control);
    // The modem counts as running only once the control socket is connected.
    m_ready = m_control.waitForConnected(5000);
    if (!m_ready)
        m_error = m_control.errorString();
}

FakeModem::~FakeModem()
{
    // quit asks the script to end; if it is still running five seconds later, it is terminated and
    // waited for again.
    if (m_ready)
        command("quit");
    m_control.abort();
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(5000)) {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }
}

QByteArray FakeModem::command(const QByteArray& line)
{
    // Gives an empty answer when the control socket is down, so every caller's startsWith("ok")
    // check fails.
    if (m_control.state() != QLocalSocket::ConnectedState)
        return {};
    m_control.write(line + '\n');
    m_control.flush();
    QByteArray answer;
    // Reads until the answer ends with a line end, or until five seconds pass without data.
    while (!answer.endsWith('\n') && m_control.waitForReadyRead(5000))
        answer += m_control.readAll();
    return answer.trimmed();
}

bool FakeModem::send(const QByteArray& bytes)
{
    // The bytes travel hex-encoded, so any byte survives the line-based control protocol.
    return command("send " + bytes.toHex()).startsWith("ok");
}

bool FakeModem::sendLines(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += "\r\n" + line.toLatin1();
    return send(bytes + "\r\n");
}

QStringList FakeModem::log()
{
    const QByteArray answer = command("log");
    if (!answer.startsWith("ok"))
        return {};
    // The commands come after "ok ", separated by '|'.
    return QString::fromLatin1(answer.mid(3)).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}
