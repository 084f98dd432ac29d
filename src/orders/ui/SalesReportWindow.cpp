// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/ui/SalesReportWindow.h"

#include "common/ui/Prompter.h"
#include "common/ui/ViewParts.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

// The constructor builds nothing. A subclass must call build() before any accessor, because the
// widget pointers are null until then. It must also call setQuery(), or btQueryClick() does
// nothing and returns false.
SalesReportWindow::SalesReportWindow(const QSqlDatabase& db, Texts texts, QWidget* parent)
    : QWidget(parent), m_db(db), m_texts(std::move(texts))
{
}

void SalesReportWindow::build(const std::function<void(QHBoxLayout* row)>& extra)
{
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    // Each date box is labelled and watched through runOnEnter(), so Enter in either box runs the
    // report.
    auto captionedDateBox = [this, row](const char* name, const QString& caption) {
        row->addWidget(new QLabel(caption, this));
        QDateEdit* box = dateBox(this, name);
        row->addWidget(box);
        runOnEnter(box);
        return box;
    };
    m_start = captionedDateBox("deStart", QStringLiteral("开始日期："));
    m_end = captionedDateBox("deEnd", QStringLiteral("结束日期："));
    // Extra controls go after the date boxes and before the two buttons.
    if (extra)
        extra(row);
    QPushButton* query = namedButton(this, "btQuery", QStringLiteral("统计(&Q)"));
    m_print = namedButton(this, "btPrint", QStringLiteral("打印(&P)"));
    // Printing stays off until a run succeeds, so a printout always carries the dates of real
    // rows.
    m_print->setEnabled(false);
    row->addWidget(query);
    row->addWidget(m_print);
    row->addStretch();
    layout->addLayout(row);
    connect(query, &QPushButton::clicked, this, [this] { btQueryClick(); });
    connect(m_print, &QPushButton::clicked, this, [this] { btPrintClick(); });

    m_title = viewTitle(QString(), this);
    m_title->setObjectName(QStringLiteral("lbTitle"));
    m_title->setAlignment(Qt::AlignHCenter);
    layout->addWidget(m_title);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pages"));
    auto* tablePage = new QWidget(m_pages);
    auto* tableLayout = new QVBoxLayout(tablePage);
    // The model has no Times column. The Cost column still feeds the model's totals, even though
    // the grid hides it.
    m_model = new SalesTableModel({SalesTableModel::Field::Key, SalesTableModel::Field::Amount,
                                   SalesTableModel::Field::Cost, SalesTableModel::Field::Total},
                                  m_texts.keyCaption, this);
    m_grid = readOnlyGrid(tablePage, "grid", m_model);
    // The cost is kept for the sums but never shown: the counter staff see the report too.
    m_grid->setColumnHidden(m_model->column(SalesTableModel::Field::Cost), true);
    m_grid->horizontalHeader()->resizeSection(0, 220);
    tableLayout->addWidget(m_grid);
    m_footer = new QLabel(tablePage);
    m_footer->setObjectName(QStringLiteral("lbFooter"));
    tableLayout->addWidget(m_footer);
    m_pages->addTab(tablePage, QStringLiteral("数据"));

    // The chart has a single series, the quantity of each row.
    m_chart = new SalesChart({{QStringLiteral("销售量"), [](const SalesRow& r) { return double(r.amount); }}},
                             m_texts.overflow, m_pages);
    m_pages->addTab(m_chart, m_texts.chartPage);
    layout->addWidget(m_pages, 1);
    // An empty first fill shows an empty table, a footer of zero sums and an empty chart.
    showRows({});
}

QDate SalesReportWindow::firstDay() const
{
    return m_start->date();
}

QDate SalesReportWindow::lastDay() const
{
    return m_end->date();
}

void SalesReportWindow::setDays(QDate first, QDate last)
{
    m_start->setDate(first);
    m_end->setDate(last);
}

void SalesReportWindow::setTitle(const QString& title)
{
    setWindowTitle(title);
    m_title->setText(title);
}

QString SalesReportWindow::title() const
{
    return m_title->text();
}

QString SalesReportWindow::footerText() const
{
    return m_footer->text();
}

void SalesReportWindow::runOnEnter(QWidget* box)
{
    box->installEventFilter(this);
}

bool SalesReportWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return or Enter is consumed so it goes no further. Every other key passes on to the box.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            btQueryClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool SalesReportWindow::btQueryClick()
{
    if (!m_query)
        return false;
    QString error;
    const std::optional<QList<SalesRow>> rows = m_query(firstDay(), lastDay(), &error);
    if (!rows) {
        Prompter::instance().message(this, QStringLiteral("错误"), QStringLiteral("统计失败：") + error,
                                     QMessageBox::Critical);
        return false;
    }
    // The shown days change only after a successful run. After a failed run, the printout's dates
    // still match the rows on screen.
    m_shownFirst = firstDay();
    m_shownLast = lastDay();
    showRows(*rows);
    m_print->setEnabled(true);
    return true;
}

void SalesReportWindow::showRows(const QList<SalesRow>& rows)
{
    m_model->setRows(rows);
    const SalesTotals sums = totalsOf(rows);
    // The footer sums every row, including those folded into "其他" on the chart.
    m_footer->setText(QStringLiteral("数量: %1    总金额: %2").arg(sums.amount).arg(sums.total.format()));
    m_chart->setRows(rows, m_texts.chartPage);
}

SalesReportPrinting::Printout SalesReportWindow::printout() const
{
    SalesReportPrinting::Printout p;
    p.documentName = m_texts.documentName;
    p.tableTitle = m_texts.tableTitle;
    p.chartTitle = m_texts.chartTitle;
    // The printout uses the days of the last run, not the boxes. Dates edited without a new run
    // cannot mislabel the printed rows.
    p.first = m_shownFirst;
    p.last = m_shownLast;
    p.table = m_grid;
    p.model = m_model;
    p.chart = m_chart;
    return p;
}

void SalesReportWindow::btPrintClick()
{
    // This guard makes a direct call before the first successful run do nothing.
    if (!m_print->isEnabled())
        return;
    SalesReportPrinting::preview(printout(), this);
}
