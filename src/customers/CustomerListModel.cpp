// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/CustomerListModel.h"

#include "data/QueryTimeLimit.h"

#include <QSqlRecord>

namespace {
// Number rows carry their customer's row + 1 in the internal id; customer rows carry 0.
constexpr quintptr TopLevel = 0;
} // namespace

CustomerListModel::CustomerListModel(const QSqlDatabase& db, QObject* parent)
    : KeysetListModel(db, parent), m_timeLimitMs(QueryTimeLimit::DefaultMs)
{
}

CustomerListModel::~CustomerListModel() = default;

bool CustomerListModel::setQuery(QueryBuilder build, QString* error)
{
    // The builder is kept so that refresh() can run the same search again.
    m_build = std::move(build);
    bool ok = false;
    bool expired = false;
    {
        // Building the statement runs statements too (the index terms of a short fragment).
        const QueryTimeLimit limit(database(), m_timeLimitMs);
        // With no builder an empty query is run, which leaves the list empty.
        ok = startList(m_build ? m_build() : KeysetQuery{}, error);
        expired = limit.expired();
    }
    if (!expired)
        return ok;
    startList(KeysetQuery{}); // a search stopped half-way shows nothing rather than a part
    // The time-out message replaces whatever error startList reported.
    if (error)
        *error = QueryTimeLimit::message(m_timeLimitMs);
    return false;
}

bool CustomerListModel::refresh(QString* error)
{
    // The stored builder is copied into setQuery, which stores it again, so repeated refreshes
    // keep working.
    return setQuery(m_build, error);
}

void CustomerListModel::appendRow(const QSqlRecord& record)
{
    // The names are in column order: entry c fills cell c, and only the Sex cell goes through
    // sexCaption.
    static const QString columns[ColumnCount] = {
        QStringLiteral("cust_name"), QStringLiteral("sex"),          QStringLiteral("addr"),
        QStringLiteral("addr2"),     QStringLiteral("company_addr"), QStringLiteral("nationality")};
    Row row;
    row.custId = record.value(QStringLiteral("cust_id")).toInt();
    for (int c = 0; c < ColumnCount; ++c) {
        const QVariant v = record.value(columns[c]); // invalid when the statement leaves the column out
        row.cells[c] = c == Sex ? PhoneKinds::sexCaption(v) : v.toString();
    }
    m_rows.append(std::move(row));
}

CustomerListModel::Row& CustomerListModel::phonesOf(int row) const
{
    // The numbers are read at most once per customer; an empty result still sets the flag, so a
    // customer without numbers is not queried again.
    Row& r = m_rows[row];
    if (!r.phonesLoaded) {
        r.phones = CustomerRecords::phones(database(), r.custId);
        r.phonesLoaded = true;
    }
    return r;
}

int CustomerListModel::custId(const QModelIndex& index) const
{
    // -999 is returned for an invalid index and for a row beyond the list.
    if (!index.isValid())
        return -999;
    // A number row carries its customer's row + 1: under customer row 3 its internal id is 4,
    // giving row 3.
    const int row = index.internalId() == TopLevel ? index.row() : int(index.internalId() - 1);
    return row < m_rows.size() ? m_rows.at(row).custId : -999;
}

bool CustomerListModel::isPhoneRow(const QModelIndex& index) const
{
    return index.isValid() && index.internalId() != TopLevel;
}

QString CustomerListModel::phoneNumber(const QModelIndex& index) const
{
    if (!isPhoneRow(index))
        return {};
    // The number's own row is its position in the customer's phone list.
    const Row& r = phonesOf(int(index.internalId() - 1));
    return index.row() < r.phones.size() ? r.phones.at(index.row()).Tel : QString();
}

QModelIndex CustomerListModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || column >= ColumnCount)
        return {};
    if (!parent.isValid())
        return row < m_rows.size() ? createIndex(row, column, TopLevel) : QModelIndex();
    // Only two levels exist: a number row has no children.
    if (parent.internalId() != TopLevel)
        return {};
    // Under customer row 2 a number row gets internal id 3.
    return createIndex(row, column, quintptr(parent.row() + 1));
}

QModelIndex CustomerListModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.internalId() == TopLevel)
        return {};
    // The parent is always reported in column 0, the column that holds the children.
    return createIndex(int(child.internalId() - 1), 0, TopLevel);
}

int CustomerListModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return int(m_rows.size());
    // Children hang only under column 0 of a customer row, as hasChildren says; asking for the
    // count loads that customer's numbers.
    if (parent.internalId() != TopLevel || parent.column() != 0 || parent.row() >= m_rows.size())
        return 0;
    return int(phonesOf(parent.row()).phones.size());
}

int CustomerListModel::columnCount(const QModelIndex&) const
{
    return ColumnCount;
}

bool CustomerListModel::hasChildren(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return !m_rows.isEmpty();
    // Every customer may have numbers; they are read when the row is expanded.
    return parent.internalId() == TopLevel && parent.column() == 0;
}

QVariant CustomerListModel::data(const QModelIndex& index, int role) const
{
    // The tooltip gives the same text as the cell, so a cut-off cell can be read in full.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    if (index.internalId() == TopLevel)
        return index.row() < m_rows.size() ? m_rows.at(index.row()).cells[index.column()] : QVariant();
    // Number rows load their customer's numbers if they have not been read yet.
    const Row& r = phonesOf(int(index.internalId() - 1));
    if (index.row() >= r.phones.size())
        return {};
    const CustomerNumber& p = r.phones.at(index.row());
    switch (index.column()) {
    case PhoneTel: return p.Tel;
    case PhoneKind: return PhoneKinds::caption(p.type);
    case PhoneRemark: return p.presave1;
    // Number rows leave the later columns empty.
    default: return {};
    }
}

QVariant CustomerListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The captions are in the same column order as the cells built in appendRow.
    static const QStringList captions = {QStringLiteral("客户名"),   QStringLiteral("称谓"),
                                         QStringLiteral("送餐地址"), QStringLiteral("送餐地址2"),
                                         QStringLiteral("附近街道"), QStringLiteral("地图方位")};
    // Only horizontal display headers have text; rows have no header captions.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return {};
    return captions.at(section);
}
