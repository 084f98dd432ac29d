// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/exchange/CustomerCursor.h"

#include "data/SqlUtil.h"

#include <QSqlError>

// Streams customers with their phone numbers by merging two forward-only queries: one over
// cust_info ordered by cust_id, and one over every cust_phone row ordered by cust_id, then rowid.
// The constructor only builds the optional group filter. open() must run before next(), because it
// counts the matching customers with that same filter, executes both queries and reads the first
// phone row into m_phoneRow. Each next() moves the phone query past ids below the current
// customer, which drops numbers of customers outside the filter, then collects the rows with an
// equal id and leaves out blank numbers. error() reports the customer query's error ahead of the
// phone query's.
CustomerCursor::CustomerCursor(const QSqlDatabase& db, const QStringList& columns, const QList<int>& groups)
    : m_db(db), m_columns(columns), m_customers(db), m_phones(db)
{
    if (!groups.isEmpty()) {
        QStringList ids;
        for (int id : groups)
            ids << QString::number(id); // integers read from the database, never text
        m_where = QStringLiteral(" where group_id in (%1)").arg(ids.join(u','));
    }
}

bool CustomerCursor::open(QString* error)
{
    const std::optional<QVariant> total =
        Sql::scalar(m_db, QStringLiteral("select count(*) from cust_info") + m_where, {}, error);
    if (!total)
        return false;
    m_total = total->toLongLong();
    m_customers.setForwardOnly(true);
    m_phones.setForwardOnly(true);
    QStringList select{QStringLiteral("cust_id")};
    select << m_columns;
    if (!Sql::exec(m_customers,
                   QStringLiteral("select ") + select.join(QStringLiteral(", ")) + QStringLiteral(" from cust_info") +
                       m_where + QStringLiteral(" order by cust_id"),
                   {}, error) ||
        !Sql::exec(m_phones, QStringLiteral("select cust_id, Tel, type from cust_phone order by cust_id, rowid"), {},
                   error))
        return false;
    m_phoneRow = m_phones.next();
    return true;
}

std::optional<CustomerCursor::Customer> CustomerCursor::next()
{
    if (!m_customers.next())
        return std::nullopt;
    Customer c;
    c.id = m_customers.value(0).toLongLong();
    for (int i = 0; i < m_columns.size(); ++i)
        c.values << m_customers.value(i + 1);
    while (m_phoneRow && m_phones.value(0).toLongLong() < c.id)
        m_phoneRow = m_phones.next();
    for (; m_phoneRow && m_phones.value(0).toLongLong() == c.id; m_phoneRow = m_phones.next()) {
        const QString tel = m_phones.value(1).toString().trimmed();
        if (!tel.isEmpty())
            c.phones.append({tel, m_phones.value(2)});
    }
    return c;
}

QString CustomerCursor::error() const
{
    if (m_customers.lastError().isValid())
        return Sql::errorText(m_customers.lastError());
    if (m_phones.lastError().isValid())
        return Sql::errorText(m_phones.lastError());
    return {};
}
