// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/CallLog.h"

#include "common/DateText.h"
#include "data/SqlUtil.h"
#include "telephony/CallLogRepository.h"
#include "telephony/CallerLookup.h"
#include "telephony/RecordingPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// The conditions of a call log statement and their values, in order.
BoundQuery conditions(const CallLogCriteria& criteria)
{
    // dayRange turns the inclusive days into a half-open text range. Because of `start_time<?`,
    // range.to must lie past the last moment of the end day.
    const DateText::DayRange range = DateText::dayRange(criteria.start, criteria.end);
    BoundQuery q;
    q.sql = QStringLiteral(" from call_info where start_time>=? and start_time<?");
    q.values << range.from << range.to;
    // Trimmed texts that end up empty add no condition at all, so blank boxes do not filter
    // anything.
    const QString name = criteria.name.trimmed();
    const QString number = criteria.number.trimmed();
    if (!name.isEmpty())
        q.andContains(QStringLiteral("cust_name"), name);
    if (!number.isEmpty())
        q.andContains(QStringLiteral("call_tel"), number);
    return q;
}

// The recording files a row may have left: the one rec_file names and its twin of the other
// kind (the compressor replaces a wave file by an mp3 of the same name).
QStringList recordingFiles(const QString& dataFolder, const CallLogRow& row)
{
    const QString stored = row.rec_file.trimmed();
    // Only rows marked as recorded (if_record 1) and with a non-empty name can have files.
    if (row.if_record != 1 || stored.isEmpty())
        return {};
    const QString path = RecordingPaths::resolve(dataFolder, stored);
    const QFileInfo info(path);
    // completeBaseName drops only the last suffix. So ".../rec/a.wav" gives the list a.wav, a.mp3,
    // while a name with any other extension is listed together with both twins.
    const QString base = info.path() + u'/' + info.completeBaseName();
    QStringList files{path};
    for (const QString& twin : {base + QStringLiteral(".mp3"), base + QStringLiteral(".wav")})
        if (twin != path)
            files << twin;
    return files;
}

// A row of selectedColumns() from a statement or a record read from one.
template <typename Source> CallLogRow rowFrom(const Source& q)
{
    CallLogRow row;
    // These indexes follow selectedColumns() position by position; changing either one without the
    // other would read the wrong column into a field.
    row.call_id = q.value(0).toInt();
    row.start_time = q.value(1).toString();
    row.end_time = q.value(2).toString();
    row.cust_name = q.value(3).toString();
    row.call_tel = q.value(4).toString();
    row.call_type = q.value(5).toInt();
    row.status = q.value(6).toInt();
    row.if_record = q.value(7).toInt();
    row.rec_file = q.value(8).toString();
    row.remark = q.value(9).toString();
    const QVariant custId = q.value(10);
    // A NULL cust_id becomes the -999 marker, the same value fromRecord uses for a record without
    // a customer.
    row.cust_id = custId.isNull() ? -999 : custId.toInt();
    row.line_no = q.value(11).toInt();
    row.call_dur = q.value(12);
    row.GuiShuDi = q.value(13).toString();
    return row;
}

} // namespace

CallLogRow CallLogRow::fromRecord(const CallRecord& record)
{
    CallLogRow row;
    row.call_id = record.call_id;
    row.start_time = DateText::toDbText(record.start_time);
    row.end_time = DateText::toDbText(record.end_time);
    // A record without a customer id gets no name, even if the record carries one.
    row.cust_name = record.cust_id ? record.cust_name : QString();
    row.call_tel = record.call_tel;
    row.call_type = record.call_type;
    row.status = record.status;
    row.if_record = record.if_record;
    row.rec_file = record.rec_file;
    row.remark = record.remark;
    row.cust_id = record.cust_id.value_or(-999);
    row.line_no = record.line_no;
    row.call_dur = record.call_dur;
    row.GuiShuDi = record.GuiShuDi;
    return row;
}

namespace CallLog {

QString selectedColumns()
{
    // The column order here is the contract with rowFrom's indexes and with the "a." prefixing in
    // unreturnedCalls.
    return QStringLiteral("call_id, start_time, end_time, cust_name, call_tel, call_type, status, if_record, "
                          "rec_file, remark, cust_id, line_no, call_dur, GuiShuDi");
}

KeysetQuery query(const CallLogCriteria& criteria)
{
    // call_id breaks ties between calls with the same start_time, so paging by key never skips or
    // repeats a row.
    return KeysetQuery::newestFirst(selectedColumns(), conditions(criteria), QStringLiteral("start_time"),
                                    QStringLiteral("call_id"));
}

BoundQuery countQuery(const CallLogCriteria& criteria)
{
    // Built from the same conditions as query(), so the count matches what the list can eventually
    // read.
    return countOf(conditions(criteria));
}

CallLogRow readRow(const QSqlQuery& query)
{
    return rowFrom(query);
}

CallLogRow readRow(const QSqlRecord& row)
{
    return rowFrom(row);
}

QString durationText(const QVariant& seconds)
{
    return CallerLookup::durationText(seconds);
}

QString typeText(int callType)
{
    switch (callType) {
    case 0:
        return QStringLiteral("来电");
    case 1:
        return QStringLiteral("呼出");
    default:
        return QStringLiteral("留言");
    }
}

QString statusText(int callType, int status)
{
    if (callType == 0)
        return status == 0 ? QStringLiteral("未接") : status == 1 ? QStringLiteral("已接") : QStringLiteral("拒接");
    if (callType == 2)
        return status == 0 ? QStringLiteral("未收听") : QStringLiteral("已收听");
    return QStringLiteral("呼出");
}

std::optional<bool> deleteCalls(const QSqlDatabase& db, const QString& dataFolder,
                                const QList<CallLogRow>& rows, const QDate& today, QString* error,
                                QStringList* refused)
{
    // start_time is stored as "yyyy-MM-dd HH:mm:ss", so a date prefix is enough to tell whether a
    // row started today.
    const QString todayText = today.toString(QStringLiteral("yyyy-MM-dd"));
    bool touchesToday = false;
    const bool ok = Sql::inTransaction(
        db,
        [&](QString* err) {
            for (const CallLogRow& row : rows) {
                // The first failing delete ends the loop and the transaction with its error; the
                // header promises that nothing is deleted in that case.
                if (!Sql::exec(db, QStringLiteral("delete from call_info where call_id=?"), {row.call_id}, err))
                    return false;
                if (row.start_time.startsWith(todayText))
                    touchesToday = true;
            }
            return true;
        },
        error);
    // Returns before touching any file, so a failed transaction leaves every recording in place.
    if (!ok)
        return std::nullopt;
    // The rows are gone for good: only now may their recordings go.
    for (const CallLogRow& row : rows)
        for (const QString& file : recordingFiles(dataFolder, row)) {
            const QFileInfo info(file);
            // A broken link reports exists() false but isSymLink() true, so it is not skipped.
            // Because isFile() is false for it, it ends up in *refused.
            if (!info.exists() && !info.isSymLink())
                continue;
            // isFile() follows links, and the folder check decides what may go. The result of
            // remove is ignored, so a file that cannot be deleted does not stop the loop.
            if (info.isFile() && RecordingPaths::isInsideRecordings(dataFolder, file))
                QFile::remove(file);
            else if (refused)
                refused->append(file);
        }
    return touchesToday;
}

bool setCustomer(const QSqlDatabase& db, int callId, int custId, const QString& custName, QString* error)
{
    return Sql::exec(db, QStringLiteral("update call_info set cust_id=?, cust_name=? where call_id=?"),
                     {custId, Sql::textOrEmpty(custName), callId}, error);
}

bool addNumberToSpecialList(const QSqlDatabase& db, const QString& tel, int custId, const QString& custName,
                            SpecialList list, QString* error)
{
    const int type = int(list);
    return Sql::inTransaction(
        db,
        [&](QString* err) {
            // The delete first removes earlier entries of the same number and list, so the number
            // ends up with one entry; && skips the insert when the delete fails.
            return Sql::exec(db, QStringLiteral("delete from spec_phone where tel=? and type=?"), {tel, type},
                             err) &&
                   Sql::exec(db,
                             QStringLiteral(
                                 "insert into spec_phone(tel, cust_id, cust_name, type) values(?, ?, ?, ?)"),
                             {tel, custId, Sql::textOrEmpty(custName), type}, err);
        },
        error);
}

namespace {

// Today's missed calls not followed by a call that reached the caller. ix_call_info_start finds
// today's rows and ix_call_info_tel(call_tel, start_time) answers each "followed by" at once.
QString unreturnedConditions()
{
    // b is another call (a different call_id) to or from the same number that started at or after
    // the missed call and was either outgoing or answered. For example, a 09:00 miss answered back
    // at 09:30 is dropped, but an outgoing call at 08:00 does not clear it.
    return QStringLiteral(
        " from call_info a where a.start_time>=? and a.start_time<? and a.call_type=0 and a.status=0 "
        "and a.call_tel<>'' and not exists (select 1 from call_info b where b.call_tel=a.call_tel "
        "and b.start_time>=a.start_time and b.call_id<>a.call_id "
        "and (b.call_type=1 or (b.call_type=0 and b.status=1)))");
}

} // namespace

QList<CallLogRow> unreturnedCalls(const QSqlDatabase& db, const QDate& today, QString* error)
{
    const DateText::DayRange range = DateText::dayRange(today, today);
    QString columns = selectedColumns();
    // The subquery also reads call_info, so every column needs the "a." alias. This replace adds
    // it after each comma, and the literal "select a." covers the first column.
    columns.replace(QStringLiteral(", "), QStringLiteral(", a."));
    QSqlQuery q = Sql::select(db,
                              QStringLiteral("select a.") + columns + unreturnedConditions() +
                                  QStringLiteral(" order by a.start_time desc"),
                              {range.from, range.to}, error);
    QList<CallLogRow> rows;
    while (q.next())
        rows << readRow(q);
    return rows;
}

std::optional<int> unreturnedCount(const QSqlDatabase& db, const QDate& today, QString* error)
{
    const DateText::DayRange range = DateText::dayRange(today, today);
    // Uses the same conditions as unreturnedCalls, so the count and the list agree; a failed query
    // gives an empty result instead of 0.
    const auto n = Sql::scalar(db, QStringLiteral("select count(*)") + unreturnedConditions(), {range.from, range.to},
                               error);
    if (!n)
        return std::nullopt;
    return n->toInt();
}

} // namespace CallLog
