// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/CallLogRepository.h"

#include "common/DateText.h"
#include "data/SqlUtil.h"

#include <QMetaType>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// SQLite's primary result codes of a row that is wrong in itself (extended codes carry them in
// their low byte): SQLITE_TOOBIG, SQLITE_CONSTRAINT, SQLITE_MISMATCH, SQLITE_RANGE.
bool isRowFault(const QSqlError& error)
{
    bool ok = false;
    // nativeErrorCode() is text, so when it is not a number ok stays false and the failure counts
    // as passing. The mask keeps the primary code: an extended code such as 2067, a unique
    // constraint, gives 2067 & 0xFF = 19.
    const int code = error.nativeErrorCode().toInt(&ok) & 0xFF;
    return ok && (code == 18 || code == 19 || code == 20 || code == 25);
}

} // namespace

CallLogRepository::CallLogRepository(QSqlDatabase db, QObject* parent) : QObject(parent), m_db(std::move(db))
{
    // Registers CallRecord so that callLogged can carry it over queued, cross-thread signal
    // connections.
    qRegisterMetaType<CallRecord>();
}

bool CallLogRepository::append(const CallRecord& record, QString* error, bool* permanent)
{
    // Cleared first, so every failure path, a failed prepare included, reports a passing failure
    // unless the row itself is judged at fault.
    if (permanent)
        *permanent = false;
    QSqlQuery q(m_db);
    if (!q.prepare(QStringLiteral(
            "insert into call_info(call_id, cust_name, start_time, end_time, call_tel, GuiShuDi, call_type, "
            "status, BOX_ID, rec_file, if_record, FILE_SIZE, cust_id, line_no, call_dur, remark) "
            "values(:call_id, :cust_name, :start_time, :end_time, :call_tel, :GuiShuDi, :call_type, "
            ":status, :box_id, :rec_file, :if_record, :file_size, :cust_id, :line_no, :call_dur, "
            ":remark)"))) {
        return Sql::exec(q, error); // reports the prepare error
    }
    q.bindValue(QStringLiteral(":call_id"), record.call_id);
    // cust_name is bound only together with a customer id; without one it is a typed NULL, so a
    // failed lookup leaves both columns NULL.
    q.bindValue(QStringLiteral(":cust_name"), record.cust_id ? QVariant(Sql::textOrEmpty(record.cust_name))
                                                             : QVariant(QMetaType::fromType<QString>()));
    q.bindValue(QStringLiteral(":start_time"), DateText::toDbText(record.start_time));
    q.bindValue(QStringLiteral(":end_time"), DateText::toDbText(record.end_time));
    q.bindValue(QStringLiteral(":call_tel"), Sql::textOrEmpty(record.call_tel));
    q.bindValue(QStringLiteral(":GuiShuDi"), Sql::textOrEmpty(record.GuiShuDi));
    q.bindValue(QStringLiteral(":call_type"), record.call_type);
    q.bindValue(QStringLiteral(":status"), record.status);
    q.bindValue(QStringLiteral(":box_id"), record.box_id);
    q.bindValue(QStringLiteral(":rec_file"), Sql::textOrEmpty(record.rec_file));
    q.bindValue(QStringLiteral(":if_record"), record.if_record);
    // A QVariant built from a meta type alone is a null of that type, which the driver stores as
    // NULL.
    q.bindValue(QStringLiteral(":file_size"),
                record.file_size ? QVariant(*record.file_size) : QVariant(QMetaType::fromType<double>()));
    q.bindValue(QStringLiteral(":cust_id"),
                record.cust_id ? QVariant(*record.cust_id) : QVariant(QMetaType::fromType<int>()));
    q.bindValue(QStringLiteral(":line_no"), record.line_no);
    q.bindValue(QStringLiteral(":call_dur"), record.call_dur);
    q.bindValue(QStringLiteral(":remark"), Sql::textOrEmpty(record.remark));
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        // Taken from the same lastError as the text, so *error and *permanent describe one
        // failure.
        if (permanent)
            *permanent = isRowFault(q.lastError());
        return false;
    }
    // Emitted only after the insert succeeded, so a listener never shows a row that the table
    // lacks.
    emit callLogged(record);
    return true;
}
