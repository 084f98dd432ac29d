// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// One row of cust_phone: a number of a customer.
struct CustomerPhoneRow
{
    int custId = 0;
    QString tel;
    QVariant type;      // 0 fixed, 1 mobile, 2 fax, -1 unclassified; null when not stated
    QVariant ifExt;     // null when not stated
    QVariant telTypeId; // null when not stated
    QVariant presave1;  // null when not stated
};

// Every write of a customer's number goes through here. Each number is stored together with its
// reversed copy (cust_phone.tel_rev): "stored number ends with the caller's number" is then a
// range of the plain index on tel_rev, and the file needs no function of this program, so the
// standard sqlite3 tool, backup scripts and integrity checks work on it. A number written any
// other way is not found when its owner calls.
namespace CustomerPhones {

// `tel` reversed by characters: the value of tel_rev.
QString reversedNumber(const QString& tel);

// Inserts the row with its reversed copy. False with the engine's text in *error.
bool insert(const QSqlDatabase& db, const CustomerPhoneRow& phone, QString* error);

// Changes the number of the row `rowId` and its reversed copy together. False when the statement
// fails or no such row exists (then *error says so).
bool setNumber(const QSqlDatabase& db, qint64 rowId, const QString& tel, QString* error);

// Fills tel_rev of every row from its Tel (used when an older file is brought up to date).
bool refreshAllReversed(const QSqlDatabase& db, QString* error);

// The bounds [from, to) of tel_rev for the stored numbers that end with `number`, for a number
// that is not empty. Exact only where "ends with" compares character by character (the caller
// lookup checks that: letters, wildcards and characters beside the surrogate area excluded).
struct SuffixRange
{
    QString from;
    QString to;
};
SuffixRange suffixRange(const QString& number);

} // namespace CustomerPhones
