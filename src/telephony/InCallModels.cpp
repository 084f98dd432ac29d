// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/InCallModels.h"

void LastOrderModel::setLines(const QList<CallerLookup::OrderLine>& lines)
{
    beginResetModel();
    m_lines = lines;
    endResetModel();
}

int LastOrderModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

int LastOrderModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant LastOrderModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.size())
        return {};
    const CallerLookup::OrderLine& l = m_lines.at(index.row());
    if (role == Qt::TextAlignmentRole && index.column() != ProductName && index.column() != SpecialDesc)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case ProductName:
        return l.productName;
    case Price:
        return l.price.format();
    case Amount:
        return l.amount;
    case Total:
        return l.total.format();
    case SpecialDesc:
        return l.specialDesc;
    default:
        return {};
    }
}

QVariant LastOrderModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case ProductName:
        return QStringLiteral("菜名");
    case Price:
        return QStringLiteral("单价");
    case Amount:
        return QStringLiteral("数量");
    case Total:
        return QStringLiteral("合计");
    case SpecialDesc:
        return QStringLiteral("配料");
    default:
        return {};
    }
}

void CallHistoryModel::setRows(const QList<CallerLookup::CallHistoryRow>& rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int CallHistoryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CallHistoryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CallHistoryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || role != Qt::DisplayRole)
        return {};
    const CallerLookup::CallHistoryRow& r = m_rows.at(index.row());
    switch (index.column()) {
    case CustName:
        return r.custName;
    case CallTel:
        return r.callTel;
    case StartTime:
        return r.startTime;
    case Status:
        return r.status;
    case Remark:
        return r.remark;
    case Duration:
        return r.duration;
    case CallType:
        return r.callType;
    case Recorded:
        return r.recorded;
    case LineNo:
        return r.lineNo;
    case Location:
        return r.location;
    default:
        return {};
    }
}

QVariant CallHistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const captions[ColumnCount] = {"客户名",   "电话号码", "时间", "状态",   "通话备注",
                                                      "通话时长", "呼叫类型", "录音", "线路号", "归属地"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(captions[section]) : QVariant();
}
