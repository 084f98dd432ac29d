// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/CalendarStore.h"

#include "common/DateText.h"
#include "data/Keys.h"
#include "data/SqlUtil.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <climits>

namespace {

// The order matters: entryFromRow reads these by position 0 to 16, valuesOf gives all but ID in
// this order, and the insert has one placeholder for each of the 17 columns.
const char* const Columns =
    "ID,ParentID,Type,Start,Finish,Options,Caption,RecurrenceIndex,Location,Message,ReminderDate,"
    "ReminderMinutes,State,LabelColor,cust_id,cust_name,ical_uid";

// Local times of stored texts. The day's offset from UTC is asked of the time zone once per day
// and the times of that day are made with it: the C library looks the zone up again on every
// conversion, which costs more than reading the rows when a month of them is read while the user
// pages. A day on which the offset changes (daylight saving) takes the general way.
class LocalTimes
{
public:
    // Offsets are cached per date. A date whose offset at 00:00 and at 23:59:59 agree gets times
    // with that fixed offset. A date whose offset differs gets the Changing marker, and its times
    // are converted by the local zone each time.
    QDateTime make(QDate date, QTime time)
    {
        auto it = m_offsets.constFind(date);
        if (it == m_offsets.constEnd()) {
            const int atStart = QDateTime(date, QTime(0, 0)).offsetFromUtc();
            const int atEnd = QDateTime(date, QTime(23, 59, 59)).offsetFromUtc();
            it = m_offsets.insert(date, atStart == atEnd ? atStart : Changing);
        }
        return *it == Changing ? QDateTime(date, time) : QDateTime(date, time, Qt::OffsetFromUTC, *it);
    }

    // The stored form read digit by digit; other forms go the general way.
    QDateTime fromStored(const QVariant& value)
    {
        // Only text shaped like yyyy-MM-dd HH:mm:ss, with its separators in place, takes the fast
        // way.
        const QString t = value.toString();
        if (t.size() == 19 && t[4] == u'-' && t[7] == u'-' && t[10] == u' ' && t[13] == u':' && t[16] == u':') {
            // n gives -1 for any non-digit, which makes the QDate or QTime invalid, so such text
            // falls through to DateText::fromAnyText.
            auto n = [&t](int at, int len) {
                int v = 0;
                for (int i = at; i < at + len; ++i) {
                    const int d = t[i].unicode() - '0';
                    if (d < 0 || d > 9)
                        return -1;
                    v = v * 10 + d;
                }
                return v;
            };
            const QDate date(n(0, 4), n(5, 2), n(8, 2));
            const QTime time(n(11, 2), n(14, 2), n(17, 2));
            if (date.isValid() && time.isValid())
                return make(date, time);
        }
        return DateText::fromAnyText(t);
    }

private:
    // INT_MIN lies far outside any real offset in seconds, so it can stand for a day whose offset
    // changes.
    static constexpr int Changing = INT_MIN;
    QHash<QDate, int> m_offsets;
};

// One LocalTimes is passed in per query, so the offset cache lives for the whole read.
CalendarEntry entryFromRow(const QSqlQuery& q, LocalTimes& times)
{
    CalendarEntry e;
    e.id = q.value(0).toInt();
    e.parentId = q.value(1);
    e.type = q.value(2).toInt();
    e.start = times.fromStored(q.value(3));
    e.finish = times.fromStored(q.value(4));
    e.options = q.value(5).toInt();
    e.caption = q.value(6).toString();
    // A NULL RecurrenceIndex is read as -1, the value newly made birthday memos also store.
    e.recurrenceIndex = q.value(7).isNull() ? -1 : q.value(7).toInt();
    e.location = q.value(8).toString();
    e.message = q.value(9).toString();
    e.reminderDate = times.fromStored(q.value(10));
    e.reminderMinutes = q.value(11).toInt();
    e.state = q.value(12).toInt();
    // A NULL LabelColor is read as the default colour rather than 0.
    e.labelColor = q.value(13).isNull() ? CalendarEntry::DefaultLabelColor : q.value(13).toLongLong();
    e.custId = q.value(14);
    e.custName = q.value(15).toString();
    e.uid = q.value(16).toString();
    return e;
}

// The values of every column but ID, in the order of Columns.
QVariantList valuesOf(const CalendarEntry& e)
{
    // Null parent and customer ids are bound as typed integer NULLs. A missing finish is stored as
    // the start, so Finish is written whenever Start is.
    return {e.parentId.isNull() ? QVariant(QMetaType::fromType<int>()) : e.parentId,
            e.type,
            DateText::toDbText(e.start),
            DateText::toDbText(e.finish.isValid() ? e.finish : e.start),
            e.options,
            Sql::textOrEmpty(e.caption),
            e.recurrenceIndex,
            Sql::textOrEmpty(e.location),
            Sql::textOrEmpty(e.message),
            DateText::toDbText(e.reminderDate),
            e.reminderMinutes,
            e.state,
            e.labelColor,
            e.custId.isNull() ? QVariant(QMetaType::fromType<int>()) : e.custId,
            Sql::textOrNull(e.custName),
            Sql::textOrNull(e.uid)};
}

// The stored text of the start of `day`. It serves as the lower bound of the birthday dedupe and
// as the cutoff of removeOld.
QString midnight(QDate day)
{
    return DateText::toDbText(QDateTime(day, QTime(0, 0)));
}

} // namespace

QString CalendarStore::birthdayCaption(const QString& custName)
{
    // The dedupe matches the whole caption with the customer id, so a customer whose name changed
    // gets a new memo even if one was made today under the old name.
    return custName + QStringLiteral(" －今天生日");
}

// On failure, `work` sets its own error text. A failed COMMIT is followed by a ROLLBACK, so no
// write is left half done either way.
bool CalendarStore::inWriteTransaction(const std::function<bool(QString*)>& work, QString* error) const
{
    // BEGIN IMMEDIATE takes the write lock before anything is read, so what the work reads (the
    // highest ID) cannot change under it; another writer waits for the busy timeout.
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        if (error)
            *error = Sql::errorText(q.lastError());
        return false;
    }
    if (!work(error)) {
        q.exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    if (!q.exec(QStringLiteral("COMMIT"))) {
        if (error)
            *error = Sql::errorText(q.lastError());
        q.exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    return true;
}

bool CalendarStore::insertLocked(CalendarEntry& entry, QString* error) const
{
    // This must run inside inWriteTransaction, so that the key it reads stays free until the row
    // is committed.
    const std::optional<int> next = Keys::nextKey(m_db, KeyColumn::DateInfo);
    if (!next) {
        if (error)
            *error = Sql::errorText(m_db.lastError());
        return false;
    }
    // The new ID comes first, then the 16 other values in Columns order.
    QVariantList values{*next};
    values += valuesOf(entry);
    if (!Sql::exec(m_db,
                   QStringLiteral("insert into date_info(%1) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
                       .arg(QLatin1String(Columns)),
                   values, error))
        return false;
    // The id is set only once the row is written.
    entry.id = *next;
    return true;
}

bool CalendarStore::insert(CalendarEntry& entry, QString* error) const
{
    // The insert works on a copy, so the caller's entry gets an id only after the COMMIT has
    // succeeded.
    CalendarEntry stored = entry;
    if (!inWriteTransaction([&](QString* err) { return insertLocked(stored, err); }, error))
        return false;
    entry.id = stored.id;
    return true;
}

bool CalendarStore::update(const CalendarEntry& entry, QString* error) const
{
    // ID goes last to bind to "where ID=?" after the 16 set columns.
    QVariantList values = valuesOf(entry);
    values << entry.id;
    const auto changed = Sql::execCountingRows(
        m_db,
        QStringLiteral("update date_info set ParentID=?,Type=?,Start=?,Finish=?,Options=?,Caption=?,"
                       "RecurrenceIndex=?,Location=?,Message=?,ReminderDate=?,ReminderMinutes=?,State=?,"
                       "LabelColor=?,cust_id=?,cust_name=?,ical_uid=? where ID=?"),
        values, error);
    // Zero changed rows means no row has that ID. This text is set only when the statement itself
    // ran, and both cases return false.
    if (changed && *changed == 0 && error)
        *error = QStringLiteral("该备忘录已被删除。");
    return changed && *changed > 0;
}

bool CalendarStore::remove(int id, QString* error) const
{
    return Sql::exec(m_db, QStringLiteral("delete from date_info where ID=?"), {id}, error);
}

std::optional<QList<CalendarEntry>> CalendarStore::selectEntries(const QString& where, const QVariantList& values,
                                                                 QString* error) const
{
    // Forward only: the rows are read once, and a month of them is read while the user pages.
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!Sql::exec(q, QStringLiteral("select %1 from date_info where %2").arg(QLatin1String(Columns), where), values,
                   error))
        return std::nullopt;
    QList<CalendarEntry> entries;
    // One offset cache serves every row of this query.
    LocalTimes times;
    while (q.next())
        entries << entryFromRow(q, times);
    return entries;
}

std::optional<QList<CalendarEntry>> CalendarStore::briefEntriesShownIn(const QDateTime& from, const QDateTime& to,
                                                                       QString* error) const
{
    // Every column named here is in ix_date_info_view, in the order of the index.
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    // Start>=from-MaxSpanDays keeps the read to a range of the Start index. The OR condition keeps
    // an earlier start only if its finish lies after `from`. For example, 22:00 the evening before
    // to 07:00 passes, because the finish is after midnight. An entry starting more than 31 days
    // before `from` is not returned, even if it lasts into the range.
    if (!Sql::exec(q,
                   QStringLiteral("select ID,Start,Finish,Options,Caption,LabelColor from date_info "
                                  "where Start>=? and Start<? and (Start>=? or Finish>?) order by Start, ID"),
                   {DateText::toDbText(from.addDays(-MaxSpanDays)), DateText::toDbText(to),
                    DateText::toDbText(from), DateText::toDbText(from)},
                   error))
        return std::nullopt;
    QList<CalendarEntry> entries;
    LocalTimes times;
    while (q.next()) {
        CalendarEntry e;
        e.id = q.value(0).toInt();
        e.start = times.fromStored(q.value(1));
        e.finish = times.fromStored(q.value(2));
        e.options = q.value(3).toInt();
        e.caption = q.value(4).toString();
        e.labelColor = q.value(5).isNull() ? CalendarEntry::DefaultLabelColor : q.value(5).toLongLong();
        entries << e;
    }
    return entries;
}

std::optional<CalendarEntry> CalendarStore::entry(int id, QString* error) const
{
    const auto found = selectEntries(QStringLiteral("ID=?"), {id}, error);
    // An unknown ID gives the same empty result as a failed query, but this method writes no error
    // text for it.
    if (!found || found->isEmpty())
        return std::nullopt;
    return found->first();
}

std::optional<QList<CalendarEntry>> CalendarStore::entriesStartingIn(const QDateTime& from, const QDateTime& to,
                                                                     QString* error) const
{
    return selectEntries(QStringLiteral("Start>=? and Start<? order by Start, ID"),
                         {DateText::toDbText(from), DateText::toDbText(to)}, error);
}

bool CalendarStore::forEachEntry(const std::function<bool(const CalendarEntry&)>& visit, QString* error) const
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!Sql::exec(q, QStringLiteral("select %1 from date_info order by Start, ID").arg(QLatin1String(Columns)), {},
                   error))
        return false;
    LocalTimes times;
    while (q.next())
        if (!visit(entryFromRow(q, times)))
            break;
    return true;
}

std::optional<int> CalendarStore::count(QString* error) const
{
    const auto n = Sql::scalar(m_db, QStringLiteral("select count(*) from date_info"), {}, error);
    return n ? std::optional<int>(n->toInt()) : std::nullopt;
}

std::optional<QList<CalendarEntry>> CalendarStore::dueReminders(const QDateTime& now, QString* error) const
{
    // The condition is that of the partial index ix_date_info_reminder.
    return selectEntries(QStringLiteral("(Options & 4) <> 0 and ReminderDate<=? order by ReminderDate, ID"),
                         {DateText::toDbText(now)}, error);
}

std::optional<int> CalendarStore::addBirthdayMemos(const QDateTime& now, QString* error) const
{
    const QDate today = now.date();
    // In a year without 29 February, 28 February also matches 02-29 birthdays. In every other case
    // the list has one element, and both placeholders get that same value.
    QStringList days{today.toString(QStringLiteral("MM-dd"))};
    if (today.month() == 2 && today.day() == 28 && !QDate::isLeapYear(today.year()))
        days << QStringLiteral("02-29");
    // The birthday's year is ignored: only month and day are compared.
    QSqlQuery q = Sql::select(m_db,
                              QStringLiteral("select cust_id,cust_name from cust_info where birthday is not null "
                                             "and strftime('%m-%d', birthday) in (?,?)"),
                              {days.first(), days.last()}, error);
    if (!q.isActive())
        return std::nullopt;
    struct Customer
    {
        int id;
        QString name;
    };
    // The customers are read out fully before the write transaction begins.
    QList<Customer> customers;
    while (q.next())
        customers.append({q.value(0).toInt(), q.value(1).toString()});
    // With no birthdays today, no transaction is opened at all.
    if (customers.isEmpty())
        return 0;

    int made = 0;
    const bool ok = inWriteTransaction(
        [&](QString* err) {
            for (const Customer& c : customers) {
                const QString caption = birthdayCaption(c.name);
                // A memo already made for this customer with this caption, starting at or after
                // today's midnight, means this pass has run today. Running open twice therefore
                // makes no duplicates.
                const auto existing = Sql::scalar(
                    m_db, QStringLiteral("select count(*) from date_info where cust_id=? and Caption=? and Start>=?"),
                    {c.id, caption, midnight(today)}, err);
                if (!existing)
                    return false;
                if (existing->toInt() > 0)
                    continue;
                CalendarEntry e;
                e.type = 0;
                e.options = CalendarEntry::Enabled | CalendarEntry::ReminderOn;
                e.recurrenceIndex = -1;
                // Start, finish and reminder are all `now`, so dueReminders, which takes
                // ReminderDate<=now, returns the memo at once.
                e.start = e.finish = now;
                e.caption = caption;
                e.message = caption + QStringLiteral("\r\n\r别忘了送上生日祝福!");
                e.reminderDate = now;
                e.reminderMinutes = 30;
                e.state = CalendarEntry::StateBusy;
                e.labelColor = CalendarEntry::DefaultLabelColor;
                e.custId = c.id;
                e.custName = c.name;
                // Any failure rolls back every memo of this pass, and `made` is then not returned.
                if (!insertLocked(e, err))
                    return false;
                ++made;
            }
            return true;
        },
        error);
    return ok ? std::optional<int>(made) : std::nullopt;
}

std::optional<int> CalendarStore::removeOld(const QDateTime& now, QString* error) const
{
    // With KeptDays 90, the cutoff is midnight at the start of the day 90 days before today.
    // Entries starting at or before it are deleted, and the count of deleted rows is returned.
    return Sql::execCountingRows(m_db, QStringLiteral("delete from date_info where Start<=?"),
                                 {midnight(now.date().addDays(-KeptDays))}, error);
}

std::optional<int> CalendarStore::merge(QList<CalendarEntry>& entries, QString* error) const
{
    int added = 0;
    const bool ok = inWriteTransaction(
        [&](QString* err) {
            for (CalendarEntry& e : entries) {
                std::optional<CalendarEntry> known;
                // An entry without a UID is always inserted as new. The lookup error goes to its
                // own string and is then copied to `err`.
                if (!e.uid.isEmpty()) {
                    QString lookupError;
                    const auto found = selectEntries(QStringLiteral("ical_uid=? limit 1"), {e.uid}, &lookupError);
                    if (!found) {
                        if (err)
                            *err = lookupError;
                        return false;
                    }
                    if (!found->isEmpty())
                        known = found->first();
                }
                if (known) {
                    e.id = known->id;
                    // Another calendar knows nothing of our customers: the link stays.
                    if (e.custId.isNull()) {
                        e.custId = known->custId;
                        e.custName = known->custName;
                    }
                    // An update that finds no row also fails, which rolls back the whole import.
                    if (!update(e, err))
                        return false;
                } else {
                    // The new id is written into the caller's list entry.
                    if (!insertLocked(e, err))
                        return false;
                    ++added;
                }
            }
            return true;
        },
        error);
    return ok ? std::optional<int>(added) : std::nullopt;
}

bool CalendarStore::assignMissingUids(QString* error) const
{
    return inWriteTransaction(
        [&](QString* err) {
            // The IDs are collected first, so the select is finished before rows are updated.
            QSqlQuery q = Sql::select(m_db, QStringLiteral("select ID from date_info where ical_uid is null"), {}, err);
            if (!q.isActive())
                return false;
            QList<int> ids;
            while (q.next())
                ids << q.value(0).toInt();
            for (int id : ids) {
                // A random UUID without braces plus a fixed suffix after "@".
                const QString uid = QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral("@quorvel");
                if (!Sql::exec(m_db, QStringLiteral("update date_info set ical_uid=? where ID=?"), {uid, id}, err))
                    return false;
            }
            return true;
        },
        error);
}
