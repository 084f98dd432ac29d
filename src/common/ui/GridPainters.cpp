// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/GridPainters.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>
#include <QPolygon>
#include <QRegion>
#include <QTableView>

namespace GridLook {

QColor fromBgr(quint32 bgr)
{
    if (bgr == NoSecondColour)
        return QColor();
    // The low byte is red, the next green, the third blue: BorderBlue 0xf0caa6 gives red 0xa6,
    // green 0xca, blue 0xf0.
    return QColor(int(bgr & 0xff), int((bgr >> 8) & 0xff), int((bgr >> 16) & 0xff));
}

QColor bandColor(const QColor& a, const QColor& b, int band)
{
    // a + band·(b − a)/64 is never negative, so adding half a step and dividing rounds it.
    const auto channel = [band](int from, int to) {
        // Example, from 255 to 196 at band 32: (255·64 + 32·(−59) + 32) / 64 = 14464 / 64 = 226,
        // the exact 225.5 rounded up.
        return (from * Bands + band * (to - from) + Bands / 2) / Bands;
    };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()), channel(a.blue(), b.blue()));
}

} // namespace GridLook

void paintGradient(QPainter& painter, const QRect& rect, const QColor& a, const QColor& b)
{
    if (rect.isEmpty())
        return;
    if (!b.isValid()) {
        painter.fillRect(rect, a);
        return;
    }
    const int h = rect.height();
    for (int i = 0; i < GridLook::Bands; ++i) {
        const int top = rect.top() + i * h / GridLook::Bands;
        // Band i starts at i·h/64 and ends one pixel past the next band's start, so integer
        // division leaves no gap; with h = 100, band 0 covers rows 0 and 1 and band 1 starts at
        // row 1. The qMin keeps the last band inside rect. When h is under 64, several bands land
        // on the same rows and the later one paints over.
        const int bottom = qMin(rect.top() + (i + 1) * h / GridLook::Bands + 1, rect.top() + h);
        if (bottom > top)
            painter.fillRect(QRect(rect.left(), top, rect.width(), bottom - top),
                             GridLook::bandColor(a, b, i));
    }
}

namespace {

void paintHeaderBackground(QPainter& painter, const QRect& rect)
{
    // There is no left line: in a row of sections, the right line of the section before serves as
    // the divider.
    paintGradient(painter, rect, GridLook::fromBgr(GridLook::White), GridLook::fromBgr(GridLook::PaleBlue));
    // Saved and restored so that the caller's pen is unchanged after the border is drawn.
    painter.save();
    painter.setPen(GridLook::fromBgr(GridLook::BorderBlue));
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.drawLine(rect.topRight(), rect.bottomRight());
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.restore();
}

// A small triangle centred on `centre`, pointing right, up or down.
void paintArrow(QPainter& painter, QPoint centre, Qt::ArrowType direction, const QColor& colour)
{
    QPolygon triangle;
    switch (direction) {
    case Qt::UpArrow:
        triangle << centre + QPoint(-3, 2) << centre + QPoint(3, 2) << centre + QPoint(0, -2);
        break;
    case Qt::DownArrow:
        triangle << centre + QPoint(-3, -2) << centre + QPoint(3, -2) << centre + QPoint(0, 2);
        break;
    default:
        triangle << centre + QPoint(-2, -4) << centre + QPoint(-2, 4) << centre + QPoint(2, 0);
        break;
    }
    painter.save();
    // Antialiasing is off so that a triangle only a few pixels across keeps hard pixel edges.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(colour);
    painter.setBrush(colour);
    painter.drawPolygon(triangle);
    painter.restore();
}

// Paints what QTableView leaves to its style: the corner button above the row indicator, and
// the part of the viewport that no cell covers.
class GridLookPainter : public QObject
{
public:
    // Parented to the view, so the filter is deleted along with it.
    GridLookPainter(QTableView* view, QAbstractButton* corner) : QObject(view), m_view(view), m_corner(corner)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        if (watched == m_corner) {
            paintCorner();
            // Returning true consumes the event, so the button's own style painting never runs.
            return true;
        }
        // The viewport's paint event is let through after the background is drawn, so the view
        // paints its cells on top.
        if (watched == m_view->viewport())
            paintBackground();
        return false; // the cells are painted over it as usual
    }

private:
    void paintCorner()
    {
        QPainter painter(m_corner);
        const QRect r = m_corner->rect();
        paintHeaderBackground(painter, r);
        // A small table sign.
        const QRect icon(r.center().x() - 4, r.center().y() - 3, 8, 6);
        painter.setPen(GridLook::fromBgr(GridLook::BorderBlue).darker(150));
        painter.drawRect(icon);
        painter.drawLine(icon.left(), icon.top() + 2, icon.right(), icon.top() + 2);
    }

    void paintBackground()
    {
        QWidget* viewport = m_view->viewport();
        // Starts as the whole viewport; the area the cells cover is taken away below. With no
        // model, no rows or no columns, the whole viewport gets the background.
        QRegion empty(viewport->rect());
        const QAbstractItemModel* model = m_view->model();
        if (model && model->rowCount(m_view->rootIndex()) > 0 &&
            model->columnCount(m_view->rootIndex()) > 0) {
            const QHeaderView* columns = m_view->horizontalHeader();
            const QHeaderView* rows = m_view->verticalHeader();
            // Length minus offset is where the last column ends in viewport coordinates: columns
            // 500 pixels wide in all, scrolled by 120, end at x = 380.
            const int right = columns->length() - columns->offset();
            const int bottom = rows->length() - rows->offset();
            empty -= QRect(0, 0, right, bottom);
        }
        // When the cells fill the viewport, no painter is opened at all.
        if (empty.isEmpty())
            return;
        QPainter painter(viewport);
        painter.setClipRegion(empty);
        // The gradient spans the whole viewport and is clipped to the empty part, so its bands
        // keep the same positions however far the cells reach.
        paintGradient(painter, viewport->rect(), GridLook::fromBgr(GridLook::White),
                      GridLook::fromBgr(GridLook::PaleBlue));
    }

    QTableView* m_view;
    QAbstractButton* m_corner;
};

} // namespace

void paintFooterCell(QPainter& painter, const QRect& rect, const QString& text, Qt::Alignment alignment)
{
    paintHeaderBackground(painter, rect);
    // The alignment is combined with TextSingleLine, so the text is never wrapped inside the
    // 2-pixel inset.
    painter.drawText(rect.adjusted(2, 2, -2, -2), int(alignment) | Qt::TextSingleLine, text);
}

GridHeaderView::GridHeaderView(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent)
{
}

void GridHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    paintHeaderBackground(*painter, rect);
    QRect textRect = rect.adjusted(5, 3, -2, 0);
    if (isSortIndicatorShown() && sortIndicatorSection() == logicalIndex) {
        paintArrow(*painter, QPoint(rect.right() - 7, rect.center().y()),
                   sortIndicatorOrder() == Qt::AscendingOrder ? Qt::UpArrow : Qt::DownArrow,
                   palette().color(QPalette::ButtonText));
        // The arrow sits 7 pixels from the right edge; the text's right limit moves 14 pixels in
        // so that the elided caption stops before the arrow.
        textRect.setRight(rect.right() - 14);
    }
    // Without a model the caption is empty, but the background is still painted.
    const QString caption = model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    painter->save();
    painter->setPen(palette().color(QPalette::ButtonText));
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                      fontMetrics().elidedText(caption, Qt::ElideRight, textRect.width()));
    painter->restore();
}

GridRowIndicator::GridRowIndicator(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {}

void GridRowIndicator::setSelectionModel(QItemSelectionModel* selectionModel)
{
    // The connection to the previous selection model is dropped first, so a replaced model no
    // longer triggers repaints; an unset connection does nothing here.
    disconnect(m_currentChanged);
    QHeaderView::setSelectionModel(selectionModel);
    if (selectionModel)
        m_currentChanged = connect(selectionModel, &QItemSelectionModel::currentChanged, viewport(),
                                   qOverload<>(&QWidget::update));
}

QSize GridRowIndicator::sizeHint() const
{
    // A fixed width of 14 pixels, whatever the row count; only the height comes from QHeaderView.
    return QSize(14, QHeaderView::sizeHint().height());
}

void GridRowIndicator::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    // A flat fill with no row numbers; the arrow is drawn only in the section whose logical index
    // equals the current index's row.
    painter->fillRect(rect, GridLook::fromBgr(GridLook::PaleBlue));
    const QItemSelectionModel* selection = selectionModel();
    if (selection && selection->currentIndex().isValid() && selection->currentIndex().row() == logicalIndex)
        paintArrow(*painter, rect.center(), Qt::RightArrow, palette().color(QPalette::ButtonText));
}

void applyGridLook(QTableView* view)
{
    // The old headers are deleted when replaced, and QTableView resets some settings of a new
    // header (the sort indicator follows its own sorting flag): read first, apply afterwards.
    const QHeaderView* oldColumns = view->horizontalHeader();
    const bool clickable = oldColumns->sectionsClickable();
    const bool highlight = oldColumns->highlightSections();
    const bool stretch = oldColumns->stretchLastSection();
    const bool sortShown = oldColumns->isSortIndicatorShown();
    const int sortSection = oldColumns->sortIndicatorSection();
    const Qt::SortOrder sortOrder = oldColumns->sortIndicatorOrder();
    const int columnWidth = oldColumns->defaultSectionSize();
    const int minimumColumnWidth = oldColumns->minimumSectionSize();
    const QHeaderView* oldRows = view->verticalHeader();
    const bool rowsClickable = oldRows->sectionsClickable();
    const int rowHeight = oldRows->defaultSectionSize();
    const int minimumRowHeight = oldRows->minimumSectionSize();
    const bool rowsVisible = !oldRows->isHidden();

    auto* columns = new GridHeaderView(Qt::Horizontal, view);
    // From here on oldColumns is deleted, which is why every setting was read above.
    view->setHorizontalHeader(columns);
    columns->setSectionsClickable(clickable);
    columns->setHighlightSections(highlight);
    columns->setStretchLastSection(stretch);
    columns->setMinimumSectionSize(minimumColumnWidth);
    columns->setDefaultSectionSize(columnWidth);
    columns->setSortIndicator(sortSection, sortOrder);
    columns->setSortIndicatorShown(sortShown);

    auto* rows = new GridRowIndicator(view);
    view->setVerticalHeader(rows);
    rows->setSectionsClickable(rowsClickable);
    // Highlighting is turned off, so the arrow is the only sign of the current row.
    rows->setHighlightSections(false);
    rows->setMinimumSectionSize(minimumRowHeight);
    rows->setDefaultSectionSize(rowHeight);
    rows->setVisible(rowsVisible);

    // QTableView's corner button is its only direct QAbstractButton child.
    auto* corner = view->findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
    // One filter serves both the corner button and the viewport; it tells them apart by the
    // watched object.
    auto* painter = new GridLookPainter(view, corner);
    // If no corner button is found, only the viewport is filtered and the corner keeps its style
    // painting.
    if (corner)
        corner->installEventFilter(painter);
    view->viewport()->installEventFilter(painter);
}
