// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/PrintSettings.h"

#include "common/IniFile.h"

namespace {
const QString Section = QStringLiteral("print");
}

// "3" gives 3, while "" or "abc" fails toInt and gives 2. Any number that parses is returned as
// is, "-1" included.
int PrintSettings::parseCopies(const QString& text)
{
    bool ok = false;
    const int copies = text.trimmed().toInt(&ok);
    return ok ? copies : 2;
}

// A list with no entry chosen reports -1; that becomes 0, the first width in the header's list.
int PrintSettings::parseWidth(int index)
{
    return index < 0 ? 0 : index;
}

// Every key falls back to the value of a default-constructed PrintSettings, so a missing file or
// section yields the defaults.
PrintSettings PrintSettings::load(const IniFile& conf)
{
    const PrintSettings defaults;
    PrintSettings s;
    s.shop = conf.readString(Section, QStringLiteral("shop"), defaults.shop);
    s.service = conf.readString(Section, QStringLiteral("service"), defaults.service);
    s.copies = conf.readInt(Section, QStringLiteral("copies"), defaults.copies);
    s.type = conf.readInt(Section, QStringLiteral("type"), defaults.type);
    s.printer = conf.readString(Section, QStringLiteral("printer"), defaults.printer);
    return s;
}

// A key is written only when it differs. A failed write leaves that field of `current` at its old
// value and goes on with the remaining keys, so `current` always matches what was written. *error
// keeps the message of the last failed write.
bool PrintSettings::saveChanged(IniFile& conf, PrintSettings& current, const PrintSettings& edited,
                                QString* error)
{
    bool ok = true;
    // Records a failure without stopping the remaining writes.
    const auto failed = [&] {
        ok = false;
        if (error)
            *error = conf.lastError();
    };
    if (edited.shop != current.shop) {
        if (conf.writeString(Section, QStringLiteral("shop"), edited.shop))
            current.shop = edited.shop;
        else
            failed();
    }
    if (edited.service != current.service) {
        if (conf.writeString(Section, QStringLiteral("service"), edited.service))
            current.service = edited.service;
        else
            failed();
    }
    if (edited.copies != current.copies) {
        if (conf.writeInt(Section, QStringLiteral("copies"), edited.copies))
            current.copies = edited.copies;
        else
            failed();
    }
    if (edited.type != current.type) {
        if (conf.writeInt(Section, QStringLiteral("type"), edited.type))
            current.type = edited.type;
        else
            failed();
    }
    if (edited.printer != current.printer) {
        if (conf.writeString(Section, QStringLiteral("printer"), edited.printer))
            current.printer = edited.printer;
        else
            failed();
    }
    return ok;
}
