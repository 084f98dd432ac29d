// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QLocalSocket>
#include <QProcess>
#include <QString>
#include <QStringList>

// A voice modem with caller ID on a pseudo-terminal (tests/support/fake_modem.py on a socat pair):
// the box under test opens port() as its serial port; the test rings the line, sends caller ID
// as a modem prints it, makes the modem hang or pulls it out, and reads back what the box sent.
class FakeModem
{
public:
    struct Options
    {
        bool voice = true;
        // Another modem program of tests/support taking the same --port and --control, and what
        // else it is given.
        QString script = QStringLiteral("fake_modem.py");
        QStringList arguments = {};
    };

    // The port and the control socket live in `folder`. Check isRunning() before use.
    FakeModem(const QString& folder, Options options);
    explicit FakeModem(const QString& folder) : FakeModem(folder, Options{}) {}
    ~FakeModem();
    FakeModem(const FakeModem&) = delete;
    FakeModem& operator=(const FakeModem&) = delete;

    bool isRunning() const { return m_ready; }
    // Why the modem could not start (socat or python3 missing...).
    QString startError() const { return m_error; }
    QString port() const { return m_port; }

    // Bytes on the line exactly as given.
    bool send(const QByteArray& bytes);
    bool ring() { return send("\r\nRING\r\n"); }
    // Each text a line of its own, between line ends as a modem prints caller ID.
    bool sendLines(const QStringList& lines);
    // The commands the box sent so far ("DLE!" for the end of a recording).
    QStringList log();
    bool mute(bool muted) { return command(muted ? "mute" : "unmute").startsWith("ok"); }
    bool unplug() { return command("unplug").startsWith("ok"); }
    bool plug() { return command("plug").startsWith("ok"); }

protected:
    // One control line, answered with one line.
    QByteArray command(const QByteArray& line);

private:

    QProcess m_process;
    QLocalSocket m_control;
    QString m_port;
    QString m_error;
    bool m_ready = false;
};
