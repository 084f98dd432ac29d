// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/GridPrinter.h"
#include "common/ui/WindowModal.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStringList>
#include <QTableView>
#include <algorithm>

namespace GridPrinter {

namespace {

// The printed font is named, not inherited: without it the printer may pick the Japanese forms
// of the shared CJK characters.
const QString kFontFamily = QStringLiteral("Noto Sans CJK SC");

struct Layout
{
    QList<int> x; // left edge of each column; one more entry for the right edge
    int headerHeight = 0;
    int titleHeight = 0;
    int footerHeight = 0;
    int bodyTop = 0;    // top of the column header row
    int bodyBottom = 0; // bottom limit of the rows
    int padding = 0;
    QList<int> rowHeights;
    QList<QPair<int, int>> pages; // [first, last) rows of each page
};

// Texts wrap between words; `breakWords` (a column too narrow for its longest word) lets them
// wrap anywhere as well.
int textFlags(const QVariant& alignment, bool breakWords = false)
{
    const int flags = breakWords ? Qt::TextWordWrap | Qt::TextWrapAnywhere : Qt::TextWordWrap;
    const int align = alignment.isValid() ? alignment.toInt() : int(Qt::AlignLeft | Qt::AlignVCenter);
    return flags | align;
}

// A cell's text; a check box prints as "是" or "否".
QString cellText(const QAbstractItemModel* model, int row, int section)
{
    const QModelIndex index = model->index(row, section);
    const QVariant display = model->data(index, Qt::DisplayRole);
    if (!display.isValid()) {
        const QVariant check = model->data(index, Qt::CheckStateRole);
        if (check.isValid())
            return check.toInt() == Qt::Unchecked ? QStringLiteral("否") : QStringLiteral("是");
    }
    return display.toString();
}

// The widest run of `text` that must stay on one line: a number, a time, a word. Chinese
// characters may each start a new line, as may a blank.
int widestUnbreakable(const QFontMetrics& fm, const QString& text)
{
    int widest = 0;
    qsizetype start = 0;
    const auto close = [&](qsizetype end) {
        if (end > start)
            widest = std::max(widest, fm.horizontalAdvance(text.mid(start, end - start)));
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isSpace() || c.unicode() >= 0x2E80) {
            close(i);
            start = i + 1;
            if (!c.isSpace())
                widest = std::max(widest, fm.horizontalAdvance(c));
        }
    }
    close(text.size());
    return widest;
}

// What a column needs: its widest text on one line, and its widest unbreakable run.
struct ColumnNeed
{
    int natural = 1;
    int minimum = 1;
};

// The left edges of the columns, and the right edge last. Columns are sized to their content:
// when every text fits on one line, each column gets its widest text and the room left over is
// shared by the columns' weights; otherwise every column keeps its widest unbreakable run and
// the columns whose texts can wrap give up the rest, in proportion to what they would need on one
// line. Only when even the unbreakable runs do not fit are they shrunk and broken.
QList<int> columnEdges(const QList<ColumnNeed>& needs, const QList<Column>& columns, int pageWidth)
{
    const int count = int(needs.size());
    qint64 natural = 0, minimum = 0, weights = 0, slack = 0;
    for (int i = 0; i < count; ++i) {
        natural += needs[i].natural;
        minimum += needs[i].minimum;
        weights += std::max(1, columns[i].weight);
        slack += needs[i].natural - needs[i].minimum;
    }
    QList<qint64> widths(count);
    for (int i = 0; i < count; ++i) {
        const ColumnNeed& n = needs[i];
        if (natural <= pageWidth)
            widths[i] = n.natural +
                        (pageWidth - natural) * std::max(1, columns[i].weight) / std::max<qint64>(1, weights);
        else if (minimum <= pageWidth)
            widths[i] =
                n.minimum + (pageWidth - minimum) * (n.natural - n.minimum) / std::max<qint64>(1, slack);
        else
            widths[i] = n.minimum * pageWidth / std::max<qint64>(1, minimum);
    }
    QList<int> edges{0};
    qint64 left = 0;
    for (int i = 0; i < count; ++i) {
        left += widths[i];
        edges.append(i == count - 1 ? pageWidth : int(std::min<qint64>(left, pageWidth)));
    }
    return edges;
}

int cellHeight(const QFontMetrics& fm, int width, const QString& text, int flags, int padding)
{
    const int inner = std::max(1, width - 2 * padding);
    const int h =
        text.isEmpty() ? fm.height() : fm.boundingRect(QRect(0, 0, inner, 1 << 20), flags, text).height();
    return std::max(fm.height(), h) + 2 * padding;
}

} // namespace

QList<Column> visibleColumns(const QHeaderView* header)
{
    QList<Column> columns;
    if (!header)
        return columns;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int section = header->logicalIndex(visual);
        if (section < 0 || header->isSectionHidden(section))
            continue;
        columns.append({section, std::max(1, header->sectionSize(section))});
    }
    return columns;
}

QList<Column> allColumns(const QAbstractItemModel* model)
{
    QList<Column> columns;
    if (!model)
        return columns;
    for (int c = 0; c < model->columnCount(); ++c)
        columns.append({c, 100});
    return columns;
}

void setUpPage(QPrinter* printer)
{
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageOrientation(QPageLayout::Portrait);
    printer->setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
}

namespace {

// Paints the grid from the printer's current page on, starting new pages as needed. `totals`
// (one text per column; empty for none) is a bold row under the last row.
int paintPages(QPainter& painter, QPrinter* printer, const QAbstractItemModel* model, const QString& title,
               const QList<Column>& columns, const QStringList& totals, bool numberPages)
{
    // Rows that a lazily fetching model has not read yet would be missing from the paper.
    auto* fetching = const_cast<QAbstractItemModel*>(model);
    while (fetching->canFetchMore(QModelIndex()))
        fetching->fetchMore(QModelIndex());

    QFont bodyFont(kFontFamily);
    bodyFont.setPointSizeF(9);
    QFont headerFont = bodyFont;
    headerFont.setBold(true);
    QFont titleFont(kFontFamily);
    titleFont.setPointSizeF(15);
    titleFont.setBold(true);
    const QFontMetrics bodyFm(bodyFont, printer);
    const QFontMetrics headerFm(headerFont, printer);
    const QFontMetrics titleFm(titleFont, printer);

    const int pageWidth = printer->width();
    const int pageHeight = printer->height();

    Layout layout;
    layout.padding = std::max(1, bodyFm.height() / 4);
    const int rows = model->rowCount();
    QList<ColumnNeed> needs;
    for (int i = 0; i < columns.size(); ++i) {
        const QString caption =
            model->headerData(columns[i].section, Qt::Horizontal, Qt::DisplayRole).toString();
        ColumnNeed need{headerFm.horizontalAdvance(caption), widestUnbreakable(headerFm, caption)};
        for (int r = 0; r < rows; ++r) {
            const QString text = cellText(model, r, columns[i].section);
            need.natural = std::max(need.natural, bodyFm.horizontalAdvance(text));
            need.minimum = std::max(need.minimum, widestUnbreakable(bodyFm, text));
        }
        // A pixel to spare, so that a text measured to fit is not wrapped by rounding.
        need.natural += 2 * layout.padding + 2;
        need.minimum += 2 * layout.padding + 2;
        needs.append(need);
    }
    layout.x = columnEdges(needs, columns, pageWidth);
    QList<bool> breakWords;
    for (int i = 0; i < columns.size(); ++i)
        breakWords.append(layout.x[i + 1] - layout.x[i] < needs[i].minimum);

    layout.titleHeight = titleFm.height() * 2;
    layout.footerHeight = bodyFm.height() * 2;
    layout.bodyTop = layout.titleHeight;
    layout.bodyBottom = pageHeight - layout.footerHeight;
    layout.headerHeight = bodyFm.height() + 2 * layout.padding;
    for (int i = 0; i < columns.size(); ++i) {
        const QString text =
            model->headerData(columns[i].section, Qt::Horizontal, Qt::DisplayRole).toString();
        layout.headerHeight =
            std::max(layout.headerHeight, cellHeight(headerFm, layout.x[i + 1] - layout.x[i], text,
                                                     textFlags({}, true), layout.padding));
    }
    const int rowSpace = std::max(1, layout.bodyBottom - layout.bodyTop - layout.headerHeight);

    for (int r = 0; r < rows; ++r) {
        int h = bodyFm.height() + 2 * layout.padding;
        for (int i = 0; i < columns.size(); ++i) {
            const QVariant align = model->data(model->index(r, columns[i].section), Qt::TextAlignmentRole);
            h = std::max(h, cellHeight(bodyFm, layout.x[i + 1] - layout.x[i],
                                       cellText(model, r, columns[i].section),
                                       textFlags(align, breakWords[i]), layout.padding));
        }
        // A row taller than a page is cut at the page's foot rather than never printed.
        layout.rowHeights.append(std::min(h, rowSpace));
    }
    int totalsHeight = 0;
    if (!totals.isEmpty()) {
        totalsHeight = headerFm.height() + 2 * layout.padding;
        for (int i = 0; i < columns.size() && i < totals.size(); ++i)
            totalsHeight = std::max(totalsHeight, cellHeight(headerFm, layout.x[i + 1] - layout.x[i],
                                                             totals[i], textFlags({}, true), layout.padding));
        totalsHeight = std::min(totalsHeight, rowSpace);
    }
    int first = 0, used = 0;
    for (int r = 0; r < rows; ++r) {
        if (used + layout.rowHeights[r] > rowSpace && r > first) {
            layout.pages.append({first, r});
            first = r;
            used = 0;
        }
        used += layout.rowHeights[r];
    }
    // The totals go under the last row, on a page of their own when the last page is full.
    if (totalsHeight > 0 && used + totalsHeight > rowSpace && rows > first) {
        layout.pages.append({first, rows});
        first = rows;
    }
    layout.pages.append({first, rows});

    const QPen gridPen(Qt::black, std::max(1, printer->resolution() / 150));
    const int pageCount = int(layout.pages.size());
    for (int p = 0; p < pageCount; ++p) {
        if (p > 0)
            printer->newPage();
        painter.setPen(Qt::black);
        painter.setFont(titleFont);
        painter.drawText(QRect(0, 0, pageWidth, layout.titleHeight), Qt::AlignHCenter | Qt::AlignTop, title);

        int y = layout.bodyTop;
        painter.setFont(headerFont);
        for (int i = 0; i < columns.size(); ++i) {
            const QRect cell(layout.x[i], y, layout.x[i + 1] - layout.x[i], layout.headerHeight);
            painter.fillRect(cell, QColor(230, 230, 230));
            painter.setPen(gridPen);
            painter.drawRect(cell);
            painter.drawText(
                cell.adjusted(layout.padding, layout.padding, -layout.padding, -layout.padding),
                textFlags({}, true),
                model->headerData(columns[i].section, Qt::Horizontal, Qt::DisplayRole).toString());
        }
        y += layout.headerHeight;

        painter.setFont(bodyFont);
        for (int r = layout.pages[p].first; r < layout.pages[p].second; ++r) {
            const int h = layout.rowHeights[r];
            for (int i = 0; i < columns.size(); ++i) {
                const QRect cell(layout.x[i], y, layout.x[i + 1] - layout.x[i], h);
                painter.setPen(gridPen);
                painter.drawRect(cell);
                const QModelIndex index = model->index(r, columns[i].section);
                painter.save();
                painter.setClipRect(cell);
                painter.drawText(
                    cell.adjusted(layout.padding, layout.padding, -layout.padding, -layout.padding),
                    textFlags(model->data(index, Qt::TextAlignmentRole), breakWords[i]),
                    cellText(model, r, columns[i].section));
                painter.restore();
            }
            y += h;
        }
        if (p == pageCount - 1 && totalsHeight > 0) {
            painter.setFont(headerFont);
            for (int i = 0; i < columns.size(); ++i) {
                const QRect cell(layout.x[i], y, layout.x[i + 1] - layout.x[i], totalsHeight);
                painter.fillRect(cell, QColor(240, 240, 240));
                painter.setPen(gridPen);
                painter.drawRect(cell);
                painter.drawText(
                    cell.adjusted(layout.padding, layout.padding, -layout.padding, -layout.padding),
                    textFlags({}, true), i < totals.size() ? totals[i] : QString());
            }
            painter.setFont(bodyFont);
        }

        if (numberPages) {
            painter.setPen(Qt::black);
            painter.drawText(QRect(0, pageHeight - layout.footerHeight, pageWidth, layout.footerHeight),
                             Qt::AlignHCenter | Qt::AlignBottom,
                             QStringLiteral("第 %1 页，共 %2 页").arg(p + 1).arg(pageCount));
        }
    }
    return pageCount;
}

} // namespace

int printGrid(const QAbstractItemModel* model, const QString& title, QPrinter* printer,
              const QList<Column>& columns)
{
    if (!model || !printer)
        return 0;
    QPainter painter;
    if (!painter.begin(printer))
        return 0;
    const int pages = paintPages(painter, printer, model, title, columns, {}, true);
    painter.end();
    return pages;
}

int paintGrid(QPainter& painter, QPrinter* printer, const QAbstractItemModel* model, const QString& title,
              const QList<Column>& columns, const QStringList& totals)
{
    if (!model || !printer || !painter.isActive())
        return 0;
    return paintPages(painter, printer, model, title, columns, totals, false);
}

int printGrid(const QAbstractItemModel* model, const QString& title, QPrinter* printer)
{
    return printGrid(model, title, printer, allColumns(model));
}

void previewGrid(const QTableView* view, const QString& title, QWidget* parent)
{
    if (!view || !view->model())
        return;
    QPrinter printer(QPrinter::HighResolution);
    setUpPage(&printer);
    printer.setDocName(title);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(title);
    const QList<Column> columns = visibleColumns(view->horizontalHeader());
    const QAbstractItemModel* model = view->model();
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&](QPrinter* target) { printGrid(model, title, target, columns); });
    execWindowModal(dialog);
}

} // namespace GridPrinter
