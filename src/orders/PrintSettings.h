// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class IniFile;

// The delivery ticket's settings in conf.ini [print]: title, footer, copies and paper width.
struct PrintSettings
{
    QString shop = QStringLiteral("百年老店快餐配送");
    QString service = QStringLiteral("贴心服务,客户至上,订餐电话:88888888");
    int copies = 1;
    int type = 0; // 0 "80毫米", 1 "75毫米", 2 "58毫米"
    // "default" (the system printer), a printer name, tcp://HOST:PORT or a device path.
    QString printer = QStringLiteral("default");

    // Copies as typed on the settings page: a number, or 2 when the entry is empty or not one.
    static int parseCopies(const QString& text);
    // Width as chosen on the settings page: the entry's index, or 0 when nothing is chosen.
    static int parseWidth(int index);

    // Reads the five keys; missing ones keep their defaults.
    static PrintSettings load(const IniFile& conf);
    // Writes only the keys whose value differs from `current`, and makes `current` the edited
    // values. False with the file's message when a write failed.
    static bool saveChanged(IniFile& conf, PrintSettings& current, const PrintSettings& edited,
                            QString* error);

    friend bool operator==(const PrintSettings&, const PrintSettings&) = default;
};
