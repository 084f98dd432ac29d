// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/CustomerListModel.h"

#include "data/QueryTimeLimit.h"
#include "data/SqlUtil.h"

#include <QSqlError>
#include <QSqlRecord>

namespace {
// Number rows carry their customer's row + 1 in the internal id; customer rows carry 0.
constexpr quintptr TopLevel = 0;
} // namespace

CustomerListModel::CustomerListModel(const QSqlDatabase& db, QObject* parent)
    : QAbstractItemModel(parent), m_db(db), m_timeLimitMs(QueryTimeLimit::DefaultMs)
{
}

CustomerListModel::~CustomerListModel() = default;

bool CustomerListModel::setQuery(QueryBuilder build, QString* error)
{
    beginResetModel();
    m_build = std::move(build);
    m_rows.clear();
    bool ok = false;
    {
        // Building the statement runs statements too (the index terms of a short fragment).
        const QueryTimeLimit limit(m_db, m_timeLimitMs);
        const BoundQuery query = m_build ? m_build() : BoundQuery{};
        m_cursor = std::make_unique<QSqlQuery>(m_db);
        m_cursor->setForwardOnly(true);
        ok = Sql::exec(*m_cursor, query.sql, query.values, error) && readBatch(error);
        if (limit.expired()) {
            ok = false;
            if (error)
                *error = QueryTimeLimit::message(m_timeLimitMs);
        }
    }
    if (!ok) {
        m_cursor.reset();
        m_rows.clear();
    }
    endResetModel();
    return ok;
}

bool CustomerListModel::refresh(QString* error)
{
    return setQuery(m_build, error);
}

bool CustomerListModel::readBatch(QString* error)
{
    if (!m_cursor)
        return true;
    const QSqlRecord rec = m_cursor->record();
    const int idCol = rec.indexOf(QStringLiteral("cust_id"));
    const int cols[ColumnCount] = {rec.indexOf(QStringLiteral("cust_name")),   rec.indexOf(QStringLiteral("sex")),
                                   rec.indexOf(QStringLiteral("addr")),        rec.indexOf(QStringLiteral("addr2")),
                                   rec.indexOf(QStringLiteral("company_addr")), rec.indexOf(QStringLiteral("nationality"))};
    int read = 0;
    while (read < BatchSize && m_cursor->next()) {
        Row row;
        row.custId = m_cursor->value(idCol).toInt();
        for (int c = 0; c < ColumnCount; ++c) {
            const QVariant v = cols[c] >= 0 ? m_cursor->value(cols[c]) : QVariant();
            row.cells[c] = c == Sex ? PhoneKinds::sexCaption(v) : v.toString();
        }
        m_rows.append(std::move(row));
        ++read;
    }
    if (read == BatchSize)
        return true;
    const QSqlError failure = m_cursor->lastError();
    m_cursor.reset(); // the end (or a statement stopped): free the statement
    if (failure.type() == QSqlError::NoError)
        return true;
    if (error)
        *error = failure.text();
    return false;
}

CustomerListModel::Row& CustomerListModel::phonesOf(int row) const
{
    Row& r = m_rows[row];
    if (!r.phonesLoaded) {
        r.phones = CustomerRecords::phones(m_db, r.custId);
        r.phonesLoaded = true;
    }
    return r;
}

int CustomerListModel::custId(const QModelIndex& index) const
{
    if (!index.isValid())
        return -999;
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
    const Row& r = phonesOf(int(index.internalId() - 1));
    return index.row() < r.phones.size() ? r.phones.at(index.row()).Tel : QString();
}

QModelIndex CustomerListModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || column >= ColumnCount)
        return {};
    if (!parent.isValid())
        return row < m_rows.size() ? createIndex(row, column, TopLevel) : QModelIndex();
    if (parent.internalId() != TopLevel)
        return {};
    return createIndex(row, column, quintptr(parent.row() + 1));
}

QModelIndex CustomerListModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.internalId() == TopLevel)
        return {};
    return createIndex(int(child.internalId() - 1), 0, TopLevel);
}

int CustomerListModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return int(m_rows.size());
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
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    if (index.internalId() == TopLevel)
        return index.row() < m_rows.size() ? m_rows.at(index.row()).cells[index.column()] : QVariant();
    const Row& r = phonesOf(int(index.internalId() - 1));
    if (index.row() >= r.phones.size())
        return {};
    const CustomerNumber& p = r.phones.at(index.row());
    switch (index.column()) {
    case PhoneTel: return p.Tel;
    case PhoneKind: return PhoneKinds::caption(p.type);
    case PhoneRemark: return p.presave1;
    default: return {};
    }
}

QVariant CustomerListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QStringList captions = {QStringLiteral("客户名"),   QStringLiteral("称谓"),
                                         QStringLiteral("送餐地址"), QStringLiteral("送餐地址2"),
                                         QStringLiteral("附近街道"), QStringLiteral("地图方位")};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return {};
    return captions.at(section);
}

bool CustomerListModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_cursor != nullptr;
}

void CustomerListModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || !m_cursor)
        return;
    const int before = int(m_rows.size());
    QList<Row> kept;
    // readBatch appends; announce the new rows once they are known. A batch that takes too long
    // ends the list where it is.
    {
        const QueryTimeLimit limit(m_db, m_timeLimitMs);
        readBatch();
    }
    const int after = int(m_rows.size());
    if (after > before) {
        // Rows were appended already; Qt needs the insert announced around the change, so
        // move them out and back in between begin/end.
        kept = m_rows.mid(before);
        m_rows.resize(before);
        beginInsertRows({}, before, after - 1);
        m_rows.append(kept);
        endInsertRows();
    }
}
