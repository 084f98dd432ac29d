// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/CallWindowLayout.h"

#include <algorithm>
#include <cmath>

namespace {

// Positions of `count` items of `length` spread evenly from `from` over `span`, the first at
// `from` and the last ending at its end.
int spread(int from, int span, int length, int index, int count)
{
    return count <= 1 ? from : from + (std::max(0, span - length) * index) / (count - 1);
}

} // namespace

QList<QRect> CallWindowLayout::place(const QRect& available, const QSize& preferred, const QSize& minimum,
                                     int count, const QPoint& centre)
{
    QList<QRect> places;
    if (count <= 0 || available.isEmpty())
        return places;
    const QSize largest = preferred.boundedTo(available.size());
    const QSize smallest = minimum.boundedTo(largest);

    if (count == 1) {
        QRect window(QPoint(), largest);
        window.moveCenter(centre);
        window.moveLeft(std::clamp(window.left(), available.left(), available.right() + 1 - window.width()));
        window.moveTop(std::clamp(window.top(), available.top(), available.bottom() + 1 - window.height()));
        places << window;
        return places;
    }

    // Side by side at the preferred size, the row centred on the screen.
    if (count * largest.width() <= available.width()) {
        const int left = available.left() + (available.width() - count * largest.width()) / 2;
        const int top = available.top() + (available.height() - largest.height()) / 2;
        for (int i = 0; i < count; ++i)
            places << QRect(QPoint(left + i * largest.width(), top), largest);
        return places;
    }

    // Tiles: the fewest rows whose cells hold a usable window.
    for (int rows = 1; rows <= count; ++rows) {
        const int columns = (count + rows - 1) / rows;
        const QSize cell(available.width() / columns, available.height() / rows);
        if (cell.width() < smallest.width() || cell.height() < smallest.height())
            continue;
        const QSize size = largest.boundedTo(cell);
        for (int i = 0; i < count; ++i) {
            const QPoint cellCorner(available.left() + (i % columns) * cell.width(),
                                    available.top() + (i / columns) * cell.height());
            const QPoint inCell((cell.width() - size.width()) / 2, (cell.height() - size.height()) / 2);
            places << QRect(cellCorner + inCell, size);
        }
        return places;
    }

    // Nothing fits apart: minimum-size windows spread over the area, overlapping.
    const int columns = int(std::ceil(std::sqrt(double(count))));
    const int rows = (count + columns - 1) / columns;
    for (int i = 0; i < count; ++i)
        places << QRect(
            QPoint(spread(available.left(), available.width(), smallest.width(), i % columns, columns),
                   spread(available.top(), available.height(), smallest.height(), i / columns, rows)),
            smallest);
    return places;
}
