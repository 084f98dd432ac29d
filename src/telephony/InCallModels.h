// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/RowListModel.h"
#include "orders/OrderLineListModel.h"
#include "telephony/CallerLookup.h"

// The last-order grid of the call window: dish, unit price, quantity, line total, extras.
class LastOrderModel : public OrderLineListModel<CallerLookup::OrderLine>
{
    Q_OBJECT
public:
    explicit LastOrderModel(QObject* parent = nullptr);
};

// The calls page: the caller's latest calls in display form. The columns after Remark are
// hidden in the window but available to the grid.
class CallHistoryModel : public RowListModel<CallerLookup::CallHistoryRow>
{
    Q_OBJECT
public:
    enum Column
    {
        CustName,
        CallTel,
        StartTime,
        Status,
        Remark,
        Duration,
        CallType,
        Recorded,
        LineNo,
        Location,
        ColumnCount
    };
    static constexpr int FirstHiddenColumn = Duration;

    explicit CallHistoryModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};
