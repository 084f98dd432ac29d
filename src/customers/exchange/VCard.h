// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A contact as address books exchange it (vCard 2.1, 3.0 and 4.0 read; 3.0 written, which every
// phone and desktop address book imports). Only what a customer record can hold is kept.
struct VCardContact
{
    struct Phone
    {
        QString number;   // as written in the card
        QStringList types; // upper case: CELL, HOME, WORK, FAX, VOICE, ...
    };
    struct Address
    {
        QString text;      // the parts of the address joined, as one line
        QStringList types; // HOME, WORK, ...
    };

    QString uid;
    QString formattedName; // FN
    QString familyName;    // N, first part
    QString givenName;     // N, second part
    QList<Phone> phones;
    QList<Address> addresses;
    QString birthday; // yyyy-MM-dd, or empty when the card's value is not a whole date
    QString email;
    QString organisation;
    QString title;
    QString note;
    QString url;
    QString gender;         // M, F, or empty
    QStringList categories; // as written, each one
};

namespace VCard {

// A .vcf may hold thousands of contacts; a file beyond this is not an address book.
inline constexpr qint64 MaxFileBytes = 64LL * 1024 * 1024;

// Every BEGIN:VCARD ... END:VCARD of `bytes`: folded lines joined, quoted-printable decoded,
// CHARSET honoured (UTF-8 when absent, GBK for the old Chinese phones), escapes undone.
// Cards without a name or number are kept (the caller decides); properties it does not know are
// skipped. `broken` counts cards that never end.
QList<VCardContact> parse(const QByteArray& bytes, int* broken = nullptr);

// The contacts as vCard 3.0, UTF-8, CRLF line ends, lines folded at 75 octets without
// splitting a character.
QByteArray write(const QList<VCardContact>& contacts);

} // namespace VCard
