// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

// Whether a number begins like a mobile number: "1" followed by 3 to 9. The one mobile test of
// the program (number location, the customer picker).
bool IsMobileStart(QStringView number);

struct TAreaCode
{
    QString area_code;
    QString name;
    QString province;
};

// The fixed-line area codes, read once at start-up with the longest codes first, so the first
// code that matches a number is the most specific one. Later edits of area_code show after a
// restart.
class AreaCodeCache
{
public:
    AreaCodeCache() = default;
    static AreaCodeCache load(const QSqlDatabase& db);
    explicit AreaCodeCache(QList<TAreaCode> codes);
    const QList<TAreaCode>& codes() const { return m_codes; }

private:
    QList<TAreaCode> m_codes;
};

// Where a number belongs: "江苏常州" for a mobile segment, province + city of the longest matching
// area code for a fixed line, "未知区域" for numbers too short or mobile segments not in the
// table, empty for a fixed line without a matching code.
QString LocateNumber(const QSqlDatabase& db, const AreaCodeCache& areaCodes, const QString& number);

struct MobileSegment
{
    QString sf, cs, qh, lx;
};
// The citytable row covering a 7-digit prefix; false when none.
bool FindMobileSegment(const QSqlDatabase& db, qint64 prefix, MobileSegment* out);

// The 7-digit prefix of a mobile number after the +86/86 handling: numbers longer than 10
// characters beginning with 13 to 19, or with 013 to 019 when dialled with a leading 0. -1 when
// the number is not a mobile number (or its prefix is not all digits).
qint64 MobilePrefix(const QString& number);
