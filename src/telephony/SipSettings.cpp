// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/SipSettings.h"

#include "common/IniFile.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QUdpSocket>

QString SipLineConfig::shownName() const
{
    // For example, user "100" and server "gw:5070" give "100@gw:5070". An empty user shows as "*",
    // and with no server the result is just the user or "*".
    if (server.isEmpty())
        return user.isEmpty() ? QStringLiteral("*") : user;
    return (user.isEmpty() ? QStringLiteral("*") : user) + QLatin1Char('@') + server;
}

std::optional<SipSettings> SipSettings::read(const IniFile& conf, QString* error)
{
    // fail sets the reason only when the caller asked for one, so each check can end with a single
    // return.
    auto fail = [error](const QString& message) -> std::optional<SipSettings> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    // The reason is cleared on entry, so a successful read leaves it empty.
    if (error)
        error->clear();
    const QString sip = QStringLiteral("sip");
    SipSettings s;
    const int count = conf.readInt(sip, QStringLiteral("lines"), 0, 0, MaxLines);
    // A missing lines key reads as the default 0 and fails here.
    if (count < 1)
        return fail(QStringLiteral("配置文件中 [sip] 的 lines 必须是 1 到 %1 之间的线路数。").arg(MaxLines));
    s.address = conf.readString(sip, QStringLiteral("address")).trimmed();
    // Only a literal IPv4 address passes; a host name or an IPv6 address fails. Empty means
    // listenAddress works the address out later.
    if (!s.address.isEmpty() && QHostAddress(s.address).protocol() != QAbstractSocket::IPv4Protocol)
        return fail(QStringLiteral("配置文件中 [sip] 的 address 的值“%1”不是本机的 IPv4 地址。")
                        .arg(IniFile::shownValue(s.address)));
    s.sipPort = conf.readInt(sip, QStringLiteral("port"), DefaultSipPort, 1, 65535);
    s.rtpPort = conf.readInt(sip, QStringLiteral("rtpport"), DefaultRtpPort, 1024, 65534);
    s.soundCard = conf.readBool(sip, QStringLiteral("soundcard"), true);
    // Lowercased first, so "UDP" or "Tcp" are accepted.
    s.transport = conf.readString(sip, QStringLiteral("transport"), QStringLiteral("udp")).toLower();
    if (s.transport != QLatin1String("udp") && s.transport != QLatin1String("tcp"))
        return fail(QStringLiteral("配置文件中 [sip] 的 transport 的值“%1”无法识别（可用 udp 或 tcp）。")
                        .arg(IniFile::shownValue(s.transport)));
    // Sections [sip1] to [sipN] fill lines in order, so lines[i-1] is [sip i]. The first bad
    // section fails the whole read.
    for (int i = 1; i <= count; ++i) {
        const QString section = QStringLiteral("sip%1").arg(i);
        SipLineConfig line;
        const QString type =
            conf.readString(section, QStringLiteral("type"), QStringLiteral("account")).toLower();
        if (type == QLatin1String("direct"))
            line.kind = SipLineConfig::Kind::Direct;
        else if (type != QLatin1String("account"))
            return fail(QStringLiteral("配置文件中 [%1] 的 type 的值“%2”无法识别（可用 account 或 direct）。")
                            .arg(section, IniFile::shownValue(type)));
        line.server = conf.readString(section, QStringLiteral("server"));
        line.user = conf.readString(section, QStringLiteral("user"));
        line.password = conf.readString(section, QStringLiteral("password"));
        // Direct lines may leave server and user empty; only account lines need both.
        if (!line.isDirect() && (line.server.isEmpty() || line.user.isEmpty()))
            return fail(QStringLiteral("配置文件中 [%1] 是注册线路，必须填写 server 和 user。").arg(section));
        s.lines.push_back(line);
    }
    return s;
}

QString SipSettings::listenAddress(QString* error) const
{
    if (error)
        error->clear();
    // A configured address is returned as it is, with no lookup.
    if (!address.isEmpty())
        return address;
    // Lines without a server are skipped. The first line whose server resolves and has a route
    // decides the address.
    for (const SipLineConfig& line : lines) {
        if (line.server.isEmpty())
            continue;
        // The port is cut off: "gw.local:5070" gives the host "gw.local".
        const QString host = line.server.section(QLatin1Char(':'), 0, 0);
        QHostAddress server(host);
        if (server.isNull()) {
            // A name that is not a literal address is looked up, blocking, and the first IPv4
            // result is used.
            const QHostInfo info = QHostInfo::fromName(host);
            for (const QHostAddress& found : info.addresses())
                if (found.protocol() == QAbstractSocket::IPv4Protocol) {
                    server = found;
                    break;
                }
        }
        if (server.isNull())
            continue;
        // Connecting a datagram socket only picks the route: nothing goes out.
        QUdpSocket probe;
        probe.connectToHost(server, 5060);
        if (probe.waitForConnected(1000) && probe.localAddress().protocol() == QAbstractSocket::IPv4Protocol)
            return probe.localAddress().toString();
    }
    // No line gave a route, so the reason is set and the result is empty.
    if (error)
        *error = QStringLiteral("请在配置文件 [sip] 中填写 address（本机在网关所在网络中的 IPv4 地址）。");
    return {};
}
