// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/SimControlServer.h"

#include "common/IniFile.h"
#include "telephony/SimVoiceBox.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <QDir>
#include <QLocalSocket>
#include <QRegularExpression>
#include <array>
#include <memory>

namespace {

// How parseRequest checks the word after the line number; argumentName turns each kind into the
// placeholder used in help and error text.
enum class Argument
{
    None,
    Number,      // any single word: a withheld caller may send letters
    HandsetKeys, // 0-9 * #
    DtmfKeys,    // 0-9 * # A-D
    OnOff,
    OptionalLine,
};

// One row of the command table: the lower-case name matched against the first request word, the
// command it maps to, the argument kind parseRequest checks and the text commandHelp prints.
struct CommandEntry
{
    const char* name;
    SimControlServer::Command command;
    Argument argument;
    const char* help;
};

using C = SimControlServer::Command;
// The array size must equal the number of rows. parseRequest scans the rows in order, and
// commandHelp prints them in this order, so row order is the order of the usage message.
constexpr std::array<CommandEntry, 17> Commands{{
    {"ring", C::Ring, Argument::None, "one ring"},
    {"caller", C::Caller, Argument::Number, "caller number event"},
    {"call", C::Call, Argument::Number,
     "ring, caller number, then a ring every 4 s until answered or stopped; with --cid-first the "
     "number comes 0.5 s before the first ring"},
    {"stop", C::Stop, Argument::None, "the caller stops calling"},
    {"offhook", C::OffHook, Argument::None, "the local handset is lifted"},
    {"onhook", C::OnHook, Argument::None, "the local handset is put down"},
    {"keys", C::Keys, Argument::HandsetKeys, "digits dialled on the local handset"},
    {"ringback", C::RingBack, Argument::Number, "ring-back tone heard for the dialled number"},
    {"answer", C::Answer, Argument::None, "the remote party answers"},
    {"hangup", C::HangUp, Argument::None, "the remote party hangs up"},
    {"busy", C::Busy, Argument::None, "busy tone"},
    {"noanswer", C::NoAnswer, Argument::None, "nobody answers"},
    {"dtmf", C::Dtmf, Argument::DtmfKeys, "keys pressed by the remote party, one event per key"},
    {"headset", C::Headset, Argument::OnOff, "a headset is plugged in or pulled out"},
    {"unplug", C::Unplug, Argument::None, "the box is removed"},
    {"plug", C::Plug, Argument::None, "the box is inserted"},
    {"status", C::Status, Argument::OptionalLine, "one line per channel: hooks, playing, recording, digits"},
}};

// Kinds with no required argument give an empty placeholder, which commandHelp then trims away, so
// "ring LINE " becomes "ring LINE".
const char* argumentName(Argument a)
{
    switch (a) {
    case Argument::Number:
        return "NUMBER";
    case Argument::HandsetKeys:
    case Argument::DtmfKeys:
        return "DIGITS";
    case Argument::OnOff:
        return "on|off";
    case Argument::None:
    case Argument::OptionalLine:
        break;
    }
    return "";
}

// Stores the message only when the caller passed somewhere to put it, and always returns false so
// a bool function can end with return fail(...).
bool fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

// Accepts only plain decimal digits. "-0" and "+1" convert, but the first-character check rejects
// them, and "1x" fails toInt. There is no upper bound here; execute compares the result with the
// box's line count.
std::optional<int> parseLine(const QString& word)
{
    bool ok = false;
    const int line = word.toInt(&ok);
    if (!ok || line < 0 || !word.at(0).isDigit())
        return std::nullopt;
    return line;
}

constexpr qsizetype MaxRequestBytes = 1024;

} // namespace

// Works on a copy so the caller's words stay untouched. The switch is recognised only as the
// fourth word of a "call" request and only spelled exactly "--cid-first". It is removed before the
// normal checks, so "call 0 123 --cid-first" is then checked as "call 0 123" with numberFirst set.
std::optional<SimControlServer::Request> SimControlServer::parseRequest(const QStringList& request_words,
                                                                        QString* error)
{
    QStringList words = request_words;
    const bool numberFirst = words.size() == 4 && words.first().toLower() == QLatin1String("call") &&
                             words.last() == CallerIdFirstSwitch;
    if (numberFirst)
        words.removeLast();
    if (words.isEmpty() || words.first().isEmpty()) {
        fail(error, QStringLiteral("missing command"));
        return std::nullopt;
    }
    // Command names match case-insensitively: "RING 0" finds the "ring" row.
    const QString name = words.first().toLower();
    const CommandEntry* entry = nullptr;
    for (const CommandEntry& s : Commands)
        if (name == QLatin1String(s.name))
            entry = &s;
    if (!entry) {
        fail(error, QStringLiteral("unknown command '%1'").arg(words.first()));
        return std::nullopt;
    }

    // Each word travels as one word of one request line: a space, a line break or another control
    // character inside it would split it or start another request.
    for (const QString& word : words) {
        for (QChar c : word) {
            // Other_Format also catches invisible characters. The error quotes the word through
            // IniFile::shownValue rather than raw.
            if (c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) {
                fail(error, QStringLiteral("'%1' contains a space or a control character")
                                .arg(IniFile::shownValue(word)));
                return std::nullopt;
            }
        }
    }

    Request request;
    request.command = entry->command;
    request.numberFirst = numberFirst;
    // Only status takes an optional line. "status" alone keeps line -1 (every line), "status 1"
    // picks one line, and a third word is refused.
    if (entry->argument == Argument::OptionalLine) {
        if (words.size() > 2) {
            fail(error, QStringLiteral("unexpected argument '%1'").arg(words.at(2)));
            return std::nullopt;
        }
        if (words.size() == 2) {
            const auto line = parseLine(words.at(1));
            if (!line) {
                fail(error, QStringLiteral("'%1' is not a line number (0, 1, ...)").arg(words.at(1)));
                return std::nullopt;
            }
            request.line = *line;
        }
        return request;
    }

    if (words.size() < 2) {
        fail(error, QStringLiteral("'%1' needs a line number (0, 1, ...)").arg(entry->name));
        return std::nullopt;
    }
    const auto line = parseLine(words.at(1));
    if (!line) {
        fail(error, QStringLiteral("'%1' is not a line number (0, 1, ...)").arg(words.at(1)));
        return std::nullopt;
    }
    request.line = *line;

    // Counts include the command and the line. A None command takes exactly two words and any
    // other kind exactly three; the first surplus word is the one reported.
    const int expected = entry->argument == Argument::None ? 2 : 3;
    if (words.size() > expected) {
        fail(error, QStringLiteral("unexpected argument '%1'").arg(words.at(expected)));
        return std::nullopt;
    }
    if (entry->argument == Argument::None)
        return request;
    if (words.size() < 3 || words.at(2).isEmpty()) {
        fail(error, QStringLiteral("'%1' needs %2").arg(entry->name, argumentName(entry->argument)));
        return std::nullopt;
    }

    const QString argument = words.at(2);
    // Static, so each pattern is compiled once per process. The anchors make the whole word match,
    // so "12a" fails the handset pattern.
    static const QRegularExpression handsetKeys(QStringLiteral("^[0-9*#]+$"));
    static const QRegularExpression dtmfKeys(QStringLiteral("^[0-9*#A-Da-d]+$"));
    switch (entry->argument) {
    case Argument::HandsetKeys:
        if (!handsetKeys.match(argument).hasMatch()) {
            fail(error, QStringLiteral("'%1' is not a handset digit string (0-9 * #)").arg(argument));
            return std::nullopt;
        }
        request.argument = argument;
        break;
    case Argument::DtmfKeys:
        if (!dtmfKeys.match(argument).hasMatch()) {
            fail(error, QStringLiteral("'%1' is not a DTMF key string (0-9 * # A-D)").arg(argument));
            return std::nullopt;
        }
        // Letters are upper-cased, so "dtmf 0 ab" queues the keys A and B.
        request.argument = argument.toUpper();
        break;
    case Argument::OnOff:
        // Lower-cased before the comparison, so "ON" and "Off" are accepted, and apply only ever
        // sees "on" or "off".
        request.argument = argument.toLower();
        if (request.argument != QLatin1String("on") && request.argument != QLatin1String("off")) {
            fail(error, QStringLiteral("'headset' takes on or off, not '%1'").arg(argument));
            return std::nullopt;
        }
        break;
    // A Number argument is any word, kept as it stands. None and OptionalLine never reach this
    // switch, because they returned above.
    case Argument::Number:
    case Argument::None:
    case Argument::OptionalLine:
        request.argument = argument;
        break;
    }
    return request;
}

// Each row becomes two spaces, then the syntax padded to 21 columns, then the help. leftJustified
// does not cut, so the longer call syntax just pushes its help further right.
QString SimControlServer::commandHelp()
{
    QString text;
    for (const CommandEntry& s : Commands) {
        QString syntax = s.argument == Argument::OptionalLine
                             ? QStringLiteral("%1 [LINE]").arg(s.name)
                             : QStringLiteral("%1 LINE %2").arg(s.name, argumentName(s.argument)).trimmed();
        if (s.command == C::Call)
            syntax += QStringLiteral(" [%1]").arg(CallerIdFirstSwitch);
        text += QStringLiteral("  %1 %2\n").arg(syntax.leftJustified(21), s.help);
    }
    return text;
}

// The canonical path resolves symbolic links and "..", so two spellings of an existing folder give
// one socket. A folder that does not exist yet has no canonical path and falls back to the cleaned
// absolute path. The name carries the first 24 hex digits of the SHA-256 of that path. The
// temporary folder is used when the platform reports no runtime folder.
QString SimControlServer::socketPath(const QString& dataFolder)
{
    // A socket path may have at most 107 bytes, which a data folder of forty Chinese characters
    // already passes: the socket lives in the user's runtime folder under a name derived from the
    // data folder, so the program and quorvel-phone find each other for any folder.
    const QFileInfo folder(dataFolder);
    QString canonical = folder.canonicalFilePath();
    if (canonical.isEmpty())
        canonical = QDir::cleanPath(folder.absoluteFilePath());
    const QByteArray hash =
        QCryptographicHash::hash(QFile::encodeName(canonical), QCryptographicHash::Sha256).toHex().left(24);
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    return QDir(runtime).filePath(QStringLiteral("quorvel-voicebox-%1.sock").arg(QString::fromLatin1(hash)));
}

SimControlServer::SimControlServer(SimVoiceBox& box, QObject* parent) : QObject(parent), m_box(box)
{
    // UserAccessOption limits connections to the user running this process.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &SimControlServer::onNewConnection);
}

SimControlServer::~SimControlServer()
{
    m_server.close(); // also removes the socket file
}

bool SimControlServer::listen(const QString& dataFolder, QString* error)
{
    const QString path = socketPath(dataFolder);
    // The program runs once per data folder, so a socket file already there is a leftover.
    QLocalServer::removeServer(path);
    if (!m_server.listen(path))
        return fail(error, QStringLiteral("模拟语音盒无法在 %1 上监听：%2").arg(path, m_server.errorString()));
    return true;
}

QString SimControlServer::execute(const QString& requestLine)
{
    // simplified() trims and collapses whitespace, so a request ended by CR LF or holding doubled
    // spaces splits into the same words.
    const QStringList words = requestLine.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString error;
    const auto request = parseRequest(words, &error);
    if (!request)
        return QStringLiteral("error: %1\n").arg(error);
    if (request->line >= m_box.lineCount())
        return QStringLiteral("error: no line %1, the box has lines 0 to %2\n")
            .arg(request->line)
            .arg(m_box.lineCount() - 1);
    if (request->command != Command::Status && !m_box.isOpen())
        return QStringLiteral("error: the voice box is not open\n");
    const QString reply = apply(*request);
    // What the request made the line report is taken at once, not at the engine's next poll.
    m_box.announceEvents();
    return reply;
}

// Only Status can arrive with line -1; every other command has a checked line by now, so the box
// methods' false return is not looked at. The reply is "ok" followed by the line's status after
// the change.
QString SimControlServer::apply(const Request& r)
{
    const int line = r.line;
    const QString& arg = r.argument;
    switch (r.command) {
    case Command::Status: {
        // Line -1 lists every line, otherwise only the one asked for; status catches each line up
        // to the clock before reporting it.
        QString reply = QStringLiteral("ok\n");
        for (int i = 0; i < m_box.lineCount(); ++i)
            if (line < 0 || line == i)
                reply += m_box.status(i) + QLatin1Char('\n');
        return reply;
    }
    case Command::Ring:
        m_box.ring(line);
        break;
    case Command::Caller:
        m_box.callerNumber(line, arg);
        break;
    case Command::Call:
        m_box.startCall(line, arg, r.numberFirst);
        break;
    case Command::Stop:
        m_box.stopCall(line);
        break;
    case Command::OffHook:
        m_box.handsetOffHook(line);
        break;
    case Command::OnHook:
        m_box.handsetOnHook(line);
        break;
    case Command::Keys:
        m_box.handsetDigits(line, arg);
        break;
    case Command::RingBack:
        m_box.ringBack(line, arg);
        break;
    case Command::Answer:
        m_box.remoteAnswer(line);
        break;
    case Command::HangUp:
        m_box.remoteHangUp(line);
        break;
    case Command::Busy:
        m_box.busy(line);
        break;
    case Command::NoAnswer:
        m_box.noAnswer(line);
        break;
    case Command::Dtmf:
        m_box.dtmf(line, arg);
        break;
    case Command::Headset:
        m_box.setHeadset(line, arg == QLatin1String("on"));
        break;
    case Command::Unplug:
        m_box.unplug(line);
        break;
    case Command::Plug:
        m_box.plug(line);
        break;
    }
    return QStringLiteral("ok\n%1\n").arg(m_box.status(line));
}

void SimControlServer::onNewConnection()
{
    // Drains every pending connection. Each socket gets its own buffer, which the lambda shares so
    // that it lives as long as the connection, and the socket deletes itself once disconnected.
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            // Data may arrive in pieces. Only the part before the first newline is a request, and
            // the 1024-byte limit applies only while no newline has arrived.
            const qsizetype end = buffer->indexOf('\n');
            QString reply;
            if (end >= 0)
                reply = execute(QString::fromUtf8(buffer->left(end)));
            else if (buffer->size() > MaxRequestBytes)
                reply = QStringLiteral("error: request too long\n");
            else
                return; // wait for the rest of the line
            // One request per connection: later bytes are ignored.
            socket->disconnect(this);
            socket->write(reply.toUtf8());
            // disconnectFromServer lets the pending reply be written before the socket closes.
            socket->disconnectFromServer();
        });
    }
}
