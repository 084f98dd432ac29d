// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/ui/SipLinesView.h"

#include "telephony/SipVoiceBox.h"

#include <QHeaderView>

// Polls SipVoiceBox::lineStatus every second and shows one read-only row per line: its position as
// the channel, its kind, its account name and its registration state. The constructor fills the
// table once before the timer starts.
SipLinesView::SipLinesView(SipVoiceBox& box, QWidget* parent) : QTableWidget(parent), m_box(box)
{
    setObjectName(QStringLiteral("sipLines"));
    setColumnCount(4);
    setHorizontalHeaderLabels({QStringLiteral("通道"), QStringLiteral("类型"), QStringLiteral("账号"),
                               QStringLiteral("注册状态")});
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    refresh();
    connect(&m_refresh, &QTimer::timeout, this, &SipLinesView::refresh);
    m_refresh.start(1000);
}

void SipLinesView::refresh()
{
    const auto lines = m_box.lineStatus();
    // Surplus rows from a longer earlier list are removed and missing ones added.
    setRowCount(int(lines.size()));
    for (int row = 0; row < int(lines.size()); ++row) {
        // The channel column is the line's index in lineStatus counting from 0, e.g. the third
        // entry shows 2; all four cells are rewritten each tick, reusing existing items.
        const QStringList cells{QString::number(row), lines[size_t(row)].kind, lines[size_t(row)].name,
                                lines[size_t(row)].registration};
        for (int col = 0; col < cells.size(); ++col) {
            QTableWidgetItem* cell = item(row, col);
            if (!cell)
                setItem(row, col, cell = new QTableWidgetItem);
            cell->setText(cells[col]);
        }
    }
    resizeColumnsToContents();
}
