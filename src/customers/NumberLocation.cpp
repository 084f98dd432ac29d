// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/NumberLocation.h"

#include <QSqlQuery>
#include <algorithm>

namespace {
// Returned both for numbers of two characters or fewer and for mobile-looking numbers whose
// segment is not found. A fixed line without a matching code gets an empty string instead.
const QString kUnknownArea = QStringLiteral("未知区域");

// Reads the first seven characters as an integer only when there are seven and all are ASCII
// digits; a shorter text or any other character gives -1. "13812345678" yields 1381234.
qint64 sevenDigits(QStringView s)
{
    const QStringView head = s.left(7);
    if (head.size() != 7 || !std::all_of(head.begin(), head.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return -1;
    return head.toLongLong();
}
} // namespace

bool IsMobileStart(QStringView number)
{
    // Mobile numbers begin with 13 to 19 (the whole 1x plan in use today, not only 13 and 15).
    return number.size() >= 2 && number[0] == u'1' && number[1] >= u'3' && number[1] <= u'9';
}

AreaCodeCache::AreaCodeCache(QList<TAreaCode> codes) : m_codes(std::move(codes))
{
    // Longer codes go first. The sort is stable, so codes of equal length keep the order they were
    // given in. LocateNumber returns the first code that is a prefix, so a four-character code is
    // tried before a three-character code that also matches.
    std::stable_sort(m_codes.begin(), m_codes.end(), [](const TAreaCode& a, const TAreaCode& b) {
        return a.area_code.size() > b.area_code.size();
    });
}

AreaCodeCache AreaCodeCache::load(const QSqlDatabase& db)
{
    QList<TAreaCode> codes;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The SQL ordering matches the constructor's sort. When the query fails the cache is built
    // empty, and every fixed line then locates to an empty string.
    if (q.exec(QStringLiteral("select area_code,name,province from area_code order by length(area_code) desc")))
        while (q.next())
            codes.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
    return AreaCodeCache(std::move(codes));
}

qint64 MobilePrefix(const QString& number)
{
    QStringView copy(number);
    copy = copy.trimmed();
    if (copy.startsWith(u"+86"))
        copy = copy.mid(3);
    if (copy.startsWith(u"86"))
        copy = copy.mid(2);
    // At least eleven characters must remain after the country code. "13812345678" qualifies; a
    // ten-character rest does not.
    if (copy.size() <= 10)
        return -1;
    if (IsMobileStart(copy))
        return sevenDigits(copy);
    // A leading 0 before a mobile number, as in "013812345678", is skipped before the seven digits
    // are read.
    if (copy.startsWith(u'0') && IsMobileStart(copy.mid(1)))
        return sevenDigits(copy.mid(1));
    return -1;
}

bool FindMobileSegment(const QSqlDatabase& db, qint64 prefix, MobileSegment* out)
{
    QSqlQuery q(db);
    // Among the rows whose range na..nb contains the prefix, the one with the highest na is taken.
    q.prepare(QStringLiteral("select sf,cs,qh,lx from citytable where na<=:p and nb>=:p order by na desc limit 1"));
    q.bindValue(QStringLiteral(":p"), prefix);
    if (!q.exec() || !q.next())
        return false;
    // out may be null, which makes the call a plain existence test.
    if (out)
        *out = {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
    return true;
}

QString LocateNumber(const QSqlDatabase& db, const AreaCodeCache& areaCodes, const QString& number)
{
    const QString trimmed = number.trimmed();
    if (trimmed.size() <= 2)
        return kUnknownArea;
    QString copy = trimmed;
    if (copy.startsWith(u"+86"))
        copy.remove(0, 3);
    if (copy.startsWith(u"86"))
        copy.remove(0, 2);
    // The mobile test is repeated on the stripped copy so the choice is made before the database
    // is asked. MobilePrefix is then given the trimmed text and strips the country code again
    // itself.
    const bool looksMobile =
        copy.size() > 10 && (IsMobileStart(copy) || (copy.startsWith(u'0') && IsMobileStart(QStringView(copy).mid(1))));
    if (looksMobile) {
        MobileSegment segment;
        const qint64 prefix = MobilePrefix(trimmed);
        // A segment that is not all digits cannot be in the table: unknown, not an error.
        if (prefix < 0 || !FindMobileSegment(db, prefix, &segment))
            return kUnknownArea;
        // Province and city (sf then cs) are joined with no separator.
        return segment.sf + segment.cs;
    }
    // Empty codes are skipped because every string starts with an empty string. Because the cache
    // is longest-first, the first prefix match is the most specific code.
    for (const TAreaCode& code : areaCodes.codes())
        if (!code.area_code.isEmpty() && number.startsWith(code.area_code))
            return code.province + code.name;
    return {};
}
