// SPDX-License-Identifier: GPL-3.0-or-later
#include "voice/VoiceJobStore.h"

#include "data/IdChunks.h"
#include "data/SqlUtil.h"

#include <QSqlError>

namespace {

// Written as the condition of the partial index ix_speech_out_pending, so that reading the pending
// jobs walks only them, however many finished ones the table keeps.
const QString Pending = QStringLiteral("(state is null or state<3 or state>4)");
// Differs from Pending only in leaving out state 2: null, 0, 1 and 5 and above count as waiting,
// so cancel never deletes a row that a line is calling for (Calling) or one that is finished (3 or
// 4).
const QString Waiting = QStringLiteral("(state is null or state<2 or state>4)");

// "yyyy-MM-dd HH:mm:ss", checked by hand: it runs for every pending job on every reading.
bool isStoredForm(const QString& t)
{
    // Each 'd' stands for one decimal digit and every other character must match exactly; the
    // length is 19 because sizeof also counts the closing null.
    static constexpr char pattern[] = "dddd-dd-dd dd:dd:dd";
    constexpr qsizetype length = sizeof(pattern) - 1;
    // A text with a one-digit month or day, or with a 'T' between date and time, fails here or in
    // the loop and goes to the slower parse in bound.
    if (t.size() != length)
        return false;
    const char16_t* c = reinterpret_cast<const char16_t*>(t.constData());
    for (qsizetype i = 0; i < length; ++i)
        if (pattern[i] == 'd' ? !(c[i] >= u'0' && c[i] <= u'9') : c[i] != char16_t(pattern[i]))
            return false;
    return true;
}

// A bound of the window in TimeFormat: empty for no bound. Text already in that form (what the
// program and most tools write) is taken as it is; any other date-time is converted.
QString bound(const QString& text, bool* readable)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    // The stored form goes through unchanged, so comparing it as text in inWindow orders it the
    // same way as the times it holds.
    if (isStoredForm(t))
        return t;
    // Any other form must be an ISO date-time. It is rewritten in TimeFormat so that the text
    // comparison in inWindow still sorts like time.
    QDateTime parsed = QDateTime::fromString(t, Qt::ISODate);
    if (!parsed.isValid()) {
        *readable = false;
        return {};
    }
    return parsed.toString(QLatin1String(VoiceJobStore::TimeFormat));
}

} // namespace

// Both bounds write to the same flag. An empty start_time with an unreadable end_time still leaves
// the job never due.
void TSpeechOut::readWindow()
{
    m_windowReadable = true;
    m_from = bound(start_time, &m_windowReadable);
    m_to = bound(end_time, &m_windowReadable);
}

// Copies the raw bounds as well as the derived ones, so the next row in pendingJobs can compare
// its bounds with this job's and take them again.
void TSpeechOut::copyWindow(const TSpeechOut& other)
{
    start_time = other.start_time;
    end_time = other.end_time;
    m_from = other.m_from;
    m_to = other.m_to;
    m_windowReadable = other.m_windowReadable;
}

bool TSpeechOut::inWindow(const QString& now) const
{
    // Both ends are inclusive. With an empty m_from, only m_to limits the window; when both are
    // empty, the job is always due if its bounds were readable.
    return m_windowReadable && (m_from.isEmpty() || m_from <= now) && (m_to.isEmpty() || now <= m_to);
}

VoiceJobStore::VoiceJobStore(QSqlDatabase db) : m_db(std::move(db)) {}

// A value of -1 means no digit has been seen in the current run. For example, ",1;03 12x" gives 1,
// 3, 12: separators with no digits before them add nothing, and leading zeros vanish.
QList<int> VoiceJobStore::lineNumbers(const QString& lines)
{
    QList<int> numbers;
    int value = -1;
    const char16_t* chars = reinterpret_cast<const char16_t*>(lines.constData());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const char16_t c = chars[i];
        if (c >= u'0' && c <= u'9') {
            value = (value < 0 ? 0 : value) * 10 + (c - u'0');
            // Capping keeps long digit runs from overflowing int. Such a value then matches no
            // real line.
            if (value > 1'000'000)
                value = 1'000'000; // no line has such a number; it only must not overflow
        } else if (value >= 0) {
            numbers.append(value);
            value = -1;
        }
    }
    // A text that ends in a digit has no separator after its last run, so that run is added here.
    if (value >= 0)
        numbers.append(value);
    return numbers;
}

std::optional<std::vector<TSpeechOut>> VoiceJobStore::pendingJobs(QString* error) const
{
    QSqlQuery q(m_db);
    // The rows are read once, front to back, so the query needs no way to step backwards.
    q.setForwardOnly(true);
    // Sorting by state puts rows below 2 ahead of the Calling ones, and rows within a state go in
    // id order.
    if (!Sql::exec(q,
                   QStringLiteral(
                       "select speech_id,cust_id,content,lines,start_time,end_time from speech_out where ") +
                       Pending + QStringLiteral(" order by state,speech_id"),
                   {}, error))
        return std::nullopt;
    std::vector<TSpeechOut> jobs;
    // Jobs made together share their content, lines and window: a row like the one before takes
    // what was read for that one instead of reading it again.
    const TSpeechOut* previous = nullptr;
    while (q.next()) {
        // Every job starts in the struct's default state, Waiting, with numbers unset. The timer
        // reads the numbers later.
        TSpeechOut job;
        job.speech_id = q.value(0).toInt();
        job.cust_id = q.value(1).toInt();
        job.content = q.value(2).toString();
        job.lines = q.value(3).toString();
        job.start_time = q.value(4).toString();
        job.end_time = q.value(5).toString();
        // Taking the earlier row's QString lets equal texts share one buffer, which matters when
        // many jobs were made together.
        if (previous && previous->content == job.content)
            job.content = previous->content;
        if (previous && previous->lines == job.lines) {
            job.lines = previous->lines;
            job.lineNos = previous->lineNos;
        } else {
            // Digits are parsed only when the lines text differs from the row before. A batch made
            // by insertJobs is parsed once.
            job.lineNos = lineNumbers(job.lines);
        }
        if (previous && previous->start_time == job.start_time && previous->end_time == job.end_time)
            job.copyWindow(*previous);
        else
            job.readWindow();
        jobs.push_back(std::move(job));
        // Taken after push_back, because a reallocation of the vector would invalidate a pointer
        // taken earlier. It is only read before the next push_back.
        previous = &jobs.back();
    }
    return jobs;
}

std::optional<QStringList> VoiceJobStore::numbers(int custId, QString* error) const
{
    // A number is left out when it is empty after trimming, when spec_phone lists it with type 2,
    // or when spec_phone lists its customer with type 2. Ordering by rowid keeps the order in
    // which the numbers were stored.
    QSqlQuery q = Sql::select(
        m_db,
        QStringLiteral("select trim(p.tel) from cust_phone p where p.cust_id=? and trim(p.tel)<>'' "
                       "and not exists (select 1 from spec_phone b where b.tel=trim(p.tel) and b.type=2) "
                       "and not exists (select 1 from spec_phone c where c.cust_id=p.cust_id and c.type=2) "
                       "order by p.rowid"),
        {custId}, error);
    // An inactive query means the select failed. The result is then empty, which tells failure
    // apart from a customer with no callable numbers.
    if (!q.isActive())
        return std::nullopt;
    QStringList numbers;
    while (q.next())
        numbers.append(q.value(0).toString());
    return numbers;
}

std::optional<bool> VoiceJobStore::claim(int speechId, QString* error) const
{
    // Because of the Pending condition, a row that is cancelled (deleted) or finished changes 0
    // rows and gives false. A row already in Calling is still pending and can be claimed again.
    const std::optional<int> changed = Sql::execCountingRows(
        m_db, QStringLiteral("update speech_out set state=? where speech_id=? and ") + Pending,
        {JobStates::Calling, speechId}, error);
    if (!changed)
        return std::nullopt;
    return *changed > 0;
}

bool VoiceJobStore::release(int speechId, QString* error) const
{
    // Only a row still in Calling goes back to Waiting, so a row that another tool has finished or
    // deleted meanwhile is not brought back.
    return Sql::exec(m_db, QStringLiteral("update speech_out set state=? where speech_id=? and state=?"),
                     {JobStates::Waiting, speechId, JobStates::Calling}, error);
}

bool VoiceJobStore::finish(int speechId, int state, const QString& reached, QString* error) const
{
    // Unlike release this has no state condition: it overwrites whatever state the row has.
    return Sql::exec(m_db, QStringLiteral("update speech_out set state=?,acc_nbr=? where speech_id=?"),
                     {state, Sql::textOrEmpty(reached), speechId}, error);
}

bool VoiceJobStore::releaseInterrupted(QString* error) const
{
    // Turns every Calling row back to Waiting, whatever its job is.
    return Sql::exec(m_db, QStringLiteral("update speech_out set state=? where state=?"),
                     {JobStates::Waiting, JobStates::Calling}, error);
}

std::optional<int> VoiceJobStore::create(const QList<int>& custIds, const QString& content,
                                         const QString& lines, const QDateTime& start, const QDateTime& end,
                                         QString* error) const
{
    return insertJobs(QStringLiteral("cust_id"), custIds, content, lines, start, end, error);
}

std::optional<int> VoiceJobStore::createForGroups(const QList<int>& groupIds, const QString& content,
                                                  const QString& lines, const QDateTime& start,
                                                  const QDateTime& end, QString* error) const
{
    return insertJobs(QStringLiteral("group_id"), groupIds, content, lines, start, end, error);
}

std::optional<int> VoiceJobStore::insertJobs(const QString& column, const QList<int>& ids,
                                             const QString& content, const QString& lines,
                                             const QDateTime& start, const QDateTime& end,
                                             QString* error) const
{
    // The job's five values come first and the chunk's ids after them, the same order as the ?
    // marks in the insert below.
    const QVariantList job{content, JobStates::Waiting, lines, start.toString(QLatin1String(TimeFormat)),
                           end.toString(QLatin1String(TimeFormat))};
    int made = 0;
    const bool ok = Sql::inTransaction(
        m_db,
        [&](QString* err) {
            // Each chunk inserts one row per matching cust_info row, so customers that no longer
            // exist make no job. Because of that, made can be smaller than ids.size().
            return Sql::forIdChunks(ids, [&](const QString& marks, const QVariantList& values) {
                const std::optional<int> n = Sql::execCountingRows(
                    m_db,
                    QStringLiteral(
                        "insert into speech_out(cust_id,content,state,lines,start_time,end_time,acc_nbr) "
                        "select cust_id,?,?,?,?,?,'' from cust_info where ") +
                        column + QStringLiteral(" in (") + marks + QStringLiteral(") order by cust_id"),
                    job + values, err);
                // A failed chunk adds nothing and answers false. That failure ends the
                // transaction, and made is not returned.
                made += n.value_or(0);
                return n.has_value();
            });
        },
        error);
    if (!ok)
        return std::nullopt;
    return made;
}

// Any value not named here is shown as "等待", which covers null (read as 0 by recent), 0, 1, 5 and
// above.
QString VoiceJobStore::stateText(int state)
{
    switch (state) {
    case JobStates::Calling:
        return QStringLiteral("呼叫中");
    case JobStates::Delivered:
        return QStringLiteral("已送达");
    case JobStates::Failed:
        return QStringLiteral("失败");
    default:
        return QStringLiteral("等待");
    }
}

std::optional<QList<VoiceJobRow>> VoiceJobStore::recent(int limit, QString* error) const
{
    // The left join keeps jobs whose customer row is gone; their cust_name is then empty.
    QSqlQuery q =
        Sql::select(m_db,
                    QStringLiteral("select s.speech_id,s.cust_id,c.cust_name,s.content,s.state,s.lines,"
                                   "s.start_time,s.end_time,s.acc_nbr from speech_out s "
                                   "left join cust_info c on c.cust_id=s.cust_id "
                                   "order by s.speech_id desc limit ?"),
                    {limit}, error);
    if (!q.isActive())
        return std::nullopt;
    QList<VoiceJobRow> rows;
    while (q.next()) {
        VoiceJobRow row;
        row.speech_id = q.value(0).toInt();
        row.cust_id = q.value(1).toInt();
        row.cust_name = q.value(2).toString();
        row.content = q.value(3).toString();
        // A null state is shown as 0, which stateText turns into "等待".
        row.state = q.value(4).isNull() ? 0 : q.value(4).toInt();
        row.lines = q.value(5).toString();
        row.start_time = q.value(6).toString();
        row.end_time = q.value(7).toString();
        row.acc_nbr = q.value(8).toString();
        rows.append(row);
    }
    return rows;
}

std::optional<int> VoiceJobStore::cancel(const QList<int>& speechIds, QString* error) const
{
    int removed = 0;
    const bool ok = Sql::inTransaction(
        m_db,
        [&](QString* err) {
            // One delete per id with the Waiting condition. A Calling or finished row stays and
            // adds 0, and a repeated id adds 0 the second time.
            for (const int id : speechIds) {
                const std::optional<int> n = Sql::execCountingRows(
                    m_db, QStringLiteral("delete from speech_out where speech_id=? and ") + Waiting, {id},
                    err);
                // One failed delete fails the whole transaction, and the caller gets no count.
                if (!n)
                    return false;
                removed += *n;
            }
            return true;
        },
        error);
    if (!ok)
        return std::nullopt;
    return removed;
}
