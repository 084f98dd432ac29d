// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QPageSize>
#include <QString>

class QPrinter;
class QTableView;
class QWidget;
class SalesChart;
class SalesTableModel;

// The printout of a sales report window: one document of two parts, the table (with its footer
// sums) and then the chart on a page of its own, each under its title with the date range.
namespace SalesReportPrinting {

struct Printout
{
    QString documentName; // "餐饮销售排行", "餐饮销售趋势"
    QString tableTitle;   // base titles, without the dates
    QString chartTitle;
    QDate first;
    QDate last;
    const QTableView* table = nullptr; // the grid as shown (hidden columns stay off the paper)
    const SalesTableModel* model = nullptr;
    const SalesChart* chart = nullptr;
};

// " (" + first + "至" + last + ")", dates as "yyyy-MM-dd".
QString rangeSuffix(QDate first, QDate last);
// A base title with the date range: always made from the base, so the dates appear once however
// often the report is printed.
QString titled(const QString& base, QDate first, QDate last);

// The paper: the system's default printer's paper when it has one, otherwise Letter.
QPageSize pageSize();

// Sets up `printer` (paper, margins, document name) and prints both parts on it; the number of
// pages, 0 when the printer could not be started.
int print(const Printout& printout, QPrinter* printer);
// The print preview of the document; the user prints from there.
void preview(const Printout& printout, QWidget* parent);

} // namespace SalesReportPrinting
