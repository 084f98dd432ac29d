// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/ui/TfrmAreaCode.h"

#include "common/ui/GridPrinter.h"
#include "common/ui/HistoryComboBox.h"
#include "common/ui/Prompter.h"
#include "common/ui/ViewParts.h"
#include "core/AppContext.h"
#include "customers/PhoneDirectory.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QTableView>
#include <QVBoxLayout>

// Each query reads all three filter boxes. Only Enter in the area-code box runs one; the city and
// province boxes need the 查询 button.
TfrmAreaCode::TfrmAreaCode(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("frmAreaCode"));
    setWindowTitle(QStringLiteral("区号查询"));

    QLabel* title = viewTitle(QStringLiteral("区号查询"), this);

    m_code = new HistoryComboBox(this);
    m_code->setObjectName(QStringLiteral("edAreaCode"));
    m_city = new HistoryComboBox(this);
    m_city->setObjectName(QStringLiteral("edCity"));
    m_province = new HistoryComboBox(this);
    m_province->setObjectName(QStringLiteral("edProvince"));
    m_find = namedButton(this, "btFind", QStringLiteral("查询(&F)"));
    m_print = namedButton(this, "btPrint", QStringLiteral("打印(&P)"));
    // Nothing to print before the first query.
    m_print->setEnabled(false);

    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("区号"), this));
    search->addWidget(m_code);
    search->addWidget(new QLabel(QStringLiteral("城市"), this));
    search->addWidget(m_city);
    search->addWidget(new QLabel(QStringLiteral("省份"), this));
    search->addWidget(m_province);
    search->addWidget(m_find);
    search->addWidget(m_print);
    search->addStretch();

    m_model = new QSqlQueryModel(this);
    // The grid shows whatever query the model last received. Extended selection lets several rows
    // be picked at once.
    m_grid = readOnlyGrid(this, "gridAreaCode", m_model, QAbstractItemView::ExtendedSelection);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(search);
    layout->addWidget(m_grid, 1);

    connect(m_find, &QPushButton::clicked, this, &TfrmAreaCode::btFindClick);
    connect(m_code, &HistoryComboBox::entered, this, &TfrmAreaCode::btFindClick);
    connect(m_print, &QPushButton::clicked, this, &TfrmAreaCode::btPrintClick);
}

// Builds the query from the three filter texts. On an error the critical message is shown and the
// method returns before touching the model, so the grid keeps its previous rows and the print
// button keeps its state.
void TfrmAreaCode::btFindClick()
{
    QString error;
    QSqlQuery query = PhoneDirectory::selectAreaCodes(m_context.db(), m_code->text(), m_city->text(),
                                                      m_province->text(), &error);
    if (!error.isEmpty()) {
        Prompter::instance().message(this, QStringLiteral("错误"), error, QMessageBox::Critical);
        return;
    }
    m_model->setQuery(std::move(query));
    // The headers name the first three result columns as code, city and province, so the query is
    // expected to return them in that order.
    m_model->setHeaderData(0, Qt::Horizontal, QStringLiteral("区号"));
    m_model->setHeaderData(1, Qt::Horizontal, QStringLiteral("城市名"));
    m_model->setHeaderData(2, Qt::Horizontal, QStringLiteral("省份"));
    // Printing becomes possible only after a successful query; a failed first query leaves the
    // button disabled.
    m_print->setEnabled(true);
    // The texts enter the box histories only when the query succeeded.
    m_code->remember();
    m_city->remember();
    m_province->remember();
}

void TfrmAreaCode::btPrintClick()
{
    // Previews the grid exactly as it currently shows, under the title 电话区号表.
    GridPrinter::previewGrid(m_grid, QStringLiteral("电话区号表"), this);
}
