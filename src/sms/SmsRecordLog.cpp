// SPDX-License-Identifier: GPL-3.0-or-later
#include "sms/SmsRecordLog.h"

#include "common/DateText.h"
#include "data/SqlUtil.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// The column order matches the indexes rowFrom reads (0 is SmsIndex, 6 is CommName), so changing
// one means changing the other; forNumbers selects the same list in each of its unions.
const QString Columns = QStringLiteral("SmsIndex, SmsTime, Name, PhoneNumber, SmsContent, Status, CommName");

// The shared from/where part, so the paged query and the count filter exactly the same rows.
BoundQuery conditions(const SmsRecordCriteria& criteria)
{
    // Both ends are bound as values; the end is exclusive (SmsTime<?), so the last day is covered
    // only as far as dayRange's upper bound reaches.
    const DateText::DayRange range = DateText::dayRange(criteria.start, criteria.end);
    BoundQuery q;
    q.sql = QStringLiteral(" from SmsRecordTable where SmsTime>=? and SmsTime<?");
    q.values << range.from << range.to;
    const QString name = criteria.name.trimmed();
    const QString number = criteria.number.trimmed();
    // A name or number that is blank after trimming adds no condition, so empty criteria match
    // every row in the days.
    if (!name.isEmpty())
        q.andContains(QStringLiteral("Name"), name);
    if (!number.isEmpty())
        q.andContains(QStringLiteral("PhoneNumber"), number);
    return q;
}

// A template so that a QSqlRecord (readRow, the paged model) and a live QSqlQuery (forNumbers)
// share one reader; both provide value(int).
template <typename Source> SmsRecordRow rowFrom(const Source& q)
{
    SmsRecordRow row;
    row.SmsIndex = q.value(0).toLongLong();
    row.SmsTime = q.value(1).toString();
    row.Name = q.value(2).toString();
    row.PhoneNumber = q.value(3).toString();
    row.SmsContent = q.value(4).toString();
    row.Status = q.value(5).toString();
    row.CommName = q.value(6).toString();
    return row;
}

} // namespace

namespace SmsRecordLog {

KeysetQuery query(const SmsRecordCriteria& criteria)
{
    // SmsIndex follows SmsTime in the ordering, so rows with the same time still have a fixed
    // order from one page to the next.
    return KeysetQuery::newestFirst(Columns, conditions(criteria), QStringLiteral("SmsTime"),
                                    QStringLiteral("SmsIndex"));
}

BoundQuery countQuery(const SmsRecordCriteria& criteria)
{
    // Built from the same conditions as query, so the total in the footer counts the rows being
    // paged.
    return countOf(conditions(criteria));
}

SmsRecordRow readRow(const QSqlRecord& row)
{
    return rowFrom(row);
}

// Numbers are trimmed, blank ones dropped and repeats kept once: {" 138", "138", ""} becomes
// {"138"}, which gives one select and one bound value.
QList<SmsRecordRow> forNumbers(const QSqlDatabase& db, const QStringList& numbers, int limit, QString* error)
{
    QList<SmsRecordRow> rows;
    QStringList distinct;
    for (const QString& n : numbers)
        if (!n.trimmed().isEmpty() && !distinct.contains(n.trimmed()))
            distinct << n.trimmed();
    // With no usable number, no statement is run and the list is empty.
    if (distinct.isEmpty())
        return rows;
    // One "PhoneNumber=?" per number: each an index range, merged newest first.
    QStringList parts;
    QVariantList values;
    for (const QString& n : std::as_const(distinct)) {
        parts << QStringLiteral("select ") + Columns +
                     QStringLiteral(" from SmsRecordTable where PhoneNumber=?");
        values << n;
    }
    // The limit is bound last because its placeholder comes after every PhoneNumber=? in the
    // joined text.
    values << limit;
    QSqlQuery q(db);
    // On failure, an empty list comes back in place of partial rows.
    if (!Sql::exec(q,
                   QStringLiteral("select * from (") + parts.join(QStringLiteral(" union all ")) +
                       QStringLiteral(") order by SmsTime desc, SmsIndex desc limit ?"),
                   values, error))
        return {};
    while (q.next())
        rows << rowFrom(q);
    return rows;
}

bool remove(const QSqlDatabase& db, const QList<qint64>& indexes, QString* error)
{
    // Every delete runs inside one Sql::inTransaction call; the first failing delete returns false
    // and stops the loop. An empty list runs no statement and returns true.
    return Sql::inTransaction(
        db,
        [&](QString* err) {
            for (qint64 index : indexes)
                if (!Sql::exec(db, QStringLiteral("delete from SmsRecordTable where SmsIndex=?"), {index},
                               err))
                    return false;
            return true;
        },
        error);
}

bool setName(const QSqlDatabase& db, qint64 index, const QString& name, QString* error)
{
    // Only Name changes; the row is found by SmsIndex alone.
    return Sql::exec(db, QStringLiteral("update SmsRecordTable set Name=? where SmsIndex=?"), {name, index},
                     error);
}

std::optional<int> customerWithNumber(const QSqlDatabase& db, const QString& number, QString* error)
{
    // The number is trimmed and must match Tel exactly; with several matching customers, "limit 1"
    // keeps whichever row the engine returns first.
    const auto id = Sql::scalar(db, QStringLiteral("select cust_id from cust_phone where Tel=? limit 1"),
                                {number.trimmed()}, error);
    // This covers a failed query, no row, and a row whose cust_id is NULL, so each of these gives
    // nullopt.
    if (!id || id->isNull() || !id->isValid())
        return std::nullopt;
    return id->toInt();
}

} // namespace SmsRecordLog
