// SPDX-License-Identifier: GPL-3.0-or-later
#include "maintenance/RecordingCleanup.h"

#include "common/DateText.h"
#include "data/SqlUtil.h"
#include "telephony/RecordingPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

namespace RecordingCleanup {

// Sql::select reports through *error, so an inactive query only needs std::nullopt here. Rows
// arrive in start_time order with call_id breaking ties, the order tickBefore depends on. Columns
// are read by position in the order they are selected, and every row starts unticked.
std::optional<QList<Row>> load(const QSqlDatabase& db, QString* error)
{
    QSqlQuery q =
        Sql::select(db,
                    QStringLiteral("select call_id, cust_name, call_tel, start_time, file_size, rec_file "
                                   "from call_info where if_record=1 order by start_time asc, call_id asc"),
                    {}, error);
    if (!q.isActive())
        return std::nullopt;
    QList<Row> rows;
    while (q.next())
        rows.append(Row{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(),
                        q.value(3).toString(), q.value(4).toDouble(), q.value(5).toString(), false});
    return rows;
}

void tickBefore(QList<Row>& rows, QDate day)
{
    // The bound is midnight at the start of `day`, written in the same text form as start_time, so
    // plain string comparison follows time order.
    const QString bound = DateText::toDbText(QDateTime(day, QTime(0, 0)));
    // A latch that starts true: once a row is later than the bound it stays false, so no row after
    // it gets ticked. Example: rows starting the evening before `day`, exactly at its midnight,
    // and at 08:00 on it come out ticked, ticked, unticked.
    bool marking = true;
    for (Row& row : rows) {
        // Stored texts compare in time order; the first later row ends the marking.
        marking = marking && row.startTime <= bound;
        row.ticked = marking;
    }
}

// Sums the stored megabytes. Rows without a size add 0. With tickedOnly false, every row counts.
double totalSize(const QList<Row>& rows, bool tickedOnly)
{
    double total = 0;
    for (const Row& row : rows)
        if (row.ticked || !tickedOnly)
            total += row.fileSize;
    return total;
}

Deletion remove(const QSqlDatabase& db, const QString& dataFolder, const Row& row, QString* error)
{
    // Turns the stored rec_file into a full path under dataFolder.
    const QString file = RecordingPaths::resolve(dataFolder, row.recFile);
    const QFileInfo info(file);
    // completeBaseName drops only the last suffix, so "a.b.wav" gives the base "a.b".
    const QString base = info.path() + QLatin1Char('/') + info.completeBaseName();
    // The stored file comes first and keeps its own suffix. When it is "x.wav", only "x.mp3" can
    // be added beside it.
    QStringList files{file};
    for (const QString& twin : {base + QStringLiteral(".mp3"), base + QStringLiteral(".wav")})
        if (!files.contains(twin) && QFileInfo::exists(twin))
            files.append(twin);
    // Every path is checked before any file is removed, so a refusal leaves all of them in place.
    for (const QString& path : files)
        if (!RecordingPaths::isInsideRecordings(dataFolder, path)) {
            if (error)
                *error = QStringLiteral("录音文件不在录音文件夹中，没有删除：%1").arg(row.recFile);
            return Deletion::Refused;
        }
    // Missing files are skipped, so a recording that is already gone still counts. If one removal
    // fails, files removed before it stay removed, but the row is not updated.
    for (const QString& path : files)
        if (QFileInfo::exists(path) && !QFile::remove(path)) {
            if (error)
                *error = QStringLiteral("无法删除录音文件：%1").arg(path);
            return Deletion::Failed;
        }
    // The if_record = 1 condition restricts the update to a call whose flag is still set.
    if (!Sql::exec(db, QStringLiteral("UPDATE CALL_INFO set if_record = 0 where if_record = 1 and call_id=?"),
                   {row.callId}, error))
        return Deletion::Failed;
    return Deletion::Deleted;
}

} // namespace RecordingCleanup
