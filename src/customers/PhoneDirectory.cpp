// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/PhoneDirectory.h"

#include "data/SqlUtil.h"

#include <QSqlError>
#include <algorithm>

namespace PhoneDirectory {

namespace {

// Wraps the text in % so a LIKE filter matches it anywhere. A % or _ inside the typed text keeps
// its LIKE meaning.
QString contains(const QString& text)
{
    return QLatin1Char('%') + text + QLatin1Char('%');
}

} // namespace

std::optional<MobileSegment> findMobile(const QSqlDatabase& db, const QString& typed)
{
    const QString number = typed.trimmed();
    // Only numbers starting with 1 are looked up. Unlike LocateNumber, no +86 or leading 0 is
    // stripped here.
    if (!number.startsWith(QLatin1Char('1')))
        return std::nullopt;
    // A shorter number reads as the smaller integer it is and simply finds no segment.
    const qint64 key = MobileSegmentKey(number, SegmentLength::Typed);
    if (key < 0)
        return std::nullopt;
    MobileSegment segment;
    if (!FindMobileSegment(db, key, &segment))
        return std::nullopt;
    return segment;
}

QString mobileNotFoundMessage(const QString& typed)
{
    return QStringLiteral("对不起，找不到") + typed.trimmed() + QStringLiteral("所属区域");
}

QSqlQuery selectAreaCodes(const QSqlDatabase& db, const QString& code, const QString& city,
                          const QString& province, QString* error)
{
    const QString select = QStringLiteral("select area_code,name,province from area_code");
    // Only one filter ever applies. A non-empty code returns before city and province are looked
    // at, so typing both a code and a city searches by code alone.
    if (!code.trimmed().isEmpty())
        return Sql::select(db, select + QStringLiteral(" where area_code = ?"), {code.trimmed()}, error);
    if (!city.trimmed().isEmpty())
        return Sql::select(db, select + QStringLiteral(" where name like ?"), {contains(city.trimmed())}, error);
    if (!province.trimmed().isEmpty())
        return Sql::select(db, select + QStringLiteral(" where province like ?"), {contains(province.trimmed())},
                   error);
    // With no filter, the whole table is returned.
    return Sql::select(db, select, {}, error);
}

QSqlQuery selectCommonPhones(const QSqlDatabase& db, const QString& number, const QString& remark,
                             QString* error)
{
    QString sql = QStringLiteral("select acc_nbr,remark from common_phone");
    QStringList filters;
    QVariantList values;
    // Each non-empty text adds one condition and its value in the same order, so the values stay
    // aligned with the ? placeholders.
    if (!number.trimmed().isEmpty()) {
        filters << QStringLiteral("acc_nbr like ?");
        values << contains(number.trimmed());
    }
    if (!remark.trimmed().isEmpty()) {
        filters << QStringLiteral("remark like ?");
        values << contains(remark.trimmed());
    }
    // When both texts are given, they are joined with "and", so a row must match both.
    if (!filters.isEmpty())
        sql += QStringLiteral(" where ") + filters.join(QStringLiteral(" and "));
    return Sql::select(db, sql, values, error);
}

} // namespace PhoneDirectory
