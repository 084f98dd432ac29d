// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "orders/statistics/SalesStatistics.h"

#include <QList>
#include <QScrollArea>
#include <QString>
#include <functional>

class QChart;
class QChartView;
class QPainter;

// A column chart of a sales report: one category per row key, one column set per series.
//
// Long dish names stay readable: a dish label longer than MaxLabelLength characters is cut with "…"
// (the whole name shows as the column's tooltip) and labels turn slanted, then upright, as
// columns get many. Many rows stay usable in one of two ways: a ranking keeps its TopColumns - 1
// largest rows and sums the rest into one column "其他"; a day-by-day chart keeps every day and
// grows wider than the window, with a scroll bar.
class SalesChart : public QScrollArea
{
    Q_OBJECT
public:
    struct Series
    {
        QString title;
        std::function<double(const SalesRow&)> value;
    };
    enum class Overflow
    {
        TopWithOthers,
        Scroll
    };
    static constexpr int TopColumns = 30;
    static constexpr int MaxLabelLength = 8;
    static constexpr int ScrollColumnWidth = 26;

    SalesChart(QList<Series> series, Overflow overflow, QWidget* parent = nullptr);

    // Shows `rows` (in report order) under `title`.
    void setRows(const QList<SalesRow>& rows, const QString& title);
    QChart* chart() const;
    QChartView* chartView() const { return m_view; }

    // The rows as columns: TopWithOthers folds the rows after the first TopColumns - 1 into "其他".
    static QList<SalesRow> columnRows(const QList<SalesRow>& rows, Overflow overflow);
    // The category labels of `keys`, kept distinct; `cut` shortens dish names to MaxLabelLength
    // with "…" (days are short enough as they are).
    static QStringList labels(const QStringList& keys, bool cut = true);

    // Draws the chart of `rows` with `title` into `target` (for printing): a chart of its own, so
    // the one on screen keeps its size and title. Every row is drawn as a column, in TopWithOthers
    // mode folded as on screen.
    void paint(QPainter& painter, const QRectF& target, const QList<SalesRow>& rows, const QString& title) const;

private:
    QChart* buildChart(const QList<SalesRow>& rows, const QString& title) const;

    QList<Series> m_series;
    Overflow m_overflow;
    QChartView* m_view = nullptr;
    QList<SalesRow> m_rows;
};
