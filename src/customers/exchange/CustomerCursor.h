// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// Reads customers for an export one at a time, each with its numbers in stored order: two
// forward passes in customer order, merged, instead of a query per customer, so a million
// customers stream through in constant memory.
class CustomerCursor
{
public:
    struct Phone
    {
        QString tel;
        QVariant type;
    };
    struct Customer
    {
        qint64 id = 0;
        QList<QVariant> values; // the columns asked for, in order
        QList<Phone> phones;
    };

    // Every customer, or those of `groups` when it is not empty. `columns` are cust_info column
    // names chosen by the program, never by the user.
    CustomerCursor(const QSqlDatabase& db, const QStringList& columns, const QList<int>& groups);

    // False with the engine's text when a statement failed.
    bool open(QString* error);
    // How many customers the cursor goes through.
    qint64 total() const { return m_total; }
    // The next customer; empty at the end or on a read error (error() then says so).
    std::optional<Customer> next();
    QString error() const;

private:
    QSqlDatabase m_db;
    QStringList m_columns;
    QString m_where;
    QSqlQuery m_customers;
    QSqlQuery m_phones;
    bool m_phoneRow = false;
    qint64 m_total = 0;
};
