// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/ui/TfrmUnreturnedCalls.h"

#include "common/ui/GridPainters.h"
#include "common/ui/Prompter.h"
#include "common/ui/ViewParts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// Shows the unreturned calls that CallLog::unreturnedCalls finds for the date m_today() gives, in
// a read-only four-column grid, and calls one back through the m_dial callback. The constructor
// builds the grid and the buttons, then ends with reload(), so the grid is filled before the
// dialog shows. reload() can be called again at any time and rebuilds every row from m_calls. Grid
// rows and m_calls share their indexes, which is how dialSelected() turns the current row into a
// number. Without a dial callback, "回拨" stays disabled with a hint and a double-click does
// nothing.
TfrmUnreturnedCalls::TfrmUnreturnedCalls(const QSqlDatabase& db, std::function<QDate()> today,
                                         std::function<void(const QString&)> dial, QWidget* parent)
    : QDialog(parent), m_db(db), m_today(std::move(today)), m_dial(std::move(dial))
{
    setObjectName(QStringLiteral("frmUnreturnedCalls"));
    setWindowTitle(QStringLiteral("未回电"));
    m_grid = new QTableWidget(0, 4, this);
    m_grid->setObjectName(QStringLiteral("gridUnreturned"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("时间"), QStringLiteral("电话号码"),
                                       QStringLiteral("客户名"), QStringLiteral("号码归属地")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    applyGridLook(m_grid);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { dialSelected(); });

    QPushButton* dialButton = namedButton(this, "btDial", QStringLiteral("回拨"));
    // The button is enabled only when a dial callback exists. dialSelected() checks m_dial again,
    // because a double-click on the grid reaches it without the button.
    dialButton->setEnabled(bool(m_dial));
    if (!m_dial)
        dialButton->setToolTip(notYetAvailableHint());
    QPushButton* close = namedButton(this, "btClose", QStringLiteral("关闭"));
    connect(dialButton, &QPushButton::clicked, this, &TfrmUnreturnedCalls::dialSelected);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(dialButton);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(560, 320);
    reload();
}

void TfrmUnreturnedCalls::reload()
{
    QString error;
    // m_today() is asked on every reload, so a dialog left open past midnight picks up the new
    // day. An error is shown, and the grid is still rebuilt from the list that came back.
    m_calls = CallLog::unreturnedCalls(m_db, m_today(), &error);
    if (!error.isEmpty())
        Prompter::instance().message(this, QStringLiteral("错误"), error, QMessageBox::Critical);
    // setRowCount drops surplus rows and the loop replaces every cell, so row r always shows
    // m_calls[r].
    m_grid->setRowCount(int(m_calls.size()));
    for (int r = 0; r < m_calls.size(); ++r) {
        const CallLogRow& c = m_calls.at(r);
        const QString cells[] = {c.start_time, c.call_tel, c.cust_name, c.GuiShuDi};
        for (int col = 0; col < 4; ++col)
            m_grid->setItem(r, col, new QTableWidgetItem(cells[col]));
    }
    // The time of the missed call is read in full, date and seconds, and no caption or number is
    // cut off; the location takes what is left.
    for (int col = 0; col < 3; ++col)
        m_grid->resizeColumnToContents(col);
    // Selecting the first row lets "回拨" work at once without a click. With no calls, no row is
    // selected.
    if (!m_calls.isEmpty())
        m_grid->selectRow(0);
}

void TfrmUnreturnedCalls::dialSelected()
{
    const int row = m_grid->currentRow();
    // The bounds check catches a current row that doesn't match m_calls, such as -1 on an empty
    // grid.
    if (!m_dial || row < 0 || row >= m_calls.size())
        return;
    m_dial(m_calls.at(row).call_tel);
}
