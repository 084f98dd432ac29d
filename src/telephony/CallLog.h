// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "customers/CustomerRecords.h"
#include "data/KeysetQuery.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>

class QSqlRecord;
struct CallRecord;

// One call_info row as the call log lists it.
struct CallLogRow
{
    int call_id = 0;
    QString start_time; // stored text "yyyy-MM-dd HH:mm:ss"
    QString end_time;
    QString cust_name;
    QString call_tel;
    int call_type = 0;
    int status = 0;
    int if_record = 0;
    QString rec_file;
    QString remark;
    int cust_id = -999; // -999: not a known customer (also for a row stored without one)
    int line_no = 0;
    QVariant call_dur; // seconds; null when not stored
    QString GuiShuDi;

    static CallLogRow fromRecord(const CallRecord& record);
};

// What the call log query asks for: the days `start` to `end` (both included) and pieces of the
// customer name and the number (trimmed; empty ones are left out).
struct CallLogCriteria
{
    QDate start;
    QDate end;
    QString name;
    QString number;
};

namespace CallLog {

// The columns every call log statement selects, in CallLogRow order.
QString selectedColumns();
// The calls of the criteria, newest first (by start_time, then call_id), for a list that reads
// them page by page; as a BoundQuery the whole statement. The texts are searched literally as
// substrings (quotes, "%" and "_" match themselves; ASCII letters regardless of case).
KeysetQuery query(const CallLogCriteria& criteria);
// How many rows query() lists.
BoundQuery countQuery(const CallLogCriteria& criteria);
// Reads the current row of a statement that selects selectedColumns().
CallLogRow readRow(const QSqlQuery& query);
CallLogRow readRow(const QSqlRecord& row);

// Texts of the grid.
// "59秒", "1分0秒", "62分5秒"; empty counts as 0 (the rule of the call windows' calls page).
QString durationText(const QVariant& seconds);
QString typeText(int callType);                // "来电", "呼出", "留言"
QString statusText(int callType, int status);  // "未接", "已接", "拒接", "未收听", "已收听", "呼出"
// An incoming call nobody answered: drawn on yellow.
inline bool isMissed(const CallLogRow& row) { return row.call_type == 0 && row.status == 0; }

// Deletes the calls and then their recordings (the file rec_file names and its wave or mp3
// twin: a later call that takes the same id must never play a deleted caller's voice). The rows
// go in one transaction; a recording that is missing or cannot be removed does not stop the
// deletion. A file that does not lie inside the recordings folder (a rec_file such as
// "../data/calllog2.db", a full path elsewhere or a link out of the folder) is never deleted: it
// is listed in *refused. Returns whether one of the rows started on `today`; empty with the
// engine's text on failure, and then nothing is deleted.
std::optional<bool> deleteCalls(const QSqlDatabase& db, const QString& dataFolder,
                                const QList<CallLogRow>& rows, const QDate& today, QString* error,
                                QStringList* refused = nullptr);

// The customer a call is filed under.
bool setCustomer(const QSqlDatabase& db, int callId, int custId, const QString& custName, QString* error);

// Puts one number on a special list: its old rows of that list are replaced by one row with the
// call's customer. Both steps run in one transaction, so a failure leaves the list as it was.
bool addNumberToSpecialList(const QSqlDatabase& db, const QString& tel, int custId, const QString& custName,
                            SpecialList list, QString* error);

// Today's missed incoming calls (call_type 0, status 0) that no later answered incoming call
// from, or outgoing call to, the same number has followed: the calls still to be returned,
// newest first.
QList<CallLogRow> unreturnedCalls(const QSqlDatabase& db, const QDate& today, QString* error = nullptr);
// How many there are, without reading the rows.
std::optional<int> unreturnedCount(const QSqlDatabase& db, const QDate& today, QString* error = nullptr);

} // namespace CallLog
