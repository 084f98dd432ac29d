// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QSqlDatabase>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>

// One column of an editable grid over a table. `field` is a column name fixed in code (never text
// from a user), so statements can name it.
struct TableColumn
{
    enum class Kind
    {
        Text,    // shown and stored as text; maxLength refuses longer texts (0: no limit)
        Money,   // INTEGER in 1/10000, shown "#,0.00;-#,0.00", typed with at most 4 decimals
        Integer, // shown as the number
        Choice,  // a stored value shown as the text of its choice
    };
    QString field;
    QString caption;
    Kind kind = Kind::Text;
    bool editable = true;
    int maxLength = 0;
    QList<std::pair<QVariant, QString>> choices; // Choice: stored value and the text shown
};

// A grid model over the rows of one table that edits them in memory and stores them on demand,
// as the catalogue's screens do: new rows get their defaults, "保存" stores every new or changed
// row in one transaction, "取消" forgets the changes, "删除" deletes a row at once.
//
// Every statement binds its values; the table, key and field names come from the code that
// configures the model.
class EditableTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // `keyField` is the table's key; with `autoKey` the database assigns it on insert, otherwise
    // the row must have been given one (setValue or insert defaults) before it is stored.
    EditableTableModel(QSqlDatabase db, QString table, QString keyField, bool autoKey,
                       QList<TableColumn> columns, QObject* parent = nullptr);

    // Only rows whose `field` equals `value` are read (and new rows get that value).
    void setFilter(const QString& field, const QVariant& value);
    // Values every new row starts with; fields need not be columns of the grid. A function value
    // is called for each new row.
    void setInsertDefault(const QString& field, std::function<QVariant()> value);
    // Checked for each row before it is stored: a non-empty message refuses the store.
    void setRowCheck(std::function<QString(const EditableTableModel&, int row)> check);
    void setChoices(int column, const QList<std::pair<QVariant, QString>>& choices);

    // Reads the rows again; pending changes are dropped. False with the engine's text.
    bool select(QString* error = nullptr);

    // Appends a new row with its defaults; returns its index.
    int appendRow();
    bool isPending(int row) const;
    bool hasPending() const;
    // Stores every new or changed row in one transaction. On a refusal or a database error
    // nothing is stored, the rows stay pending and *message says why.
    bool submitAll(QString* message);
    // Forgets every pending change; new rows disappear.
    void revertAll();
    // Deletes the row from the table (a row never stored is simply dropped).
    bool removeRowAt(int row, QString* error);

    QVariant value(int row, const QString& field) const;
    void setValue(int row, const QString& field, const QVariant& value);
    std::optional<qint64> key(int row) const;
    int columnOf(const QString& field) const;
    const TableColumn& column(int index) const { return m_columns.at(index); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
    // A typed value was refused (not an amount, too long); `message` tells the user why.
    void refused(const QString& message);

private:
    enum class State
    {
        Clean,
        Inserted,
        Modified
    };
    struct Entry
    {
        QVector<QVariant> values;   // aligned with m_fields
        QVector<QVariant> original; // as last read or stored
        State state = State::Clean;
    };

    int fieldIndex(const QString& field);
    bool store(Entry& entry, QString* error);

    QSqlDatabase m_db;
    QString m_table;
    QString m_keyField;
    bool m_autoKey = true;
    QList<TableColumn> m_columns;
    QStringList m_fields; // key first, then the columns, then other fields written on insert
    QVector<int> m_columnField;
    QString m_filterField;
    QVariant m_filterValue;
    QList<std::pair<QString, std::function<QVariant()>>> m_defaults;
    std::function<QString(const EditableTableModel&, int)> m_check;
    QVector<Entry> m_entries;
};
