// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/ui/TfrmCustSales.h"

#include "common/ui/Prompter.h"
#include "common/ui/ViewParts.h"
#include "orders/statistics/SalesStatistics.h"
#include "orders/ui/SalesChart.h"
#include "orders/ui/SalesTableModel.h"

#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

TfrmCustSales::TfrmCustSales(const QSqlDatabase& db, QWidget* parent) : QWidget(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmCustSales"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    auto* tablePart = new QWidget(splitter);
    auto* tableLayout = new QVBoxLayout(tablePart);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    // The model's columns are the dish key, order-line count, quantity and amount total, and the
    // string is the heading of the key column.
    m_model = new SalesTableModel({SalesTableModel::Field::Key, SalesTableModel::Field::Times,
                                   SalesTableModel::Field::Amount, SalesTableModel::Field::Total},
                                  QStringLiteral("产品名称"), this);
    m_grid = readOnlyGrid(tablePart, "grid", m_model);
    // Widens the first column, the dish name, to 200 pixels.
    m_grid->horizontalHeader()->resizeSection(0, 200);
    tableLayout->addWidget(m_grid);
    m_footer = new QLabel(tablePart);
    m_footer->setObjectName(QStringLiteral("lbFooter"));
    tableLayout->addWidget(m_footer);
    splitter->addWidget(tablePart);
    // Each series pairs a caption with a function that reads its value from a row, so the chart
    // shows the quantity and the order-line count per dish. How many dishes are shown is left to
    // SalesChart through TopWithOthers.
    m_chart = new SalesChart({{QStringLiteral("购买量"), [](const SalesRow& r) { return double(r.amount); }},
                              {QStringLiteral("订餐次数"), [](const SalesRow& r) { return double(r.times); }}},
                             SalesChart::Overflow::TopWithOthers, splitter);
    splitter->addWidget(m_chart);
    // Stretch factors 1 and 2 give the chart about two thirds of the splitter's height.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 2);
    layout->addWidget(splitter);
}

bool TfrmCustSales::loadForCustomer(int custId)
{
    QString error;
    const std::optional<QList<SalesRow>> rows = SalesStatistics::forCustomer(m_db, custId, &error);
    // An empty optional means the query failed. The model, footer and chart then keep what they
    // showed before.
    if (!rows) {
        Prompter::instance().message(this, QStringLiteral("错误"), QStringLiteral("统计失败：") + error,
                                     QMessageBox::Critical);
        return false;
    }
    m_model->setRows(*rows);
    // The footer sums come from the same rows as the grid and the chart, so the three agree.
    const SalesTotals sums = totalsOf(*rows);
    m_footer->setText(QStringLiteral("订餐次数: %1    数量: %2    总金额: %3")
                          .arg(sums.times)
                          .arg(sums.amount)
                          .arg(sums.total.format()));
    m_chart->setRows(*rows, QString());
    return true;
}

QString TfrmCustSales::footerText() const
{
    return m_footer->text();
}

QWidget* makeCustomerSalesPanel(QWidget* parent, const QSqlDatabase& db, int custId)
{
    auto* panel = new TfrmCustSales(db, parent);
    // The load result is ignored. On failure the message has already been shown, and the panel is
    // returned with nothing loaded.
    panel->loadForCustomer(custId);
    return panel;
}
