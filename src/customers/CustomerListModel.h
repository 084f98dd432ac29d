// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "customers/CustomerRecords.h"
#include "customers/CustomerSearch.h"
#include "data/KeysetListModel.h"

#include <QSqlDatabase>
#include <functional>

// The customer grids of the management window, the query page and the picker: one top-level
// row per customer ("客户名", "称谓", "送餐地址", "送餐地址2", "附近街道", "地图方位"; the id is
// kept, not shown), each expandable to its numbers (number, kind, remark).
//
// Lazy: a search reads its customers a page at a time as the view scrolls (KeysetListModel), and
// a customer's numbers are read the first time its row is expanded, so opening a shop of a
// million customers costs one page and no read stays open while the list is shown.
class CustomerListModel : public KeysetListModel
{
    Q_OBJECT
public:
    enum Column { Name, Sex, Addr, Addr2, CompanyAddr, Nationality, ColumnCount };
    enum PhoneColumn { PhoneTel, PhoneKind, PhoneRemark };
    static constexpr int BatchSize = PageSize;

    explicit CustomerListModel(const QSqlDatabase& db, QObject* parent = nullptr);
    ~CustomerListModel() override;

    // Makes the statement of a search; called again on refresh, because a search statement
    // depends on the data it was built for (the index terms of a short fragment).
    using QueryBuilder = std::function<KeysetQuery()>;

    // Runs the statement `build` makes (it must select cust_id, cust_name, sex, addr, addr2,
    // company_addr and nationality) and shows its first batch. False with the engine's text on
    // error; the model is then empty.
    bool setQuery(QueryBuilder build, QString* error = nullptr);
    // How long one search may take, in milliseconds.
    void setTimeLimit(int ms) { m_timeLimitMs = ms; }
    // Builds and runs the last search again (after an edit), keeping nothing of the old rows.
    bool refresh(QString* error = nullptr);

    // The customer of a top-level row or of one of its number rows; -999 for none.
    int custId(const QModelIndex& index) const;
    // The number of a number row; empty for a customer row.
    QString phoneNumber(const QModelIndex& index) const;
    bool isPhoneRow(const QModelIndex& index) const;
    // Top-level rows read so far.
    int loadedCustomers() const { return int(m_rows.size()); }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    int loadedRows() const override { return int(m_rows.size()); }
    void clearRows() override { m_rows.clear(); }
    void appendRow(const QSqlRecord& row) override;

private:
    struct Row
    {
        int custId = -999;
        QString cells[ColumnCount];
        bool phonesLoaded = false;
        QList<CustomerNumber> phones;
    };
    Row& phonesOf(int row) const;

    QueryBuilder m_build;
    mutable QList<Row> m_rows;
    int m_timeLimitMs;
};
