// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/ui/SalesReportPrinting.h"

#include "common/ui/GridPrinter.h"
#include "common/ui/WindowModal.h"
#include "orders/ui/SalesChart.h"
#include "orders/ui/SalesTableModel.h"

#include <QHeaderView>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTableView>

namespace SalesReportPrinting {

QString rangeSuffix(QDate first, QDate last)
{
    const QString format = QStringLiteral("yyyy-MM-dd");
    return QStringLiteral(" (") + first.toString(format) + QStringLiteral("至") + last.toString(format) +
           QStringLiteral(")");
}

QString titled(const QString& base, QDate first, QDate last)
{
    return base + rangeSuffix(first, last);
}

// Letter is used when there is no default printer, or when its paper size is invalid.
QPageSize pageSize()
{
    const QPrinterInfo system = QPrinterInfo::defaultPrinter();
    if (!system.isNull() && system.defaultPageSize().isValid())
        return system.defaultPageSize();
    return QPageSize(QPageSize::Letter);
}

namespace {

// Both print() and preview() call this before painting, because paint() itself never sets the
// page.
void setUp(const Printout& printout, QPrinter* printer)
{
    printer->setPageSize(pageSize());
    printer->setPageOrientation(QPageLayout::Portrait);
    printer->setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    printer->setDocName(printout.documentName);
}

int paint(const Printout& printout, QPrinter* printer)
{
    // With no model or chart, or when the painter cannot start on the printer, nothing is drawn
    // and the page count is 0.
    if (!printout.model || !printout.chart)
        return 0;
    QPainter painter;
    if (!painter.begin(printer))
        return 0;
    // With a table, the columns hidden on screen (such as the cost) stay off the paper. Without
    // one, every model column is printed.
    const QList<GridPrinter::Column> columns = printout.table
                                                   ? GridPrinter::visibleColumns(printout.table->horizontalHeader())
                                                   : GridPrinter::allColumns(printout.model);
    QStringList totals;
    const QStringList allTotals = printout.model->totals();
    // The totals are picked by each column's model section, so the footer sums stay under their
    // own columns. value() gives an empty text for a section that has no total.
    for (const GridPrinter::Column& column : columns)
        totals << allTotals.value(column.section);
    int pages = GridPrinter::paintGrid(painter, printer, printout.model,
                                       titled(printout.tableTitle, printout.first, printout.last), columns, totals);
    // The chart always starts a new page and fills its top two thirds. That is why the count is
    // the grid's pages + 1.
    printer->newPage();
    const QRect page(0, 0, printer->width(), printer->height() * 2 / 3);
    printout.chart->paint(painter, page, printout.model->rows(),
                          titled(printout.chartTitle, printout.first, printout.last));
    painter.end();
    return pages + 1;
}

} // namespace

int print(const Printout& printout, QPrinter* printer)
{
    if (!printer)
        return 0;
    setUp(printout, printer);
    return paint(printout, printer);
}

void preview(const Printout& printout, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    setUp(printout, &printer);
    // The printer lives on the stack and the lambda holds `printout` by reference, so both must
    // outlive the dialog. The dialog therefore runs to its end inside this function.
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(titled(printout.documentName, printout.first, printout.last));
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&printout](QPrinter* target) { paint(printout, target); });
    execWindowModal(dialog);
}

} // namespace SalesReportPrinting
