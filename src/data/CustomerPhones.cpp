// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/CustomerPhones.h"

#include "data/SqlUtil.h"

#include <QList>
#include <QSqlQuery>
#include <algorithm>

// Reverses by code point rather than by UTF-16 unit, so a surrogate pair keeps its order. Example:
// "0571" becomes "1750".
QString CustomerPhones::reversedNumber(const QString& tel)
{
    QList<uint> chars = tel.toUcs4();
    std::reverse(chars.begin(), chars.end());
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), chars.size());
}

bool CustomerPhones::insert(const QSqlDatabase& db, const CustomerPhoneRow& phone, QString* error)
{
    return Sql::exec(db,
                     QStringLiteral("insert into cust_phone(Tel,tel_rev,type,cust_id,if_ext,tel_type_id,presave1) "
                                    "values(?,?,?,?,?,?,?)"),
                     {phone.tel, reversedNumber(phone.tel), phone.type, phone.custId, phone.ifExt, phone.telTypeId,
                      phone.presave1},
                     error);
}

bool CustomerPhones::setNumber(const QSqlDatabase& db, qint64 rowId, const QString& tel, QString* error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("update cust_phone set Tel=?, tel_rev=? where rowid=?"));
    q.addBindValue(tel);
    q.addBindValue(reversedNumber(tel));
    q.addBindValue(rowId);
    if (!Sql::exec(q, error))
        return false;
    // Zero affected rows means that rowid no longer exists.
    if (q.numRowsAffected() == 1)
        return true;
    if (error)
        *error = QStringLiteral("该电话号码记录已不存在。");
    return false;
}

// Reads forward-only and updates rows one by one. The first failure stops the loop, and rows
// already updated keep their new tel_rev.
bool CustomerPhones::refreshAllReversed(const QSqlDatabase& db, QString* error)
{
    QSqlQuery read(db);
    read.setForwardOnly(true);
    if (!read.prepare(QStringLiteral("select rowid, Tel from cust_phone where Tel is not null")) ||
        !Sql::exec(read, error))
        return false;
    QSqlQuery write(db);
    write.prepare(QStringLiteral("update cust_phone set tel_rev=? where rowid=?"));
    while (read.next()) {
        write.addBindValue(reversedNumber(read.value(1).toString()));
        write.addBindValue(read.value(0));
        if (!Sql::exec(write, error))
            return false;
    }
    return true;
}

CustomerPhones::SuffixRange CustomerPhones::suffixRange(const QString& number)
{
    const QString from = reversedNumber(number);
    // The upper bound is the reversed number with its last character raised by one. Example: for
    // "123", from = "321" and to = "322", so every tel_rev that starts with "321" falls in [from,
    // to). The number must not be empty, because back() is read.
    return {from, from.left(from.size() - 1) + QChar(char16_t(from.back().unicode() + 1))};
}
