// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "telephony/CallerLookup.h"

#include <QAbstractTableModel>

// The last-order grid of the call window: dish, unit price, quantity, line total, extras.
class LastOrderModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        ProductName,
        Price,
        Amount,
        Total,
        SpecialDesc,
        ColumnCount
    };

    using QAbstractTableModel::QAbstractTableModel;
    void setLines(const QList<CallerLookup::OrderLine>& lines);
    const QList<CallerLookup::OrderLine>& lines() const { return m_lines; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<CallerLookup::OrderLine> m_lines;
};

// The calls page: the caller's latest calls in display form. The columns after Remark are
// hidden in the window but available to the grid.
class CallHistoryModel : public QAbstractTableModel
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

    using QAbstractTableModel::QAbstractTableModel;
    void setRows(const QList<CallerLookup::CallHistoryRow>& rows);
    const QList<CallerLookup::CallHistoryRow>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<CallerLookup::CallHistoryRow> m_rows;
};
