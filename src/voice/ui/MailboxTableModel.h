// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "voice/MailboxDirectory.h"

#include <QAbstractTableModel>
#include <QSet>
#include <QStyledItemDelegate>

// The mailboxes grid: the rows as read, edited in place until they are saved. The PIN has no
// column: it is set through its own dialog and never shown.
class MailboxTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        PartNo,
        BoxName,
        NobodyMsg,
        BusyMsg,
        RingNum,
        BoxType,
        LineNo,
        ColumnCount
    };

    using QAbstractTableModel::QAbstractTableModel;

    void setRows(const QList<MailboxRow>& rows);
    const QList<MailboxRow>& rows() const { return m_rows; }
    // A new mailbox on `lineNo`, stored with the next save.
    int appendNew(int lineNo);
    void removeNew(int row);
    bool hasNewRow() const;
    bool hasChanges() const { return !m_changed.isEmpty(); }
    // The new and changed rows, as save() takes them.
    QList<MailboxRow> changedRows() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<MailboxRow> m_rows;
    QSet<int> m_changed; // row positions
};

// The editor of a cell that holds one of a few coded values: a drop-down of their texts.
class ChoiceDelegate : public QStyledItemDelegate
{
public:
    // `choices`: the texts in the order of their values 0, 1, ...
    ChoiceDelegate(QStringList choices, QObject* parent) : QStyledItemDelegate(parent), m_choices(std::move(choices)) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    QStringList m_choices;
};
