// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

// Where the call windows of the busy lines go on the screen, so that a second call never covers
// the one being talked on. One window sits centred on `centre` (the main window's centre). Several
// stand side by side when they fit at their preferred size; otherwise the free area is tiled into
// the fewest rows whose cells still hold a window at its minimum size, each window as large as its
// cell allows up to its preferred size. Only where not even that fits (many calls on a small
// screen) do the windows overlap: at their minimum size, spread evenly over the area so that every
// caption stays in sight.
namespace CallWindowLayout {

// Frame rectangles for `count` windows on `available` (a screen's free area), in line order.
QList<QRect> place(const QRect& available, const QSize& preferred, const QSize& minimum, int count,
                   const QPoint& centre);

} // namespace CallWindowLayout
