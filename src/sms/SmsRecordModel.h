// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/KeysetListModel.h"
#include "sms/SmsRecordLog.h"

// The SMS records grid: "发送/接收时间", "客户名称", "号码", "短信内容", "状态", "端口号". Lazy
// like the call log: a page at a time as the view scrolls, the footer's number from a count.
class SmsRecordModel : public KeysetListModel
{
    Q_OBJECT
public:
    enum Column
    {
        Time,
        Name,
        Number,
        Content,
        Status,
        Port,
        ColumnCount
    };

    explicit SmsRecordModel(const QSqlDatabase& db, QObject* parent = nullptr);

    // Runs the query and shows its first page (every row with `readAll`); false with the
    // engine's text, the model then empty.
    bool setCriteria(const SmsRecordCriteria& criteria, QString* error = nullptr, bool readAll = false);
    bool refresh(QString* error = nullptr) { return setCriteria(m_criteria, error); }
    const SmsRecordCriteria& criteria() const { return m_criteria; }
    int totalRows() const { return m_total; }
    const SmsRecordRow* rowAt(int row) const;

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    int loadedRows() const override { return int(m_rows.size()); }
    void clearRows() override { m_rows.clear(); }
    void appendRow(const QSqlRecord& row) override { m_rows.append(SmsRecordLog::readRow(row)); }

private:
    SmsRecordCriteria m_criteria;
    QList<SmsRecordRow> m_rows;
    int m_total = 0;
};
