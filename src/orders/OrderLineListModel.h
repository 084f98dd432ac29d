// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/RowListModel.h"

#include <QVariant>

// A grid of order lines as the lists of orders and the call window show them: dish, unit price,
// quantity, line total and special requirement, the money right-aligned with two decimals. `Line`
// has the members productName, price, amount, total (Money) and specialDesc; each list names the
// columns its own way.
template <typename Line> class OrderLineListModel : public RowListModel<Line>
{
public:
    enum Column
    {
        ProductName,
        Price,
        Amount,
        Total,
        SpecialDesc,
        ColumnCount
    };

    using RowListModel<Line>::RowListModel;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override
    {
        const Line* l = this->rowAt(index);
        if (!l)
            return {};
        const bool number = index.column() == Price || index.column() == Amount || index.column() == Total;
        if (role == Qt::TextAlignmentRole)
            return number ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
        if (role != Qt::DisplayRole)
            return {};
        switch (index.column()) {
        case ProductName:
            return l->productName;
        case Price:
            return l->price.format();
        case Amount:
            return l->amount;
        case Total:
            return l->total.format();
        case SpecialDesc:
            return l->specialDesc;
        default:
            return {};
        }
    }
};
