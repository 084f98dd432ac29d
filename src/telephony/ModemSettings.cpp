// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/ModemSettings.h"

#include "common/IniFile.h"

#include <QRegularExpression>

namespace {

const QString Section = QStringLiteral("modem");

// A command goes to the modem as it is: only printable ASCII, so that nothing in the file can end
// the line early or slip a second command in.
bool isAtCommand(const QString& command)
{
    static const QRegularExpression at(QStringLiteral("^[Aa][Tt][\\x20-\\x7e]{0,58}$"));
    return at.match(command).hasMatch();
}

} // namespace

std::optional<ModemSettings> ModemSettings::read(const IniFile& conf, QString* error)
{
    auto fail = [error](const QString& message) -> std::optional<ModemSettings> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    if (error)
        error->clear();
    ModemSettings s;
    const QString portsKey = QStringLiteral("ports");
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    s.ports = conf.readString(Section, portsKey).split(separators, Qt::SkipEmptyParts);
    if (s.ports.isEmpty() || s.ports.size() > MaxLines)
        return fail(IniFile::keyProblem(
            Section, portsKey,
            QStringLiteral("必须列出 1 到 %1 个调制解调器的串口（例如 /dev/ttyACM0）。").arg(MaxLines)));
    static const QRegularExpression deviceName(QStringLiteral("^[A-Za-z0-9_./:+-]+$"));
    for (qsizetype i = 0; i < s.ports.size(); ++i) {
        const QString& port = s.ports[i];
        if (!deviceName.match(port).hasMatch())
            return fail(IniFile::valueProblem(Section, portsKey, port, QStringLiteral("不是串口的名称。")));
        if (s.ports.indexOf(port) != i)
            return fail(IniFile::valueProblem(Section, portsKey, port, QStringLiteral("重复出现。")));
    }
    // An empty command is a command left out: the default serves.
    for (auto [key, value] :
         {std::pair{QStringLiteral("init"), &s.init}, std::pair{QStringLiteral("callerid"), &s.callerId}}) {
        const QString read = conf.readString(Section, key);
        if (!read.isEmpty())
            *value = read;
        if (!isAtCommand(*value))
            return fail(IniFile::valueProblem(
                Section, key, *value,
                QStringLiteral("不是 AT 命令（以 AT 开头，只含英文字符，最长 60 个）。")));
    }
    return s;
}
