// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The customers' mobile numbers (cust_phone.type 1), as the SMS screens choose recipients.
namespace CustomerMobiles {

struct Recipient
{
    QString name;   // cust_name, trimmed
    QString number; // Tel, trimmed
};

struct CustomerEntry
{
    int custId = 0;
    QString name;
};

// The mobile numbers of one customer, in the order they were stored.
QStringList ofCustomer(const QSqlDatabase& db, int custId, QString* error = nullptr);
// The customers filed directly in a group, by id.
QList<CustomerEntry> customersOfGroup(const QSqlDatabase& db, int group, QString* error = nullptr);
// Every mobile number of the customers of a group, and of all customers.
QList<Recipient> ofGroup(const QSqlDatabase& db, int group, QString* error = nullptr);
QList<Recipient> ofEveryone(const QSqlDatabase& db, QString* error = nullptr);

} // namespace CustomerMobiles
