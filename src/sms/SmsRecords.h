// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

// Statuses of SmsRecordTable.Status.
namespace SmsStatus {
inline const QString Received = QStringLiteral("接收");
inline const QString Sent = QStringLiteral("发送成功");
inline const QString Failed = QStringLiteral("发送失败");
} // namespace SmsStatus

struct SmsRecord
{
    QDateTime time;  // when the row is stored
    QString number;  // the other party, without "+86"
    QString content; // one line: "~" for a line feed
    QString status;
    QString commName; // the slot's Port
};

// The rows of SmsRecordTable the gateway writes, on the connection of the thread that writes.
class SmsRecords
{
public:
    explicit SmsRecords(QSqlDatabase db);

    // Stores one row with the customer's name for the number. Its SmsIndex is the maximum plus
    // one, taken in the same statement, so the two slot workers (each with its own connection)
    // never hand out one number twice.
    bool add(const SmsRecord& record, QString* error);
    // The customer whose stored number ends with `number`; empty when none.
    QString customerName(const QString& number) const;

private:
    QSqlDatabase m_db;
};
