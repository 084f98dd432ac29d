// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/ui/TfrmCommonPhone.h"

#include "common/ui/GridPrinter.h"
#include "common/ui/HistoryComboBox.h"
#include "common/ui/Prompter.h"
#include "common/ui/ViewParts.h"
#include "core/AppContext.h"
#include "customers/PhoneDirectory.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QTableView>
#include <QVBoxLayout>

// Enter in either search box or a click on 查询 runs the same search. 打印 starts disabled and is
// enabled by the first successful query.
TfrmCommonPhone::TfrmCommonPhone(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("frmCommonPhone"));
    setWindowTitle(QStringLiteral("常用电话查询"));

    QLabel* title = viewTitle(QStringLiteral("常用电话查询"), this);

    m_number = new HistoryComboBox(this);
    m_number->setObjectName(QStringLiteral("edNumber"));
    m_remark = new HistoryComboBox(this);
    m_remark->setObjectName(QStringLiteral("edRemark"));
    m_find = namedButton(this, "btFind", QStringLiteral("查询(&F)"));
    m_print = namedButton(this, "btPrint", QStringLiteral("打印(&P)"));
    m_print->setEnabled(false);

    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("电话号码"), this));
    search->addWidget(m_number);
    search->addWidget(new QLabel(QStringLiteral("描  述"), this));
    search->addWidget(m_remark);
    search->addWidget(m_find);
    search->addWidget(m_print);
    search->addStretch();

    m_model = new QSqlQueryModel(this);
    m_grid = readOnlyGrid(this, "gridCommonPhone", m_model);
    // With ActionsContextMenu the grid's right-click menu lists the actions added to it, so 拨号
    // appears there without a menu handler.
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The action is parented to the grid, so it lives exactly as long as the grid does.
    auto* dial = new QAction(QStringLiteral("拨号"), m_grid);
    dial->setObjectName(QStringLiteral("acDial"));
    m_grid->addAction(dial);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(search);
    layout->addWidget(m_grid, 1);

    connect(m_find, &QPushButton::clicked, this, &TfrmCommonPhone::btFindClick);
    connect(m_number, &HistoryComboBox::entered, this, &TfrmCommonPhone::btFindClick);
    connect(m_remark, &HistoryComboBox::entered, this, &TfrmCommonPhone::btFindClick);
    connect(m_print, &QPushButton::clicked, this, &TfrmCommonPhone::btPrintClick);
    connect(dial, &QAction::triggered, this, &TfrmCommonPhone::dialSelected);
}

// Queries by number and description. On an error the message is shown and the model is left
// untouched, so the previous rows and the print state stay as they were.
void TfrmCommonPhone::btFindClick()
{
    QString error;
    QSqlQuery query =
        PhoneDirectory::selectCommonPhones(m_context.db(), m_number->text(), m_remark->text(), &error);
    if (!error.isEmpty()) {
        Prompter::instance().message(this, QStringLiteral("错误"), error, QMessageBox::Critical);
        return;
    }
    m_model->setQuery(std::move(query));
    // Column 0 is the number; selectedNumber reads that column, so the query must return the
    // number first.
    m_model->setHeaderData(0, Qt::Horizontal, QStringLiteral("电话号码"));
    m_model->setHeaderData(1, Qt::Horizontal, QStringLiteral("描述"));
    m_print->setEnabled(true);
    m_number->remember();
    m_remark->remember();
}

void TfrmCommonPhone::btPrintClick()
{
    // Previews the grid as currently shown, under the title 常用电话列表.
    GridPrinter::previewGrid(m_grid, QStringLiteral("常用电话列表"), this);
}

// Uses the current index's row but always reads column 0, so a click on any cell of a row yields
// that row's number. Surrounding spaces are trimmed, e.g. " 114 " becomes "114".
QString TfrmCommonPhone::selectedNumber() const
{
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid())
        return {};
    return m_model->data(m_model->index(current.row(), 0)).toString().trimmed();
}

// Emits only a non-empty number. With no current row, or a blank number cell, nothing happens and
// no message is shown. The actual dialling is left to whoever connects to dialRequested.
void TfrmCommonPhone::dialSelected()
{
    const QString number = selectedNumber();
    if (!number.isEmpty())
        emit dialRequested(number);
}
