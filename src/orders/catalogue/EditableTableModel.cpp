// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/catalogue/EditableTableModel.h"

#include "common/Money.h"
#include "orders/AmountLimits.h"
#include "orders/catalogue/MoneyEntry.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// Wraps a table or field name in double quotes so the statements built below read it as an
// identifier, e.g. price becomes "price".
QString quoted(const QString& name)
{
    return u'"' + name + u'"';
}

} // namespace

// Field slots are laid out here: slot 0 is the key, then one slot per column in order. A column
// whose field is the key, or repeats an earlier column, shares that slot. m_columnField maps each
// grid column to its slot.
EditableTableModel::EditableTableModel(QSqlDatabase db, QString table, QString keyField, bool autoKey,
                                       QList<TableColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), m_db(std::move(db)), m_table(std::move(table)),
      m_keyField(std::move(keyField)), m_autoKey(autoKey), m_columns(std::move(columns))
{
    // The key must be slot 0: store, removeRowAt and key all read index 0 as the key.
    m_fields << m_keyField;
    for (const TableColumn& c : m_columns)
        m_columnField << fieldIndex(c.field);
}

// Returns the slot of `field`, appending a new slot when the name is unknown. For example, with
// fields {id, name}, fieldIndex("group_id") returns 2.
int EditableTableModel::fieldIndex(const QString& field)
{
    const qsizetype i = m_fields.indexOf(field);
    if (i >= 0)
        return int(i);
    m_fields << field;
    // Rows already in memory grow with m_fields so values and original stay aligned. The new slot
    // holds a null QVariant until the next select reads it.
    for (Entry& e : m_entries) {
        e.values.resize(m_fields.size());
        e.original.resize(m_fields.size());
    }
    return int(m_fields.size()) - 1;
}

// Only records the filter and registers its field, so the next select reads that column. Rows
// already in memory are not reread.
void EditableTableModel::setFilter(const QString& field, const QVariant& value)
{
    m_filterField = field;
    m_filterValue = value;
    fieldIndex(field);
}

// Defaults run in the order they were added, after the filter value is written. So a default for
// the filter field overrides the filter value on new rows.
void EditableTableModel::setInsertDefault(const QString& field, std::function<QVariant()> value)
{
    fieldIndex(field);
    m_defaults.append({field, std::move(value)});
}

void EditableTableModel::setRowCheck(std::function<QString(const EditableTableModel&, int)> check)
{
    m_check = std::move(check);
}

void EditableTableModel::setChoices(int column, const QList<std::pair<QVariant, QString>>& choices)
{
    m_columns[column].choices = choices;
    // One dataChanged over the whole column lets views redraw every cell's choice text. An empty
    // model has no index to report.
    if (!m_entries.isEmpty())
        emit dataChanged(index(0, column), index(int(m_entries.size()) - 1, column));
}

bool EditableTableModel::select(QString* error)
{
    QStringList names;
    for (const QString& f : m_fields)
        names << quoted(f);
    // Columns are selected in m_fields order, so query.value(i) lands in slot i. For example:
    // select "id","name" from "t" where "f" = ? order by "id".
    QString sql = QStringLiteral("select %1 from %2").arg(names.join(u','), quoted(m_table));
    if (!m_filterField.isEmpty())
        sql += QStringLiteral(" where %1 = ?").arg(quoted(m_filterField));
    sql += QStringLiteral(" order by %1").arg(quoted(m_keyField));

    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    query.prepare(sql);
    if (!m_filterField.isEmpty())
        query.addBindValue(m_filterValue);
    // The reset brackets the clear, so pending changes are dropped even when exec fails, and a
    // failed read leaves the model empty.
    beginResetModel();
    m_entries.clear();
    const bool ok = query.exec();
    if (ok) {
        const int n = int(m_fields.size());
        while (query.next()) {
            Entry e;
            e.values.resize(n);
            for (int i = 0; i < n; ++i)
                e.values[i] = query.value(i);
            // The copy is what revertAll restores and what updates and deletes use to find the
            // row.
            e.original = e.values;
            m_entries.append(std::move(e));
        }
    } else if (error) {
        *error = query.lastError().text();
    }
    endResetModel();
    return ok;
}

// A new row is Inserted. Fields without a filter or default stay null; with autoKey, slot 0 stays
// null until the row is stored.
int EditableTableModel::appendRow()
{
    Entry e;
    e.values.resize(m_fields.size());
    e.state = State::Inserted;
    if (!m_filterField.isEmpty())
        e.values[m_fields.indexOf(m_filterField)] = m_filterValue;
    for (const auto& [field, make] : m_defaults)
        e.values[m_fields.indexOf(field)] = make();
    const int row = int(m_entries.size());
    beginInsertRows({}, row, row);
    m_entries.append(std::move(e));
    endInsertRows();
    return row;
}

bool EditableTableModel::isPending(int row) const
{
    // Rows out of range count as not pending.
    return row >= 0 && row < m_entries.size() && m_entries.at(row).state != State::Clean;
}

bool EditableTableModel::hasPending() const
{
    for (const Entry& e : m_entries) {
        if (e.state != State::Clean)
            return true;
    }
    return false;
}

bool EditableTableModel::store(Entry& entry, QString* error)
{
    QSqlQuery query(m_db);
    QVariantList values;
    // An insert names every slot except the key when autoKey is set. For example, fields
    // {id,name,price} give insert into "t" ("name","price") values (?,?).
    if (entry.state == State::Inserted) {
        QStringList names, marks;
        for (int i = 0; i < m_fields.size(); ++i) {
            if (i == 0 && m_autoKey)
                continue;
            names << quoted(m_fields.at(i));
            marks << QStringLiteral("?");
            values << entry.values.at(i);
        }
        query.prepare(QStringLiteral("insert into %1 (%2) values (%3)")
                          .arg(quoted(m_table), names.join(u','), marks.join(u',')));
    } else {
        QStringList sets;
        // An update rewrites every non-key field, changed or not. The key is never in the set
        // list, so a key changed in memory is not written.
        for (int i = 1; i < m_fields.size(); ++i) {
            sets << quoted(m_fields.at(i)) + QStringLiteral(" = ?");
            values << entry.values.at(i);
        }
        // The key as last read or stored is bound last, matching the trailing "where key = ?".
        values << entry.original.at(0);
        query.prepare(QStringLiteral("update %1 set %2 where %3 = ?")
                          .arg(quoted(m_table), sets.join(u','), quoted(m_keyField)));
    }
    for (const QVariant& v : values)
        query.addBindValue(v);
    if (!query.exec()) {
        if (error)
            *error = query.lastError().text();
        return false;
    }
    // The database-assigned key goes into the copy being stored. Once committed, later updates and
    // deletes of this row find it by that key.
    if (entry.state == State::Inserted && m_autoKey)
        entry.values[0] = query.lastInsertId();
    return true;
}

bool EditableTableModel::submitAll(QString* message)
{
    if (!hasPending())
        return true;
    // Every pending row is checked before anything is written. The first non-empty message stops
    // the submit with no transaction opened.
    if (m_check) {
        for (int row = 0; row < m_entries.size(); ++row) {
            if (m_entries.at(row).state == State::Clean)
                continue;
            const QString refusal = m_check(*this, row);
            if (!refusal.isEmpty()) {
                if (message)
                    *message = refusal;
                return false;
            }
        }
    }
    // Stored into copies, so that a failure half-way leaves every row pending as it was.
    QVector<Entry> stored = m_entries;
    QString error;
    // If the transaction cannot start, the loop breaks at once and the failure path below rolls
    // back and reports the engine's text.
    bool ok = m_db.transaction();
    if (!ok)
        error = m_db.lastError().text();
    for (Entry& e : stored) {
        if (!ok)
            break;
        if (e.state != State::Clean)
            ok = store(e, &error);
    }
    if (ok && !m_db.commit()) {
        ok = false;
        error = m_db.lastError().text();
    }
    // On any failure m_entries is untouched, so keys assigned in the copies are discarded with
    // them and every row stays pending.
    if (!ok) {
        m_db.rollback();
        if (message)
            *message = error;
        return false;
    }
    // Only after a successful commit do rows become Clean. original takes the stored values,
    // including new keys, for later updates, reverts and deletes.
    for (Entry& e : stored) {
        e.original = e.values;
        e.state = State::Clean;
    }
    m_entries = std::move(stored);
    if (!m_entries.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_entries.size()) - 1, columnCount() - 1));
    return true;
}

void EditableTableModel::revertAll()
{
    // Walks backwards so removing a row never shifts rows still to be visited. For example, with
    // rows 1 and 3 inserted, row 3 is removed first, then row 1.
    for (int row = int(m_entries.size()) - 1; row >= 0; --row) {
        Entry& e = m_entries[row];
        if (e.state == State::Inserted) {
            beginRemoveRows({}, row, row);
            m_entries.removeAt(row);
            endRemoveRows();
        } else if (e.state == State::Modified) {
            e.values = e.original;
            e.state = State::Clean;
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        }
    }
}

// Deletes at once, outside submitAll's transaction. A row never stored is only dropped from
// memory. Pending edits of a Modified row go with it. If the delete fails, the row stays.
bool EditableTableModel::removeRowAt(int row, QString* error)
{
    if (row < 0 || row >= m_entries.size())
        return false;
    if (m_entries.at(row).state != State::Inserted) {
        QSqlQuery query(m_db);
        query.prepare(QStringLiteral("delete from %1 where %2 = ?").arg(quoted(m_table), quoted(m_keyField)));
        // The row is found by its original key, not by a key edited in memory.
        query.addBindValue(m_entries.at(row).original.at(0));
        if (!query.exec()) {
            if (error)
                *error = query.lastError().text();
            return false;
        }
    }
    beginRemoveRows({}, row, row);
    m_entries.removeAt(row);
    endRemoveRows();
    return true;
}

QVariant EditableTableModel::value(int row, const QString& field) const
{
    // Unknown fields and rows out of range give a null QVariant.
    const qsizetype i = m_fields.indexOf(field);
    if (row < 0 || row >= m_entries.size() || i < 0)
        return {};
    return m_entries.at(row).values.at(i);
}

void EditableTableModel::setValue(int row, const QString& field, const QVariant& value)
{
    // The field is registered even when the row is out of range. The row becomes Modified even if
    // the value is unchanged.
    const int i = fieldIndex(field);
    if (row < 0 || row >= m_entries.size())
        return;
    Entry& e = m_entries[row];
    e.values[i] = value;
    if (e.state == State::Clean)
        e.state = State::Modified;
    const int column = columnOf(field);
    // Only a field shown as a grid column is reported to views: the first column with that field.
    if (column >= 0)
        emit dataChanged(index(row, column), index(row, column));
}

std::optional<qint64> EditableTableModel::key(int row) const
{
    // A row whose key is still null, such as a new row under autoKey, has no key.
    if (row < 0 || row >= m_entries.size() || m_entries.at(row).values.at(0).isNull())
        return std::nullopt;
    return m_entries.at(row).values.at(0).toLongLong();
}

int EditableTableModel::columnOf(const QString& field) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).field == field)
            return i;
    }
    return -1;
}

int EditableTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

int EditableTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant EditableTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const TableColumn& c = m_columns.at(index.column());
    const QVariant& v = m_entries.at(index.row()).values.at(m_columnField.at(index.column()));
    switch (c.kind) {
    case TableColumn::Kind::Money:
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        // The display text goes through Money::format. The edit text keeps every stored decimal,
        // so opening an editor and confirming loses no precision.
        if (role == Qt::DisplayRole)
            return v.isNull() ? QString() : Money::fromDb(v).format();
        if (role == Qt::EditRole)
            return v.isNull() ? QString() : MoneyEntry::editText(Money::fromDb(v));
        return {};
    case TableColumn::Kind::Choice:
        if (role == Qt::DisplayRole) {
            for (const auto& [stored, text] : c.choices) {
                // A null value never matches a choice. An unmatched or null value shows as empty
                // text.
                if (!v.isNull() && stored == v)
                    return text;
            }
            return QString();
        }
        if (role == Qt::EditRole)
            return v;
        return {};
    case TableColumn::Kind::Integer:
    case TableColumn::Kind::Text:
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return v;
        return {};
    }
    return {};
}

QVariant EditableTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= m_columns.size())
        return {};
    return m_columns.at(section).caption;
}

Qt::ItemFlags EditableTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_columns.at(index.column()).editable)
        f |= Qt::ItemIsEditable;
    return f;
}

// Each kind validates the typed value. A refusal emits refused with a message for the user and
// returns false, leaving the cell as it was.
bool EditableTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.row() >= m_entries.size())
        return false;
    const TableColumn& c = m_columns.at(index.column());
    if (!c.editable)
        return false;
    QVariant stored = value;
    switch (c.kind) {
    case TableColumn::Kind::Money: {
        const QString text = value.toString();
        // A blank amount clears the cell to null. Otherwise it must parse, pass the price limits,
        // and is stored in its database form.
        if (text.trimmed().isEmpty()) {
            stored = QVariant();
        } else if (const auto amount = MoneyEntry::parse(text)) {
            if (const QString refusal = AmountLimits::priceRefusal(c.caption, *amount); !refusal.isEmpty()) {
                emit refused(refusal);
                return false;
            }
            stored = amount->toDb();
        } else {
            emit refused(MoneyEntry::refusal(text));
            return false;
        }
        break;
    }
    case TableColumn::Kind::Text:
        // The length is counted in QString units against maxLength; 0 means no limit.
        if (c.maxLength > 0 && value.toString().size() > c.maxLength) {
            emit refused(QStringLiteral("“%1”最多%2个字").arg(c.caption).arg(c.maxLength));
            return false;
        }
        break;
    case TableColumn::Kind::Integer: {
        bool ok = false;
        const qlonglong n = value.toString().trimmed().toLongLong(&ok);
        // "abc" is refused. Blank text gives ok false with empty text and is stored as null. "12"
        // is stored as 12.
        if (!ok && !value.toString().trimmed().isEmpty()) {
            emit refused(QStringLiteral("“%1”必须是整数").arg(c.caption));
            return false;
        }
        stored = ok ? QVariant(n) : QVariant();
        break;
    }
    case TableColumn::Kind::Choice:
        break;
    }
    Entry& e = m_entries[index.row()];
    const int field = m_columnField.at(index.column());
    // The value and its nullness must both match for an edit to count as no change. Then it
    // returns true without marking the row Modified or emitting.
    if (e.values.at(field) == stored && e.values.at(field).isNull() == stored.isNull())
        return true;
    e.values[field] = stored;
    if (e.state == State::Clean)
        e.state = State::Modified;
    emit dataChanged(index, index);
    return true;
}
