// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/ui/SalesTableModel.h"

namespace {

// Only the key column takes the caller's caption. Every other field has a fixed caption.
QString caption(SalesTableModel::Field field, const QString& keyCaption)
{
    switch (field) {
    case SalesTableModel::Field::Key:
        return keyCaption;
    case SalesTableModel::Field::Times:
        return QStringLiteral("订餐次数");
    case SalesTableModel::Field::Amount:
        return QStringLiteral("数量");
    case SalesTableModel::Field::Cost:
        return QStringLiteral("成本");
    case SalesTableModel::Field::Total:
        return QStringLiteral("金额");
    }
    return {};
}

// The captions follow the order of `fields`, so header section i names the field in model column
// i.
QStringList captions(const QList<SalesTableModel::Field>& fields, const QString& keyCaption)
{
    QStringList list;
    for (SalesTableModel::Field field : fields)
        list << caption(field, keyCaption);
    return list;
}

} // namespace

SalesTableModel::SalesTableModel(const QList<Field>& fields, const QString& keyCaption, QObject* parent)
    : RowListModel<SalesRow>(captions(fields, keyCaption), parent), m_fields(fields)
{
}

QVariant SalesTableModel::data(const QModelIndex& index, int role) const
{
    const SalesRow* row = rowAt(index);
    // A missing row, or a column beyond the chosen fields, yields an empty value for every role.
    if (!row || index.column() >= m_fields.size())
        return {};
    const Field field = m_fields.at(index.column());
    // The key is left-aligned and every sum is right-aligned, matching the grid described for the
    // report.
    if (role == Qt::TextAlignmentRole)
        return field == Field::Key ? QVariant(int(Qt::AlignLeft | Qt::AlignVCenter))
                                   : QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
    if (role != Qt::DisplayRole)
        return {};
    switch (field) {
    case Field::Key:
        return row->key;
    case Field::Times:
        return row->times;
    case Field::Amount:
        return row->amount;
    // Money is returned as formatted text, while the counts stay numbers.
    case Field::Cost:
        return row->cost.format();
    case Field::Total:
        return row->total.format();
    }
    return {};
}

// One entry per field, in column order, so the printing code can look up each column's total by
// its model section. Under the key the entry is empty. The total carries a "总金额: " prefix.
QStringList SalesTableModel::totals() const
{
    const SalesTotals sums = totalsOf(rows());
    QStringList texts;
    for (Field field : m_fields) {
        switch (field) {
        case Field::Key:
            texts << QString();
            break;
        case Field::Times:
            texts << QString::number(sums.times);
            break;
        case Field::Amount:
            texts << QString::number(sums.amount);
            break;
        case Field::Cost:
            texts << sums.cost.format();
            break;
        case Field::Total:
            texts << QStringLiteral("总金额: ") + sums.total.format();
            break;
        }
    }
    return texts;
}
