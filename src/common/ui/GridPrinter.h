// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QAbstractItemModel;
class QHeaderView;
class QPainter;
class QPrinter;
class QTableView;
class QWidget;

// Prints a list the way it is shown on screen: a title, then a ruled table of the grid's columns
// with its column headers repeated on every page, and the page number at the foot. Columns are
// sized to their content: a number, a time or a word is never broken inside its column while the
// page has room for it, and only texts that can wrap (Chinese text, several words) wrap within
// their cells. Room left over is shared by the columns' weights. A check box prints as "是" or
// "否".
namespace GridPrinter {

struct Column
{
    int section = 0;  // model column
    int weight = 100; // share of the room left over, relative to the other columns
};

// The columns a view shows, in their on-screen order, weighted by their on-screen widths; hidden
// columns are left out.
QList<Column> visibleColumns(const QHeaderView* header);
// Every column of the model, in model order, with equal weights.
QList<Column> allColumns(const QAbstractItemModel* model);

// A4 portrait with 15 mm margins: the page every grid print starts from. The user may still
// change it in the preview.
void setUpPage(QPrinter* printer);

// Prints every row of `model` on the printer's pages as they are set up. Returns the number of
// pages printed, 0 when the printer could not be started.
int printGrid(const QAbstractItemModel* model, const QString& title, QPrinter* printer,
              const QList<Column>& columns);
// For a document of several parts: paints the grid with `painter` (already begun on `printer`)
// from the printer's current page on, starting new pages as needed, without page numbers.
// `totals` (one text per column, empty for none) is a footer row of sums under the last row.
// Returns the number of pages used; the painter stays on the last of them.
int paintGrid(QPainter& painter, QPrinter* printer, const QAbstractItemModel* model, const QString& title,
              const QList<Column>& columns, const QStringList& totals = {});
// All columns of the model, in model order.
int printGrid(const QAbstractItemModel* model, const QString& title, QPrinter* printer);

// Opens the print preview of `view`'s grid (columns as shown) on an A4 page set up by
// setUpPage; the user prints from there.
void previewGrid(const QTableView* view, const QString& title, QWidget* parent);

} // namespace GridPrinter
