// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/RowListModel.h"
#include "orders/statistics/SalesStatistics.h"

// The grid of a sales report: the row key (dish or day) and the chosen sum columns, numbers
// right-aligned and money as "#,0.00".
class SalesTableModel : public RowListModel<SalesRow>
{
public:
    enum class Field
    {
        Key,
        Times,
        Amount,
        Cost,
        Total
    };
    // `fields` in column order; `keyCaption` heads the key column.
    SalesTableModel(const QList<Field>& fields, const QString& keyCaption, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The model column of `field`; -1 when the report has none.
    int column(Field field) const { return int(m_fields.indexOf(field)); }
    // The footer sums per column: "数量" and "订餐次数" as numbers, "金额" as "总金额: " + value
    // and the cost as its value; empty under the key.
    QStringList totals() const;

private:
    QList<Field> m_fields;
};
