// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/CallRecoveryFile.h"

#include "common/DateText.h"
#include "common/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

QJsonObject toJson(const CallRecord& c)
{
    // Times are written as the same text the database stores, and unset optionals become JSON
    // null, so fromJson can tell them apart from a value.
    QJsonObject o;
    o[QStringLiteral("call_id")] = c.call_id;
    o[QStringLiteral("cust_name")] = c.cust_name;
    o[QStringLiteral("start_time")] = DateText::toDbText(c.start_time);
    o[QStringLiteral("end_time")] = DateText::toDbText(c.end_time);
    o[QStringLiteral("call_tel")] = c.call_tel;
    o[QStringLiteral("GuiShuDi")] = c.GuiShuDi;
    o[QStringLiteral("call_type")] = c.call_type;
    o[QStringLiteral("status")] = c.status;
    o[QStringLiteral("box_id")] = c.box_id;
    o[QStringLiteral("rec_file")] = c.rec_file;
    o[QStringLiteral("if_record")] = c.if_record;
    o[QStringLiteral("file_size")] = c.file_size ? QJsonValue(*c.file_size) : QJsonValue();
    o[QStringLiteral("cust_id")] = c.cust_id ? QJsonValue(*c.cust_id) : QJsonValue();
    o[QStringLiteral("line_no")] = c.line_no;
    o[QStringLiteral("call_dur")] = c.call_dur;
    o[QStringLiteral("remark")] = c.remark;
    return o;
}

// Missing or mistyped keys yield 0 or empty text, so a partial entry still becomes a row instead
// of failing the read.
CallRecord fromJson(const QJsonObject& o)
{
    CallRecord c;
    c.call_id = o.value(QStringLiteral("call_id")).toInt();
    c.cust_name = o.value(QStringLiteral("cust_name")).toString();
    c.start_time = DateText::fromDbText(o.value(QStringLiteral("start_time")).toString());
    c.end_time = DateText::fromDbText(o.value(QStringLiteral("end_time")).toString());
    c.call_tel = o.value(QStringLiteral("call_tel")).toString();
    c.GuiShuDi = o.value(QStringLiteral("GuiShuDi")).toString();
    c.call_type = o.value(QStringLiteral("call_type")).toInt();
    c.status = o.value(QStringLiteral("status")).toInt();
    c.box_id = o.value(QStringLiteral("box_id")).toInt();
    c.rec_file = o.value(QStringLiteral("rec_file")).toString();
    c.if_record = o.value(QStringLiteral("if_record")).toInt();
    const QJsonValue size = o.value(QStringLiteral("file_size"));
    // Only a JSON number sets file_size; a null leaves it unset, as for a call without a
    // recording.
    if (size.isDouble())
        c.file_size = size.toDouble();
    const QJsonValue custId = o.value(QStringLiteral("cust_id"));
    // CallRecord starts with cust_id set, so a null or missing value must reset it explicitly, or
    // the row would come back with the default id instead of NULL.
    if (custId.isDouble())
        c.cust_id = custId.toInt();
    else
        c.cust_id.reset();
    c.line_no = o.value(QStringLiteral("line_no")).toInt();
    c.call_dur = o.value(QStringLiteral("call_dur")).toInt();
    c.remark = o.value(QStringLiteral("remark")).toString();
    return c;
}

// Returns false so that callers can report the error and leave in one statement.
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

// The path is fixed at construction; the folder is neither created nor checked here.
CallRecoveryFile::CallRecoveryFile(const QString& dataFolder)
    : m_path(QDir(dataFolder).filePath(QString::fromLatin1(FileName)))
{
}

// Clears *contents first, so a caller gets empty contents both when there is no file and when
// reading fails.
bool CallRecoveryFile::read(Contents* contents, QString* error) const
{
    *contents = {};
    QFile file(m_path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("无法读取%1：%2").arg(m_path, file.errorString()));
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parse);
    // Anything other than a JSON object, including text that does not parse, counts as damaged;
    // recover then renames the file aside.
    if (!doc.isObject())
        return fail(error, QStringLiteral("%1已损坏：%2").arg(m_path, parse.errorString()));
    const QJsonObject root = doc.object();
    // Each section is optional: a missing key gives an empty array and adds nothing.
    for (const QJsonValue& v : root.value(QStringLiteral("open")).toArray()) {
        const QJsonObject o = v.toObject();
        // The stored seen_at becomes seenAt, which later sets the end of the recovered row.
        contents->open.append({o.value(QStringLiteral("line")).toInt(),
                               fromJson(o.value(QStringLiteral("row")).toObject()),
                               DateText::fromDbText(o.value(QStringLiteral("seen_at")).toString())});
    }
    for (const QJsonValue& v : root.value(QStringLiteral("listed_recordings")).toArray())
        contents->listedRecordings.append(v.toInt());
    for (const QJsonValue& v : root.value(QStringLiteral("waiting")).toArray())
        contents->waiting.append(fromJson(v.toObject()));
    for (const QJsonValue& v : root.value(QStringLiteral("set_aside")).toArray()) {
        const QJsonObject o = v.toObject();
        contents->setAside.append({fromJson(o.value(QStringLiteral("row")).toObject()),
                                   o.value(QStringLiteral("error")).toString()});
    }
    return true;
}

bool CallRecoveryFile::write(const Contents& contents, QString* error) const
{
    if (contents.isEmpty()) {
        // Empty contents remove the file, and a file that is already gone counts as success, so
        // writing empty contents twice does no harm.
        if (QFile::exists(m_path) && !QFile::remove(m_path))
            return fail(error, QStringLiteral("无法删除%1").arg(m_path));
        return true;
    }
    QJsonArray waiting;
    for (const CallRecord& c : contents.waiting)
        waiting.append(toJson(c));
    QJsonArray setAside;
    for (const SetAside& s : contents.setAside)
        setAside.append(
            QJsonObject{{QStringLiteral("row"), toJson(s.record)}, {QStringLiteral("error"), s.error}});
    QJsonArray open;
    for (const OpenCall& c : contents.open)
        open.append(QJsonObject{{QStringLiteral("line"), c.line},
                                {QStringLiteral("row"), toJson(c.row)},
                                {QStringLiteral("seen_at"), DateText::toDbText(c.seenAt)}});
    QJsonArray listed;
    for (int id : contents.listedRecordings)
        listed.append(id);
    // QJsonObject keeps its keys sorted, so the order written here does not matter.
    const QJsonObject root{{QStringLiteral("open"), open},
                           {QStringLiteral("waiting"), waiting},
                           {QStringLiteral("set_aside"), setAside},
                           {QStringLiteral("listed_recordings"), listed}};

    // QSaveFile writes to a temporary file and renames it over the old one on commit, which gives
    // the one-step replacement.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(error, QStringLiteral("无法写入%1：%2").arg(m_path, file.errorString()));
    // Restricted before any data is written; on failure, cancelWriting discards the temporary file
    // and the old file stays.
    if (!PrivateFiles::restrict(file, error)) {
        file.cancelWriting();
        return false;
    }
    // QSaveFile remembers a failed write, and commit then returns false, so that failure surfaces
    // below.
    file.write(QJsonDocument(root).toJson());
    if (!file.commit())
        return fail(error, QStringLiteral("无法写入%1：%2").arg(m_path, file.errorString()));
    return true;
}
