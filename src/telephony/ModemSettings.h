// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class IniFile;

// conf.ini [modem]: ports (the serial ports of the shop's modems, one line each, separated by
// commas, semicolons or spaces: "/dev/ttyACM0, /dev/ttyACM1"), init (the command that sets a modem
// up each time it is opened) and callerid (the command that switches caller ID on; most modems
// take AT+VCID=1, some AT#CID=1).
struct ModemSettings
{
    static constexpr int MaxLines = 8;
    // Echo off and worded answers: the box reads "OK" and "RING", never digits.
    static inline const QString DefaultInit = QStringLiteral("ATE0V1");
    static inline const QString DefaultCallerId = QStringLiteral("AT+VCID=1");

    QStringList ports;
    QString init = DefaultInit;
    QString callerId = DefaultCallerId;

    // nullopt with the reason (Chinese, naming the key) when the lines cannot be used: no port or
    // more than MaxLines, a port named twice or with characters no device name has, a command
    // that is not an AT command of printable characters.
    static std::optional<ModemSettings> read(const IniFile& conf, QString* error = nullptr);
};
