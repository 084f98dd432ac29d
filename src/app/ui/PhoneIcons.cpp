// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/PhoneIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// A telephone handset lying on its cradle, in the colour of the state.
QPixmap handset(const QColor& colour, bool waves, bool crossed)
{
    // Drawing happens on a transparent 32×32 pixmap: a receiver path above a rounded cradle with a
    // white dial circle at its centre. The outline uses the fill colour made 1.5 times darker
    // (factor 150).
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour.darker(150), 1.5));
    p.setBrush(colour);
    QPainterPath receiver;
    receiver.moveTo(4, 14);
    receiver.cubicTo(4, 6, 28, 6, 28, 14);
    receiver.lineTo(22, 16);
    receiver.lineTo(20, 12);
    receiver.cubicTo(17, 11, 15, 11, 12, 12);
    receiver.lineTo(10, 16);
    receiver.closeSubpath();
    p.drawPath(receiver);
    p.drawRoundedRect(QRectF(7, 17, 18, 11), 3, 3);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 22.5), 3, 3);
    if (waves) {
        p.setBrush(Qt::NoBrush);
        // Qt measures arc angles in sixteenths of a degree, so 90 * 16 is a quarter circle: the
        // left arc runs from 90° to 180° (upper left) and the right one from 0° to 90° (upper
        // right).
        p.drawArc(QRectF(1, 1, 8, 8), 90 * 16, 90 * 16);
        p.drawArc(QRectF(23, 1, 8, 8), 0, 90 * 16);
    }
    if (crossed) {
        // A 3-pixel red diagonal runs from the top-left corner to the bottom-right corner, over
        // the whole handset.
        p.setPen(QPen(QColor(200, 0, 0), 3));
        p.drawLine(4, 4, 28, 28);
    }
    return pixmap;
}

} // namespace

QIcon PhoneIcons::icon(int index)
{
    // 1 gives blue, 2 orange with waves, 3 red, and NoDevice grey and crossed out; 0, 4, 5 and
    // every other index fall through to the green picture.
    switch (index) {
    case 1:
        return QIcon(handset(QColor(60, 120, 220), false, false));
    case 2:
        return QIcon(handset(QColor(240, 140, 20), true, false));
    case 3:
        return QIcon(handset(QColor(210, 50, 50), false, false));
    case NoDevice:
        return QIcon(handset(QColor(150, 150, 150), false, true));
    default:
        return QIcon(handset(QColor(50, 160, 70), false, false));
    }
}
