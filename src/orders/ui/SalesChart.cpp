// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/ui/SalesChart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QPainter>
#include <QToolTip>
#include <QValueAxis>
#include <algorithm>

namespace {

// Key of the folded column built by columnRows(); it runs through labels() like any other key, so
// a dish with the same name still gets a column of its own.
const QString OthersKey = QStringLiteral("其他");
const QString ChartFont = QStringLiteral("Noto Sans CJK SC");

} // namespace

// The scroll area resizes its widget, so the minimum width that setRows() sets in Scroll mode is
// what brings up the horizontal scroll bar. The vertical bar stays off because the height follows
// the area. The closing setRows() call gives the view an empty chart with both axes before any
// report runs.
SalesChart::SalesChart(QList<Series> series, Overflow overflow, QWidget* parent)
    : QScrollArea(parent), m_series(std::move(series)), m_overflow(overflow)
{
    setObjectName(QStringLiteral("salesChart"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view = new QChartView(this);
    m_view->setObjectName(QStringLiteral("chartView"));
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setMinimumHeight(260);
    setWidget(m_view);
    setRows({}, QString());
}

QChart* SalesChart::chart() const
{
    return m_view->chart();
}

// Keeps rows in the order given; it does not sort them. Example: 45 rows in TopWithOthers mode
// keep rows 0 to 28 (29 columns), and rows 29 to 44 are summed into the "其他" row, giving 30
// columns. With exactly 30 rows, or in Scroll mode, the list comes back unchanged.
QList<SalesRow> SalesChart::columnRows(const QList<SalesRow>& rows, Overflow overflow)
{
    if (overflow != Overflow::TopWithOthers || rows.size() <= TopColumns)
        return rows;
    QList<SalesRow> columns = rows.mid(0, TopColumns - 1);
    SalesRow others;
    others.key = OthersKey;
    for (qsizetype i = TopColumns - 1; i < rows.size(); ++i) {
        others.times += rows[i].times;
        others.amount += rows[i].amount;
        others.cost += rows[i].cost;
        others.total += rows[i].total;
    }
    columns.append(others);
    return columns;
}

QStringList SalesChart::labels(const QStringList& keys, bool cut)
{
    QStringList result;
    for (const QString& key : keys) {
        // Example: a 9-character name becomes its first 7 characters plus "…", which is 8
        // characters. A name of exactly 8 characters stays whole. An empty key becomes a single
        // space.
        QString label = cut && key.size() > MaxLabelLength ? key.left(MaxLabelLength - 1) + QChar(0x2026) : key;
        if (label.isEmpty())
            label = QStringLiteral(" ");
        // A category axis drops a repeated label; two names cut to the same text stay two
        // columns through invisible zero-width spaces.
        while (result.contains(label))
            label += QChar(0x200B);
        result << label;
    }
    return result;
}

// The full keys are kept apart from the cut labels so the tooltip can show each whole name.
// `highest` is taken over every series, so all sets share one value axis.
QChart* SalesChart::buildChart(const QList<SalesRow>& rows, const QString& title) const
{
    const QList<SalesRow> columns = columnRows(rows, m_overflow);
    QStringList keys;
    for (const SalesRow& row : columns)
        keys << row.key;

    auto* chart = new QChart;
    QFont titleFont(ChartFont, 12);
    titleFont.setBold(true);
    chart->setTitleFont(titleFont);
    chart->setTitle(title);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignTop);
    chart->legend()->setFont(QFont(ChartFont, 9));

    auto* bars = new QBarSeries(chart);
    double highest = 0;
    for (const Series& series : m_series) {
        auto* set = new QBarSet(series.title, bars);
        for (const SalesRow& row : columns) {
            const double value = series.value(row);
            highest = std::max(highest, value);
            *set << value;
        }
        bars->append(set);
    }
    // The whole name of a cut label shows when the pointer rests on its column.
    QObject::connect(bars, &QBarSeries::hovered, bars, [keys](bool status, int index, QBarSet* set) {
        if (status && index >= 0 && index < keys.size())
            QToolTip::showText(QCursor::pos(), keys[index] + QStringLiteral(": ") +
                                                   QString::number(set->at(index)));
        else
            QToolTip::hideText();
    });
    chart->addSeries(bars);

    auto* categories = new QBarCategoryAxis(chart);
    categories->append(labels(keys, m_overflow == Overflow::TopWithOthers));
    categories->setLabelsFont(QFont(ChartFont, 8));
    // The labels are already cut to a readable length; the axis would otherwise cut slanted
    // labels down to a bare "…" once the columns get narrow.
    categories->setTruncateLabels(false);
    const bool anyLong =
        std::any_of(keys.begin(), keys.end(), [](const QString& key) { return key.size() > 4; });
    // The angle is decided on the full keys, not the cut labels. With more than 15 columns the
    // labels stand upright. With more than 6, or any key over 4 characters, they are slanted.
    // Otherwise they are flat. Example: 5 short days stay flat, 5 dishes with one 6-character name
    // go to -45, and 20 columns go to -90.
    categories->setLabelsAngle(columns.size() > 15 ? -90 : (columns.size() > 6 || anyLong) ? -45 : 0);
    chart->addAxis(categories, Qt::AlignBottom);
    bars->attachAxis(categories);

    auto* values = new QValueAxis(chart);
    // The floor of 1 gives an empty or all-zero report a valid 0 to 1 axis. applyNiceNumbers()
    // then rounds the upper end.
    values->setRange(0, std::max(1.0, highest));
    values->applyNiceNumbers();
    values->setLabelFormat(QStringLiteral("%.0f"));
    values->setLabelsFont(QFont(ChartFont, 8));
    chart->addAxis(values, Qt::AlignLeft);
    bars->attachAxis(values);
    return chart;
}

void SalesChart::setRows(const QList<SalesRow>& rows, const QString& title)
{
    m_rows = rows;
    // The new chart is installed before the old one is deleted, so the view never points at a
    // freed chart.
    QChart* old = m_view->chart();
    m_view->setChart(buildChart(rows, title));
    delete old;
    const int columns = int(columnRows(rows, m_overflow).size());
    // Example: Scroll mode with 31 days needs 120 + 31 × 26 = 926 px. TopWithOthers leaves the
    // minimum at 0, so the chart fits the window.
    m_view->setMinimumWidth(m_overflow == Overflow::Scroll ? 120 + columns * ScrollColumnWidth : 0);
}

void SalesChart::paint(QPainter& painter, const QRectF& target, const QList<SalesRow>& rows,
                       const QString& title) const
{
    // A throwaway view on the stack keeps the on-screen chart's size and title untouched.
    QChartView view;
    view.setRenderHint(QPainter::Antialiasing);
    view.setChart(buildChart(rows, title));
    view.setFrameShape(QFrame::NoFrame);
    // Laid out at a screen size with the page's shape, then scaled onto the page, so the fonts
    // keep their proportion to the columns.
    const QSize size = target.size().scaled(QSizeF(1000, 1000), Qt::KeepAspectRatio).toSize();
    view.resize(size);
    view.chart()->resize(size);
    view.render(&painter, target, QRect(QPoint(0, 0), size));
}
