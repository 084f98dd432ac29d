// SPDX-License-Identifier: GPL-3.0-or-later
#include "sms/SmsRecordModel.h"

#include <algorithm>
#include <limits>

SmsRecordModel::SmsRecordModel(const QSqlDatabase& db, QObject* parent) : KeysetListModel(db, parent) {}

bool SmsRecordModel::setCriteria(const SmsRecordCriteria& criteria, QString* error, bool readAll)
{
    // The criteria are stored before the query runs, so refresh repeats them even when this run
    // fails.
    m_criteria = criteria;
    // With readAll, the page size is half of int's maximum, which in practice loads every matching
    // row in one go; otherwise one PageSize page.
    const int total = startCountedList(SmsRecordLog::query(criteria), SmsRecordLog::countQuery(criteria),
                                       error, readAll ? std::numeric_limits<int>::max() / 2 : PageSize);
    // A negative result means failure. totalRows is clamped to 0, and the failure is reported
    // through the return value.
    m_total = std::max(total, 0);
    return total >= 0;
}

const SmsRecordRow* SmsRecordModel::rowAt(int row) const
{
    // Bounds-checked against the loaded rows, so data and callers get null, not a crash, for a row
    // that is not loaded yet.
    return row >= 0 && row < m_rows.size() ? &m_rows.at(row) : nullptr;
}

int SmsRecordModel::columnCount(const QModelIndex& parent) const
{
    // A flat table: a valid parent has no children, so it has no columns.
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SmsRecordModel::data(const QModelIndex& index, int role) const
{
    const SmsRecordRow* row = rowAt(index.row());
    // Only the display role carries text. Every other role, and any row outside the loaded ones,
    // gives an empty QVariant.
    if (!row || role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Time:
        return row->SmsTime;
    case Name:
        return row->Name;
    case Number:
        return row->PhoneNumber;
    case Content:
        return row->SmsContent;
    case Status:
        return row->Status;
    case Port:
        return row->CommName;
    default:
        return {};
    }
}

QVariant SmsRecordModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList captions{QStringLiteral("发送/接收时间"), QStringLiteral("客户名称"),
                                      QStringLiteral("号码"),          QStringLiteral("短信内容"),
                                      QStringLiteral("状态"),          QStringLiteral("端口号")};
    // The captions follow the Column enum's order. QStringList::value gives an empty string for a
    // section past the last one.
    return captions.value(section);
}
