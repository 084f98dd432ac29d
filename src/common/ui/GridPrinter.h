// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

class QAbstractItemModel;
class QHeaderView;
class QPainter;
class QPrinter;
class QTableView;
class QWidget;

// Prints a list the way it is shown on screen: a title, then a ruled table of the grid's columns
// with its column headers repeated on every page, and the page number at the foot. Columns share
// the printable width in proportion to their widths on screen, and a text too long for its
// column wraps within its cell.
namespace GridPrinter {

struct Column
{
    int section = 0;  // model column
    int weight = 100; // share of the printable width, relative to the other columns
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
// The same on a painter already begun on `printer`, which stays open so that more can follow
// on further pages (a report of several parts). The rows must all be read already.
int printGrid(QPainter& painter, const QAbstractItemModel* model, const QString& title, QPrinter* printer,
              const QList<Column>& columns);
// All columns of the model, in model order.
int printGrid(const QAbstractItemModel* model, const QString& title, QPrinter* printer);

// Opens the print preview of `view`'s grid (columns as shown) on an A4 page set up by
// setUpPage; the user prints from there.
void previewGrid(const QTableView* view, const QString& title, QWidget* parent);

} // namespace GridPrinter
