// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <utility>

// A grid model over a list of rows that the owner replaces as a whole: one column per caption,
// nothing editable. Subclasses say what each cell shows in data(), reading rowAt().
template <typename Row> class RowListModel : public QAbstractTableModel
{
public:
    explicit RowListModel(QStringList captions, QObject* parent = nullptr)
        : QAbstractTableModel(parent), m_captions(std::move(captions))
    {
    }

    void setRows(const QList<Row>& rows)
    {
        beginResetModel();
        m_rows = rows;
        endResetModel();
    }
    const QList<Row>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_captions.size());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
            section >= m_captions.size())
            return {};
        return m_captions.at(section);
    }

protected:
    // The row behind `index`; null for an invalid index or one past the rows.
    const Row* rowAt(const QModelIndex& index) const
    {
        return index.isValid() && index.row() < m_rows.size() ? &m_rows.at(index.row()) : nullptr;
    }

private:
    QStringList m_captions;
    QList<Row> m_rows;
};
