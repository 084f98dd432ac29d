// SPDX-License-Identifier: GPL-3.0-or-later
// quorvel-phone --data-dir DIR COMMAND LINE [ARG]
//
// Sends one request to the simulated voice box of the program running on DIR and prints the
// reply. Exit status: 0 done, 1 no program running (or it did not answer), 2 a wrong request.
#include "telephony/SimControlServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTextStream>

namespace {

// `ConnectTimeoutMs` bounds the connect; `ReplyTimeoutMs` bounds each wait for more reply data, so
// a pause longer than 10 s ends the reading.
constexpr int ConnectTimeoutMs = 2000;
constexpr int ReplyTimeoutMs = 10000;

QString usage()
{
    return QStringLiteral("usage: quorvel-phone [--data-dir DIR] COMMAND LINE [ARG]\n"
                          "LINE is the 0-based channel of the voice box. Commands:\n") +
           SimControlServer::commandHelp() +
           QStringLiteral("DIR defaults to the program's own data folder.\n");
}

int usageError(const QString& message)
{
    // Usage problems go to stderr with the full usage text and return 2, the status for a wrong
    // request.
    QTextStream err(stderr);
    err << "quorvel-phone: " << message << "\n" << usage();
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    const QCommandLineOption dataDirOption(
        QStringLiteral("data-dir"), QStringLiteral("Data folder of the program."), QStringLiteral("DIR"));
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Show this help."));
    parser.addOption(dataDirOption);
    // The option is registered under the switch minus its first two characters; when it is set,
    // the full switch is appended to the request words, so the server receives it as one more
    // word.
    const QCommandLineOption cidFirstOption(SimControlServer::CallerIdFirstSwitch.mid(2),
                                            QStringLiteral("With call: the number before the first ring."));
    parser.addOption(helpOption);
    parser.addOption(cidFirstOption);
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("COMMAND LINE [ARG]"));
    // `parse()` is used instead of `process()`, which would exit on its own, so a bad option still
    // returns status 2.
    if (!parser.parse(app.arguments()))
        return usageError(parser.errorText());
    if (parser.isSet(helpOption)) {
        out << usage();
        return 0;
    }

    QStringList words = parser.positionalArguments();
    if (parser.isSet(cidFirstOption))
        words.append(SimControlServer::CallerIdFirstSwitch);
    QString error;
    // The request is checked before connecting, so a wrong request returns 2 even when no program
    // is running.
    if (!SimControlServer::parseRequest(words, &error))
        return usageError(error);

    const QString dataDir = parser.isSet(dataDirOption)
                                ? parser.value(dataDirOption)
                                : QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                                      QStringLiteral("/quorvel");
    const QString path = SimControlServer::socketPath(dataDir);

    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(ConnectTimeoutMs)) {
        err << "quorvel-phone: not running (no program with the simulated voice box listens on " << path
            << ")\n";
        return 1;
    }
    // The request is one line of space-joined words; the newline marks its end.
    socket.write((words.join(QLatin1Char(' ')) + QLatin1Char('\n')).toUtf8());
    socket.flush();

    QByteArray reply;
    // Reading continues until the server disconnects or sends nothing for 10 s; the last `readAll`
    // picks up data that arrived together with the disconnect.
    while (socket.state() == QLocalSocket::ConnectedState && socket.waitForReadyRead(ReplyTimeoutMs))
        reply += socket.readAll();
    reply += socket.readAll();

    const QString text = QString::fromUtf8(reply);
    const qsizetype firstEnd = text.indexOf(QLatin1Char('\n'));
    // Without a newline, the whole reply is the status line: for a reply of "ok", `firstEnd` is -1
    // and `mid(0)` prints "ok".
    const QString first = firstEnd < 0 ? text : text.left(firstEnd);
    if (first == QLatin1String("ok")) {
        out << text.mid(firstEnd + 1);
        return 0;
    }
    if (first.startsWith(QLatin1String("error: "))) {
        // `mid(7)` removes the 7-character "error: " prefix.
        err << "quorvel-phone: " << first.mid(7) << "\n";
        return 2;
    }
    // Any other reply, an empty one included, is treated as no program answering, status 1.
    err << "quorvel-phone: not running (no reply from " << path << ")\n";
    return 1;
}
