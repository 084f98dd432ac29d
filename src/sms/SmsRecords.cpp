// SPDX-License-Identifier: GPL-3.0-or-later
#include "sms/SmsRecords.h"

#include "common/DateText.h"
#include "data/SqlUtil.h"
#include "telephony/CallerLookup.h"

SmsRecords::SmsRecords(QSqlDatabase db) : m_db(std::move(db)) {}

QString SmsRecords::customerName(const QString& number) const
{
    // The number goes through CallerLookup::nationalNumber before the lookup. No match gives an
    // empty name.
    const auto match = CallerLookup::findCustomer(m_db, CallerLookup::nationalNumber(number));
    return match ? match->custName : QString();
}

bool SmsRecords::add(const SmsRecord& record, QString* error)
{
    // The coalesce makes the first row on an empty table get SmsIndex 1. The name and content go
    // through Sql::textOrEmpty before binding.
    return Sql::exec(
        m_db,
        QStringLiteral("insert into SmsRecordTable(SmsIndex,SmsTime,Name,PhoneNumber,SmsContent,Status,"
                       "CommName) select coalesce(max(max(SmsIndex),0),0)+1,?,?,?,?,?,? "
                       "from SmsRecordTable"),
        {DateText::toDbText(record.time), Sql::textOrEmpty(customerName(record.number)), record.number,
         Sql::textOrEmpty(record.content), record.status, record.commName},
        error);
}
