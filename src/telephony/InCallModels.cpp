// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/InCallModels.h"

LastOrderModel::LastOrderModel(QObject* parent)
    : OrderLineListModel({QStringLiteral("菜名"), QStringLiteral("单价"), QStringLiteral("数量"),
                          QStringLiteral("合计"), QStringLiteral("配料")},
                         parent)
{
}

CallHistoryModel::CallHistoryModel(QObject* parent)
    : RowListModel({QStringLiteral("客户名"), QStringLiteral("电话号码"), QStringLiteral("时间"),
                    QStringLiteral("状态"), QStringLiteral("通话备注"), QStringLiteral("通话时长"),
                    QStringLiteral("呼叫类型"), QStringLiteral("录音"), QStringLiteral("线路号"),
                    QStringLiteral("归属地")},
                   parent)
{
}

// Only DisplayRole carries text; any other role, or an index that rowAt maps to no row, yields an
// empty QVariant.
QVariant CallHistoryModel::data(const QModelIndex& index, int role) const
{
    const CallerLookup::CallHistoryRow* r = rowAt(index);
    if (!r || role != Qt::DisplayRole)
        return {};
    // Columns are matched by Column value, so the title list in the constructor must keep the same
    // order as the enum, with ColumnCount equal to the number of titles.
    switch (index.column()) {
    case CustName:
        return r->custName;
    case CallTel:
        return r->callTel;
    case StartTime:
        return r->startTime;
    case Status:
        return r->status;
    case Remark:
        return r->remark;
    case Duration:
        return r->duration;
    case CallType:
        return r->callType;
    case Recorded:
        return r->recorded;
    case LineNo:
        return r->lineNo;
    case Location:
        return r->location;
    default:
        return {};
    }
}
