// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "orders/PrintSettings.h"

#include <QString>

class IniFile;
struct TicketLayout;

// Where tickets go: conf.ini [print] printer. "default" (or no key) is the system's default
// printer, any other plain name a system printer of that name; receipt printers that take
// ESC/POS directly are reached as "tcp://HOST[:PORT]" (port 9100 when left out) or by a device
// path such as "/dev/usb/lp0".
struct PrinterTarget
{
    enum class Kind
    {
        SystemDefault,
        SystemNamed,
        RawTcp,
        RawDevice,
        Invalid
    };
    static constexpr quint16 DefaultRawPort = 9100;

    Kind kind = Kind::SystemDefault;
    QString name; // printer name, host, or device path
    quint16 port = DefaultRawPort;

    bool isRaw() const { return kind == Kind::RawTcp || kind == Kind::RawDevice; }
    // Trimmed; an address that cannot be used (no host, a port outside 1..65535, a relative
    // device path) gives Invalid.
    static PrinterTarget parse(const QString& text);
    // An empty text when `text` names a usable target, otherwise why not, for the settings page.
    static QString check(const QString& text);
};

// The ticket settings of conf.ini [print], read for every print job so that a change on the
// settings page counts from the next ticket on.
struct TicketSettings : PrintSettings
{
    static constexpr int MaxCopies = 5;

    static TicketSettings load(const IniFile& conf);

    // 1 or less prints one copy, more than 4 prints five.
    static int clampCopies(int copies);
    int printedCopies() const { return clampCopies(copies); }
    const TicketLayout& layout() const;
    PrinterTarget target() const { return PrinterTarget::parse(printer); }
};
