// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "telephony/CallLog.h"

#include <QAbstractTableModel>
#include <QSqlQuery>
#include <memory>

// The call log grid: "客户名", "电话号码", "时间", "时长", "类型", "状态", "录音" (a check box),
// "线路", "备注". Lazy: a query keeps its statement open and reads rows in batches as the view
// scrolls, so a month of calls shows its first screen at once; the number of rows for the footer
// comes from a count of its own.
class CallLogModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Name, Tel, Time, Duration, Type, Status, Record, Line, Remark, ColumnCount };
    static constexpr int BatchSize = 200;
    // Qt::UserRole: whether the row is a missed incoming call (bool).
    static constexpr int MissedRole = Qt::UserRole;
    // Qt::UserRole + 1: whether the row is an outgoing call (bool).
    static constexpr int OutgoingRole = Qt::UserRole + 1;

    explicit CallLogModel(const QSqlDatabase& db, QObject* parent = nullptr);
    ~CallLogModel() override;

    // Runs the query of `criteria` and shows its first batch (every row with `readAll`). False
    // with the engine's text; the model is then empty.
    bool setCriteria(const CallLogCriteria& criteria, QString* error = nullptr, bool readAll = false);
    // Runs the last query again.
    bool refresh(QString* error = nullptr, bool readAll = false);
    const CallLogCriteria& criteria() const { return m_criteria; }
    // Reads every remaining row.
    void fetchAll();
    // The rows of the query, also those not read yet, plus the rows added since.
    int totalRows() const { return m_total; }

    // Shows a call stored after the query ran at its place in time, if it falls in the query's
    // days and matches its texts; false when it does not belong here.
    bool addCall(const CallLogRow& row);

    const CallLogRow* rowAt(int row) const;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    // The number of rows (totalRows) changed.
    void totalChanged(int total);

private:
    QList<CallLogRow> readBatch(int limit);
    bool matches(const CallLogRow& row) const;

    QSqlDatabase m_db;
    CallLogCriteria m_criteria;
    std::unique_ptr<QSqlQuery> m_cursor; // open while more rows may follow
    QList<CallLogRow> m_rows;
    int m_total = 0;
};
