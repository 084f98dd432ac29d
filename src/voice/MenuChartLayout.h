// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QList>
#include <QPointF>

// Where the flow chart of the voice menu draws its nodes: each child 180 units to the right of its
// parent, siblings 80 units apart in key order. A child that is expanded itself takes as many rows
// as its own subtree, so the branches of one level never overlap; a parent stands in the row of
// its first child.
namespace MenuChartLayout {

inline constexpr double ColumnStep = 180;
inline constexpr double RowStep = 80;

// The position of `root` and of every node reachable through `children` (for each expanded node,
// its children in the order they are drawn); the root stands at (0, 0).
QHash<int, QPointF> place(int root, const QHash<int, QList<int>>& children);

} // namespace MenuChartLayout
