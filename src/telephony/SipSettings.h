// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>
#include <vector>

class IniFile;

// One telephone line brought in over SIP. An account line registers with a server (a gateway
// port or a trunk) as user/password; a direct line does not register: the gateway sends its
// calls straight to this PC, and the called user name tells which line they are for (an empty
// user takes every call no other line claims). A direct line dials out through `server` when one
// is given.
struct SipLineConfig
{
    enum class Kind
    {
        Account,
        Direct,
    };
    Kind kind = Kind::Account;
    QString server; // host or host:port
    QString user;
    QString password; // never logged or shown

    bool isDirect() const { return kind == Kind::Direct; }
    // "user@server" (or "user" for a direct line without server): how the line is named on screen
    // and in the debug log. Never the password.
    QString shownName() const;
};

// conf.ini: [sip] lines, address (this PC's IPv4 address on the gateway's network), port (local
// SIP port), rtpport (first local RTP port), transport (udp or tcp), soundcard (1 the PC's default
// sound devices, 0 none); then one section per line, [sip1], [sip2]...: type (account or direct),
// server, user, password.
struct SipSettings
{
    static constexpr int MaxLines = 32;
    static constexpr int DefaultSipPort = 5060;
    static constexpr int DefaultRtpPort = 7078;

    // Where SIP and RTP listen, and the host every call names in From, Contact and its sound
    // offer. Empty: the address this PC reaches the first line's server from (see listenAddress).
    QString address;
    int sipPort = DefaultSipPort;
    int rtpPort = DefaultRtpPort;
    QString transport = QStringLiteral("udp");
    bool soundCard = true;
    std::vector<SipLineConfig> lines;

    // nullopt with the reason (Chinese, naming the key) when a line cannot be used: no lines, an
    // unknown type or transport, an account line without server or user.
    static std::optional<SipSettings> read(const IniFile& conf, QString* error = nullptr);

    // `address`, or when it is empty the local address of the route to the first line's server
    // (nothing is sent to find it). Empty with the reason when neither gives one.
    QString listenAddress(QString* error = nullptr) const;
};
