// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/CustomerMobiles.h"

#include "data/SqlUtil.h"

#include <QSqlQuery>

namespace {

// Shared by ofGroup and ofEveryone: `condition` is pasted straight after "where b.type=1", so it
// must begin with " and", and its placeholders are bound from `values`. An empty condition gives
// every mobile number. Rows come per customer id, then in stored order, and a customer with two
// mobiles yields two entries with the same name.
QList<CustomerMobiles::Recipient> recipients(const QSqlDatabase& db, const QString& condition,
                                             const QVariantList& values, QString* error)
{
    QList<CustomerMobiles::Recipient> list;
    QSqlQuery q(db);
    if (!Sql::exec(q,
                   QStringLiteral(
                       "select a.cust_name, b.Tel from cust_info a join cust_phone b on a.cust_id=b.cust_id "
                       "where b.type=1") +
                       condition + QStringLiteral(" order by a.cust_id, b.rowid"),
                   values, error))
        return list;
    // Both the name and the number are trimmed here, unlike the names customersOfGroup returns.
    while (q.next())
        list.append({q.value(0).toString().trimmed(), q.value(1).toString().trimmed()});
    return list;
}

} // namespace

namespace CustomerMobiles {

// Only type 1 rows are read. When no mobile number is stored, the statement fails, or the id is
// unknown, the result is an empty list.
QStringList ofCustomer(const QSqlDatabase& db, int custId, QString* error)
{
    QStringList numbers;
    QSqlQuery q(db);
    if (!Sql::exec(q, QStringLiteral("select Tel from cust_phone where type=1 and cust_id=? order by rowid"),
                   {custId}, error))
        return numbers;
    while (q.next())
        numbers << q.value(0).toString().trimmed();
    return numbers;
}

QList<CustomerEntry> customersOfGroup(const QSqlDatabase& db, int group, QString* error)
{
    QList<CustomerEntry> list;
    QSqlQuery q(db);
    if (!Sql::exec(
            q, QStringLiteral("select cust_id, cust_name from cust_info where group_id=? order by cust_id"),
            {group}, error))
        return list;
    while (q.next())
        list.append({q.value(0).toInt(), q.value(1).toString()});
    return list;
}

// The leading space matters: the condition is joined to "b.type=1" with no separator.
QList<Recipient> ofGroup(const QSqlDatabase& db, int group, QString* error)
{
    return recipients(db, QStringLiteral(" and a.group_id=?"), {group}, error);
}

QList<Recipient> ofEveryone(const QSqlDatabase& db, QString* error)
{
    return recipients(db, QString(), {}, error);
}

} // namespace CustomerMobiles
