// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/KeysetQuery.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

class QSqlRecord;

// One row of SmsRecordTable as the records view and the customer pages show it.
struct SmsRecordRow
{
    qint64 SmsIndex = 0;
    QString SmsTime;
    QString Name;
    QString PhoneNumber;
    QString SmsContent;
    QString Status;
    QString CommName;
};

// What the records query asks for: the days `start` to `end` (both included) and pieces of the
// customer name and the number (trimmed; empty ones are left out).
struct SmsRecordCriteria
{
    QDate start;
    QDate end;
    QString name;
    QString number;
};

// The reading side of SmsRecordTable: the records view, its actions and the customer pages.
namespace SmsRecordLog {

// The messages of the criteria, newest first (SmsTime, then SmsIndex), read page by page. The
// texts are searched literally as substrings, the days as a half-open range of bound bounds.
KeysetQuery query(const SmsRecordCriteria& criteria);
BoundQuery countQuery(const SmsRecordCriteria& criteria);
SmsRecordRow readRow(const QSqlRecord& row);

// The messages exchanged with any of `numbers`, newest first, at most `limit`; one index range
// per number (ix_sms_number).
QList<SmsRecordRow> forNumbers(const QSqlDatabase& db, const QStringList& numbers, int limit,
                               QString* error = nullptr);

// Deletes the rows in one transaction: all or none.
bool remove(const QSqlDatabase& db, const QList<qint64>& indexes, QString* error);
// Files the row under a customer's name.
bool setName(const QSqlDatabase& db, qint64 index, const QString& name, QString* error);
// The customer one of whose numbers is exactly `number` (trimmed); nothing when none.
std::optional<int> customerWithNumber(const QSqlDatabase& db, const QString& number,
                                      QString* error = nullptr);

} // namespace SmsRecordLog
