// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/ui/LineStatusView.h"

#include <QHeaderView>

// Shows the rows returned by a caller-given function in a read-only table. A timer owned by the
// view calls that function again every second. The function decides the content and the headers
// fix the number of columns.
LineStatusView::LineStatusView(const QString& objectName, const QStringList& headers, Rows rows,
                               QWidget* parent)
    : QTableWidget(parent), m_rows(std::move(rows))
{
    setObjectName(objectName);
    setColumnCount(int(headers.size()));
    setHorizontalHeaderLabels(headers);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    // Filled once here so the table is not empty during the first second.
    refresh();
    connect(&m_refresh, &QTimer::timeout, this, &LineStatusView::refresh);
    m_refresh.start(1000);
}

void LineStatusView::refresh()
{
    const std::vector<QStringList> lines = m_rows();
    // Surplus rows from a longer earlier list are removed and missing ones added.
    setRowCount(int(lines.size()));
    for (int row = 0; row < int(lines.size()); ++row) {
        const QStringList& cells = lines[size_t(row)];
        // Cells beyond the header count are dropped; existing items are reused rather than
        // recreated.
        for (int col = 0; col < cells.size() && col < columnCount(); ++col) {
            QTableWidgetItem* cell = item(row, col);
            if (!cell)
                setItem(row, col, cell = new QTableWidgetItem);
            cell->setText(cells[col]);
        }
    }
    resizeColumnsToContents();
}
