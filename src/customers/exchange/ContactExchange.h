// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/Workbook.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

class Clock;

// Customers as contacts of phones and address books, in vCard files. Out: each customer of a
// group tree as one contact, its numbers typed by kind, its group path in CATEGORIES. In: every
// contact of a file; groups made from CATEGORIES; numbers cleaned to digits; a contact seen before
// (same UID, or same name and number) updates its customer instead of adding one. An import is
// one transaction: a file that breaks stores nothing.
class ContactExchange
{
public:
    // Contacts without a category go into this top-level group, as the contacts folder's own
    // contacts did.
    inline static const char* DefaultGroup = "联系人";
    // Separates the levels of a group path inside one category ("老客户/月结").
    static constexpr QChar PathSeparator = u'/';

    struct Scope
    {
        bool all = true;
        int group = 0;
    };
    struct ImportResult
    {
        int added = 0;
        int updated = 0;
        int skipped = 0; // contacts without name and number
    };

    // Writes the customers as a .vcf; new customers get a UID stored with them, so the file
    // read back later finds them again. The number written; empty with a Chinese message.
    static std::optional<int> exportContacts(const QSqlDatabase& db, const Scope& scope, const QString& path,
                                             QString* error, const Workbook::Control& control = {});
    // `category` limits the import to the contacts of that group path and the paths below it
    // ("联系人" or empty: every contact).
    static std::optional<ImportResult> importContacts(const QSqlDatabase& db, const Clock& clock, const QString& path,
                                                      QString* error, const Workbook::Control& control = {},
                                                      const QString& category = {});
    // The group paths of the contacts of a file ("联系人" for those without a category), each once,
    // sorted: the tree the import offers. Empty with a message when the file is no address book.
    static std::optional<QStringList> categoriesOf(const QString& path, QString* error);

    // A number as a contact holds it, as the caller lookup compares it: digits only, the
    // country code of China removed ("+86 138-0000-0001" is "13800000001").
    static QString cleanNumber(const QString& number);
    static QString summary(const ImportResult& result);
};
