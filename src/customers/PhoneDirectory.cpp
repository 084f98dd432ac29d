// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/PhoneDirectory.h"

#include <QSqlError>
#include <algorithm>

namespace PhoneDirectory {

namespace {

QString contains(const QString& text)
{
    return QLatin1Char('%') + text + QLatin1Char('%');
}

QSqlQuery run(const QSqlDatabase& db, const QString& sql, const QVariantList& values, QString* error)
{
    QSqlQuery q(db);
    bool ok = q.prepare(sql);
    if (ok) {
        for (const QVariant& v : values)
            q.addBindValue(v);
        ok = q.exec();
    }
    if (error)
        *error = ok ? QString() : q.lastError().text();
    return q;
}

} // namespace

std::optional<MobileSegment> findMobile(const QSqlDatabase& db, const QString& typed)
{
    const QString number = typed.trimmed();
    if (!number.startsWith(QLatin1Char('1')))
        return std::nullopt;
    // The segment is read from the first 7 characters; a shorter number reads as the smaller
    // integer it is and simply finds no segment.
    const QString head = number.left(7);
    if (!std::all_of(head.begin(), head.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    MobileSegment segment;
    if (!FindMobileSegment(db, head.toLongLong(), &segment))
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
    if (!code.trimmed().isEmpty())
        return run(db, select + QStringLiteral(" where area_code = ?"), {code.trimmed()}, error);
    if (!city.trimmed().isEmpty())
        return run(db, select + QStringLiteral(" where name like ?"), {contains(city.trimmed())}, error);
    if (!province.trimmed().isEmpty())
        return run(db, select + QStringLiteral(" where province like ?"), {contains(province.trimmed())},
                   error);
    return run(db, select, {}, error);
}

QSqlQuery selectCommonPhones(const QSqlDatabase& db, const QString& number, const QString& remark,
                             QString* error)
{
    QString sql = QStringLiteral("select acc_nbr,remark from common_phone");
    QStringList filters;
    QVariantList values;
    if (!number.trimmed().isEmpty()) {
        filters << QStringLiteral("acc_nbr like ?");
        values << contains(number.trimmed());
    }
    if (!remark.trimmed().isEmpty()) {
        filters << QStringLiteral("remark like ?");
        values << contains(remark.trimmed());
    }
    if (!filters.isEmpty())
        sql += QStringLiteral(" where ") + filters.join(QStringLiteral(" and "));
    return run(db, sql, values, error);
}

} // namespace PhoneDirectory
