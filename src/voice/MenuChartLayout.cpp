// SPDX-License-Identifier: GPL-3.0-or-later
#include "voice/MenuChartLayout.h"

#include <algorithm>

namespace {

// Places `node` at `column`, `row` and its subtree below and right of it; returns the rows used.
int placeSubtree(int node, int column, int row, const QHash<int, QList<int>>& children,
                 QHash<int, QPointF>& positions)
{
    positions.insert(node, QPointF(column * MenuChartLayout::ColumnStep, row * MenuChartLayout::RowStep));
    int next = row;
    for (int child : children.value(node)) {
        if (positions.contains(child)) // a damaged tree that loops back is drawn once
            continue;
        next += placeSubtree(child, column + 1, next, children, positions);
    }
    return std::max(1, next - row);
}

} // namespace

QHash<int, QPointF> MenuChartLayout::place(int root, const QHash<int, QList<int>>& children)
{
    QHash<int, QPointF> positions;
    placeSubtree(root, 0, 0, children, positions);
    return positions;
}
