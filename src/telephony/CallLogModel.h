// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/KeysetListModel.h"
#include "telephony/CallLog.h"

// The call log grid: "客户名", "电话号码", "时间", "时长", "类型", "状态", "录音" (a check box),
// "线路", "备注". Lazy: a query reads its calls a page at a time as the view scrolls
// (KeysetListModel), so a month of calls shows its first screen at once; the number of rows for
// the footer comes from a count of its own.
class CallLogModel : public KeysetListModel
{
    Q_OBJECT
public:
    enum Column { Name, Tel, Time, Duration, Type, Status, Record, Line, Remark, ColumnCount };
    static constexpr int BatchSize = PageSize;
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
    // The rows of the query, also those not read yet, plus the rows added since.
    int totalRows() const { return m_total; }

    // Shows a call stored after the query ran at its place in time, if it falls in the query's
    // days and matches its texts; false when it does not belong here.
    bool addCall(const CallLogRow& row);

    const CallLogRow* rowAt(int row) const;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // The number of rows (totalRows) changed.
    void totalChanged(int total);

protected:
    int loadedRows() const override { return int(m_rows.size()); }
    void clearRows() override { m_rows.clear(); }
    void appendRow(const QSqlRecord& row) override { m_rows.append(CallLog::readRow(row)); }

private:
    bool matches(const CallLogRow& row) const;

    CallLogCriteria m_criteria;
    QList<CallLogRow> m_rows;
    int m_total = 0;
};
