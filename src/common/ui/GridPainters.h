// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QHeaderView>
#include <QMetaObject>
#include <QRect>

class QPainter;
class QTableView;

// The look every data grid shares: gradient headers with a thin border, a pale blue row
// indicator with an arrow at the current row, and a gradient behind the rows.
namespace GridLook {

// Colours are written as 0xbbggrr values (blue in the high byte), the way the grid look has
// always been described; fromBgr() turns them into QColor.
inline constexpr quint32 NoSecondColour = 0x1fffffff;
inline constexpr quint32 White = 0xffffff;
inline constexpr quint32 PaleBlue = 0xffddc4;   // RGB #c4ddff
inline constexpr quint32 BorderBlue = 0xf0caa6; // RGB #a6caf0
inline constexpr int Bands = 64;

// An invalid QColor for NoSecondColour, which paintGradient() takes as "solid fill".
QColor fromBgr(quint32 bgr);

// The colour of band `band` (0 to 63) from `a` to `b`: per channel a + band × (b − a) / 64,
// rounded to the nearest integer (halves up). Band 63 stops one step short of `b`.
QColor bandColor(const QColor& a, const QColor& b, int band);

} // namespace GridLook

// Fills `rect` from `a` at the top to `b` at the bottom in 64 horizontal bands, each drawn one
// pixel taller than its share so that rounding leaves no gap. An invalid `b` gives a solid fill
// of `a`. Nothing is drawn outside `rect`.
void paintGradient(QPainter& painter, const QRect& rect, const QColor& a, const QColor& b);

// A footer cell: the header gradient with `text` inset by 2 pixels.
void paintFooterCell(QPainter& painter, const QRect& rect, const QString& text, Qt::Alignment alignment);

// Column headers: white to pale blue, a border along the top, right and bottom edges, the
// caption 5 pixels from the left and 3 from the top.
class GridHeaderView : public QHeaderView
{
    Q_OBJECT
public:
    explicit GridHeaderView(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

// The row indicator (a vertical header): narrow pale blue cells, the current row marked with an
// arrow centred in its cell.
class GridRowIndicator : public QHeaderView
{
    Q_OBJECT
public:
    explicit GridRowIndicator(QWidget* parent = nullptr);
    void setSelectionModel(QItemSelectionModel* selectionModel) override;
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    QMetaObject::Connection m_currentChanged;
};

// Gives `view` the grid look: the two headers above, the painted corner and the gradient
// behind the rows. Header settings made before (clickable sections, stretching, row height)
// carry over.
void applyGridLook(QTableView* view);
