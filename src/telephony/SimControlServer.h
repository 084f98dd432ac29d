// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QStringList>
#include <optional>

class SimVoiceBox;

// Lets a person or a script play the telephone network of a SimVoiceBox. It listens on a local
// socket in the data folder; each connection carries one request line
// ("COMMAND LINE [ARGUMENT]") and gets one reply: "ok" followed by any result lines, or a single
// "error: ..." line. The connection is closed after the reply.
class SimControlServer : public QObject
{
    Q_OBJECT

public:
    enum class Command
    {
        Ring,
        Caller,
        Call,
        Stop,
        OffHook,
        OnHook,
        Keys,
        RingBack,
        Answer,
        HangUp,
        Busy,
        NoAnswer,
        Dtmf,
        Headset,
        Unplug,
        Plug,
        Status,
    };

    struct Request
    {
        Command command = Command::Status;
        int line = -1; // -1: every line (status only)
        QString argument;
        bool numberFirst = false; // call --cid-first: the number before the first ring
    };

    // Checks the words of a request without a box: known command, a line number where one is
    // needed, the argument it takes. Shared with quorvel-phone so both reject the same things.
    // The last word of "call LINE NUMBER --cid-first".
    static inline const QString CallerIdFirstSwitch = QStringLiteral("--cid-first");

    static std::optional<Request> parseRequest(const QStringList& words, QString* error);
    // The command list, one command per line, for usage messages.
    static QString commandHelp();
    static QString socketPath(const QString& dataFolder);

    explicit SimControlServer(SimVoiceBox& box, QObject* parent = nullptr);
    ~SimControlServer() override;

    // Replaces a stale socket left by a crashed run. False, with the reason, when it cannot listen.
    bool listen(const QString& dataFolder, QString* error = nullptr);
    QString socketFile() const { return m_server.fullServerName(); }

    // Runs one request line against the box and returns the reply text, newline-terminated.
    QString execute(const QString& requestLine);

private:
    void onNewConnection();
    QString apply(const Request& request);

    SimVoiceBox& m_box;
    QLocalServer m_server;
};
