// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/CallRecordings.h"

#include "data/SqlUtil.h"
#include "telephony/RecordingPaths.h"

#include <QFileInfo>
#include <QSqlQuery>

namespace CallRecordings {

std::optional<QString> playableFile(const QString& dataFolder, const QString& storedRecFile)
{
    const QString stored = storedRecFile.trimmed();
    if (stored.isEmpty())
        return std::nullopt;
    const QFileInfo named(RecordingPaths::resolve(dataFolder, stored));
    // completeBaseName drops only the last suffix: a stored "rec/123.wav" gives ".../rec/123",
    // which is then tried as .mp3 and as .wav.
    const QString base = named.path() + u'/' + named.completeBaseName();
    for (const QString& candidate : {base + QStringLiteral(".mp3"), base + QStringLiteral(".wav")}) {
        // The first readable regular file wins, so an mp3 shadows a wav of the same name.
        const QFileInfo file(candidate);
        if (file.isFile() && file.isReadable())
            return candidate;
    }
    return std::nullopt;
}

QList<QPair<QString, QString>> infoRows(const CallLogRow& call)
{
    return {{QStringLiteral("通话号码"), call.call_tel},   {QStringLiteral("客户名称"), call.cust_name},
            {QStringLiteral("开始时间"), call.start_time}, {QStringLiteral("结束时间"), call.end_time},
            {QStringLiteral("号码归属地"), call.GuiShuDi}, {QStringLiteral("备注"), call.remark}};
}

std::optional<CallLogRow> loadCall(const QSqlDatabase& db, int callId, QString* error)
{
    // The id is bound as a parameter, and only the first matching row is read.
    QSqlQuery q = Sql::select(db, QStringLiteral("select ") + CallLog::selectedColumns() +
                                      QStringLiteral(" from call_info where call_id=?"),
                              {callId}, error);
    // next() is false both when there is no row and when the query failed; the error, if any,
    // comes from Sql::select.
    if (!q.next())
        return std::nullopt;
    return CallLog::readRow(q);
}

} // namespace CallRecordings

std::optional<QString> recordingFileOfCall(const QSqlDatabase& db, const QString& dataFolder, int callId)
{
    const auto call = CallRecordings::loadCall(db, callId);
    // Only if_record 1 counts. Any other value hides rec_file, and a database error looks the same
    // as having no recording.
    if (!call || call->if_record != 1)
        return std::nullopt;
    return CallRecordings::playableFile(dataFolder, call->rec_file);
}
