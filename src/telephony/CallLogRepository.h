// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// One call_info row as the line engine writes it when a call ends.
struct CallRecord
{
    int call_id = 0;
    QString cust_name;
    QDateTime start_time;
    QDateTime end_time;
    QString call_tel;
    QString GuiShuDi;
    int call_type = 0;
    int status = 0;
    int box_id = 0;
    QString rec_file;
    int if_record = 0;
    std::optional<double> file_size; // MB; not set for a call without recording
    // Not set (stored as NULL, with no customer name either) when the lookup failed, so the call
    // is filed under nobody rather than under the unknown caller.
    std::optional<int> cust_id = -999;
    int line_no = 0;
    int call_dur = 0; // whole seconds
    QString remark;

    bool operator==(const CallRecord&) const = default;
};
Q_DECLARE_METATYPE(CallRecord)

// Appends finished calls to call_info and tells whoever shows today's calls about each new row,
// so it can show the row at once without querying again.
class CallLogRepository : public QObject
{
    Q_OBJECT
public:
    explicit CallLogRepository(QSqlDatabase db, QObject* parent = nullptr);

    // False, with the database's text in *error, when the row could not be stored. *permanent
    // tells a row the database will never take (it breaks a constraint or a column's type) from a
    // passing failure (busy, locked, disk full, a damaged or missing table) after which the row
    // may be stored later.
    bool append(const CallRecord& record, QString* error = nullptr, bool* permanent = nullptr);

signals:
    void callLogged(const CallRecord& record);

private:
    QSqlDatabase m_db;
};
