// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/CallLogModel.h"

#include "common/DateText.h"

#include <algorithm>
#include <limits>

CallLogModel::CallLogModel(const QSqlDatabase& db, QObject* parent) : KeysetListModel(db, parent) {}

CallLogModel::~CallLogModel() = default;

bool CallLogModel::setCriteria(const CallLogCriteria& criteria, QString* error, bool readAll)
{
    m_criteria = criteria;
    // readAll uses half of int's maximum as the batch size, so in practice the first read takes
    // every row. A negative total signals a failure.
    const int total = startCountedList(CallLog::query(criteria), CallLog::countQuery(criteria), error,
                                       readAll ? std::numeric_limits<int>::max() / 2 : BatchSize);
    // A failure still resets the total to 0 and emits totalChanged, so the footer never keeps a
    // stale count.
    m_total = std::max(total, 0);
    emit totalChanged(m_total);
    return total >= 0;
}

bool CallLogModel::refresh(QString* error, bool readAll)
{
    return setCriteria(m_criteria, error, readAll);
}

bool CallLogModel::matches(const CallLogRow& row) const
{
    // Repeats the SQL's day range as a text comparison, so a call added later is shown only if the
    // query itself would have listed it.
    const DateText::DayRange range = DateText::dayRange(m_criteria.start, m_criteria.end);
    if (row.start_time < range.from || row.start_time >= range.to)
        return false;
    const QString name = m_criteria.name.trimmed();
    const QString number = m_criteria.number.trimmed();
    return (name.isEmpty() || row.cust_name.contains(name, Qt::CaseInsensitive)) &&
           (number.isEmpty() || row.call_tel.contains(number, Qt::CaseInsensitive));
}

bool CallLogModel::addCall(const CallLogRow& row)
{
    if (!matches(row))
        return false;
    // Newest first: after every loaded row that started later (or at the same moment).
    int at = 0;
    // Equal times stay ahead of the new row. For example, with loaded rows 10:05, 10:00 and 09:50,
    // a new 10:00 call lands at index 2.
    while (at < m_rows.size() && m_rows.at(at).start_time >= row.start_time)
        ++at;
    // A place past the last loaded row is not final while pages remain: inserting it here would
    // put it before older rows that have not been read yet.
    if (at == m_rows.size() && hasMoreRows()) {
        // Its place is among the rows not read yet: the next page reads it, so it is counted
        // and left for the reading.
        ++m_total;
        emit totalChanged(m_total);
        return true;
    }
    // Within the loaded rows, or at the end once everything is read, the row goes in directly and
    // the views are notified.
    beginInsertRows({}, at, at);
    m_rows.insert(at, row);
    endInsertRows();
    ++m_total;
    emit totalChanged(m_total);
    return true;
}

const CallLogRow* CallLogModel::rowAt(int row) const
{
    // Out-of-range rows, including the -1 of an invalid index, give null rather than touching the
    // list.
    return row >= 0 && row < m_rows.size() ? &m_rows.at(row) : nullptr;
}

int CallLogModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CallLogModel::data(const QModelIndex& index, int role) const
{
    const CallLogRow* r = index.isValid() ? rowAt(index.row()) : nullptr;
    if (!r)
        return {};
    if (role == MissedRole)
        return CallLog::isMissed(*r);
    if (role == OutgoingRole)
        return r->call_type == 1;
    // The "录音" column is shown only as a check state; its display text falls through to the
    // default case, which returns nothing.
    if (role == Qt::CheckStateRole && index.column() == Record)
        return r->if_record == 1 ? Qt::Checked : Qt::Unchecked;
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Name:
        return r->cust_name;
    case Tel:
        return r->call_tel;
    case Time:
        return r->start_time;
    case Duration:
        return CallLog::durationText(r->call_dur);
    case Type:
        return CallLog::typeText(r->call_type);
    case Status:
        return CallLog::statusText(r->call_type, r->status);
    case Line:
        return r->line_no;
    case Remark:
        return r->remark;
    default:
        return {};
    }
}

QVariant CallLogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The captions follow the Column enum order, so adding a column means adding its caption here
    // at the same position.
    static const char* const captions[ColumnCount] = {"客户名", "电话号码", "时间", "时长", "类型",
                                                      "状态",   "录音",     "线路", "备注"};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return {};
    return QString::fromUtf8(captions[section]);
}

Qt::ItemFlags CallLogModel::flags(const QModelIndex& index) const
{
    // No editable or user-checkable flag is set, so the "录音" check box is for display only.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
