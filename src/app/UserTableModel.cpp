// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/UserTableModel.h"

#include "data/SqlUtil.h"

#include <QSqlQuery>

// The rules get the same connection and the clock; the clock is held by reference, so it has to
// outlive this model.
UserTableModel::UserTableModel(QSqlDatabase db, Clock& clock, QObject* parent)
    : QAbstractTableModel(parent), m_db(db), m_rules(db, clock)
{
}

bool UserTableModel::load(QString* error)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("select user_id,user_name,passwd,remark,create_time,update_time from users "
                             "order by rowid"));
    // The rules are opened after the select runs, and the reset begins only when both succeeded,
    // so a failure leaves the rows already shown untouched.
    if (!Sql::exec(q, error) || !m_rules.open(error))
        return false;
    beginResetModel();
    m_entries.clear();
    while (q.next()) {
        Entry e;
        e.row.userId = q.value(0).toInt();
        e.row.userName = q.value(1).toString();
        // Only whether a hash exists is kept; the hash itself never enters the row, so a NULL
        // passwd gives an empty password cell.
        e.row.hasPassword = !q.value(2).isNull();
        e.row.remark = q.value(3).toString();
        e.row.createTime = q.value(4).toString();
        e.row.updateTime = q.value(5).toString();
        // original is the copy revertRow restores; newPassword is empty in both after a load.
        e.original = e.row;
        m_entries.append(e);
    }
    endResetModel();
    return true;
}

int UserTableModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: any valid parent has no children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

int UserTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant UserTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const UserRow& r = m_entries[index.row()].row;
    // Roles other than display and edit get an empty QVariant, so the view uses its own defaults
    // for them.
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case NameColumn:
        return r.userName;
    case PasswordColumn:
        // The editor always starts empty: a stored password is never shown, not even masked text
        // of its length.
        if (role == Qt::EditRole)
            return QString();
        // A stored hash and an unsaved typed password show the same fixed mask.
        return (r.hasPassword || r.newPassword) ? QString::fromLatin1(PasswordMask) : QString();
    case RemarkColumn:
        return r.remark;
    case CreateTimeColumn:
        return r.createTime;
    case UpdateTimeColumn:
        return r.updateTime;
    }
    return {};
}

QVariant UserTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case NameColumn:
        return QStringLiteral("用户名");
    case PasswordColumn:
        return QStringLiteral("登陆密码");
    case RemarkColumn:
        return QStringLiteral("描述");
    case CreateTimeColumn:
        return QStringLiteral("创建时间");
    case UpdateTimeColumn:
        return QStringLiteral("更新时间");
    }
    return {};
}

Qt::ItemFlags UserTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Relies on the enum order: name, password and remark come before the two time columns, which
    // stay read-only.
    if (index.isValid() && index.column() <= RemarkColumn)
        f |= Qt::ItemIsEditable;
    return f;
}

bool UserTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.row() >= m_entries.size())
        return false;
    Entry& e = m_entries[index.row()];
    const QString text = value.toString();
    switch (index.column()) {
    case NameColumn:
        // Unchanged text returns false, so merely leaving a cell does not mark the row Modified.
        if (text == e.row.userName)
            return false;
        e.row.userName = text;
        break;
    case PasswordColumn:
        // The editor opens empty, so leaving it empty means "keep the password": passing through
        // the cell must not wipe it.
        if (text.isEmpty())
            return false;
        e.row.newPassword = text;
        break;
    case RemarkColumn:
        if (text == e.row.remark)
            return false;
        e.row.remark = text;
        break;
    default:
        return false;
    }
    // An Inserted row stays Inserted, so submitRow still stores it as new rather than as a change.
    if (e.state == State::Clean)
        e.state = State::Modified;
    emit dataChanged(index, index);
    return true;
}

int UserTableModel::appendUser()
{
    // The new entry has no userId, which later lets deleteUser drop it without asking the rules.
    const int row = int(m_entries.size());
    beginInsertRows({}, row, row);
    Entry e;
    e.state = State::Inserted;
    m_entries.append(e);
    endInsertRows();
    return row;
}

bool UserTableModel::isPending(int row) const
{
    return row >= 0 && row < m_entries.size() && m_entries[row].state != State::Clean;
}

bool UserTableModel::submitRow(int row, QStringList* messages)
{
    // A clean or out-of-range row counts as stored, so submitAll can call this on every row.
    if (!isPending(row))
        return true;
    Entry& e = m_entries[row];
    // The rules take the row by reference and may change it (user_id, times, a renamed name), and
    // those changes are what the dataChanged below redraws.
    const auto outcome = e.state == State::Inserted ? m_rules.saveNew(e.row) : m_rules.saveChanged(e.row);
    if (!outcome.saved) {
        if (messages)
            messages->append(outcome.error);
        return false;
    }
    if (messages && !outcome.notice.isEmpty())
        messages->append(outcome.notice);
    // Only a saved row becomes the new original; a refused row keeps its edits and its state so
    // the user can correct it and submit again.
    e.state = State::Clean;
    e.original = e.row;
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    return true;
}

bool UserTableModel::submitAll(QStringList* messages)
{
    bool ok = true;
    for (int row = 0; row < m_entries.size(); ++row)
        ok = submitRow(row, messages) && ok;
    return ok;
}

void UserTableModel::revertRow(int row)
{
    if (!isPending(row))
        return;
    Entry& e = m_entries[row];
    // A row never stored has nothing to go back to, so it is removed and the rows below it move up
    // one index.
    if (e.state == State::Inserted) {
        beginRemoveRows({}, row, row);
        m_entries.removeAt(row);
        endRemoveRows();
        return;
    }
    e.row = e.original;
    e.state = State::Clean;
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

bool UserTableModel::deleteUser(int row, QString* message)
{
    if (row < 0 || row >= m_entries.size())
        return false;
    const Entry& e = m_entries[row];
    // A row without userId was never stored and only leaves the grid; a stored row is deleted
    // through the rules first, and their refusal keeps it in the grid.
    if (e.row.userId) {
        const auto outcome = m_rules.remove(*e.row.userId);
        if (!outcome.deleted) {
            if (message)
                *message = outcome.message;
            return false;
        }
    }
    beginRemoveRows({}, row, row);
    m_entries.removeAt(row);
    endRemoveRows();
    return true;
}

std::optional<int> UserTableModel::userId(int row) const
{
    if (row < 0 || row >= m_entries.size())
        return std::nullopt;
    // Empty both for an index outside the grid and for a new row not yet saved.
    return m_entries[row].row.userId;
}
