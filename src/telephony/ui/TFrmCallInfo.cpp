// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/ui/TFrmCallInfo.h"

#include "common/RowListModel.h"
#include "common/ui/GridPrinter.h"
#include "common/ui/Prompter.h"
#include "common/ui/ViewParts.h"
#include "common/ui/WindowModal.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QValueAxis>
#include <QVBoxLayout>

// Shows call statistics for a date range. A query runs CallStatistics over the window's database
// and fills the grid through CallStatisticsModel, three footer totals, and four chart tabs: daily
// talking time as columns, and shares by call type, status and line as pies. Printing is enabled
// only after a query succeeds. It puts the grid's pages first, then one page with the daily chart
// and the three pies redrawn with legends and fonts sized for paper. Column widths follow the
// grid's viewport through an event filter.
class CallStatisticsModel : public RowListModel<CallStatistics::GridRow>
{
public:
    // Column order matters: data() right-aligns Line and every column after it.
    enum Column { Day, Type, Status, Line, Times, Duration, Average };

    explicit CallStatisticsModel(QObject* parent)
        : RowListModel({QStringLiteral("日期"), QStringLiteral("呼叫类型"), QStringLiteral("状态"),
                        QStringLiteral("线路"), QStringLiteral("呼叫次数"), QStringLiteral("通话时长"),
                        QStringLiteral("平均呼叫时长")},
                       parent)
    {
    }

    // Only DisplayRole and TextAlignmentRole give values; an index with no row gives an empty
    // QVariant.
    QVariant data(const QModelIndex& index, int role) const override
    {
        const CallStatistics::GridRow* r = rowAt(index);
        if (!r)
            return {};
        // Line, Times, Duration and Average hold numbers, so they are right-aligned.
        if (role == Qt::TextAlignmentRole && index.column() >= Line)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        switch (index.column()) {
        case Day:
            return r->day;
        case Type:
            return CallStatistics::typeText(r->call_type);
        case Status:
            // The status text depends on the call type as well as the status code.
            return CallStatistics::statusText(r->call_type, r->status);
        case Line:
            return r->line_no;
        case Times:
            return r->call_times;
        case Duration:
            return r->call_dur;
        case Average:
            // Average goes through averageText, while Duration shows the raw call_dur.
            return CallStatistics::averageText(r->avg_dur);
        default:
            return {};
        }
    }
};

namespace {

QChartView* chartView(QWidget* parent, const char* name)
{
    // The view owns the new chart; fillPie and fillCharts later refill this same chart on each
    // query.
    auto* view = new QChartView(new QChart, parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

// A pie of talking time by group, each slice named with its text and share.
void fillPieChart(QChart* chart, const QString& title, const QList<CallStatistics::Share>& shares,
                  const std::function<QString(int)>& label)
{
    // removeAllSeries deletes the earlier query's series, so refilling does not stack pies.
    chart->removeAllSeries();
    chart->setTitle(title);
    auto* series = new QPieSeries(chart);
    for (const CallStatistics::Share& s : shares)
        series->append(label(s.code), double(s.call_dur));
    const double total = series->sum();
    for (QPieSlice* slice : series->slices()) {
        // Each slice's share of the total, e.g. 30 s and 90 s give 25.0% and 75.0%; with a zero
        // total every slice reads 0.0% instead of dividing by zero.
        const double percent = total > 0 ? slice->value() * 100.0 / total : 0.0;
        slice->setLabel(slice->label() + QStringLiteral(" ") + QString::number(percent, 'f', 1) + u'%');
    }
    chart->addSeries(series);
}

// On screen the slices carry their names outside the pie, on lines.
void fillPie(QChartView* view, const QString& title, const QList<CallStatistics::Share>& shares,
             const std::function<QString(int)>& label)
{
    fillPieChart(view->chart(), title, shares, label);
    // fillPieChart leaves only its one pie series on the chart, which the static_cast relies on.
    for (QAbstractSeries* series : view->chart()->series())
        for (QPieSlice* slice : static_cast<QPieSeries*>(series)->slices()) {
            slice->setLabelPosition(QPieSlice::LabelOutside);
            slice->setLabelVisible(true);
        }
}

const QString PrintFont = QStringLiteral("Noto Sans CJK SC");

// Lays `chart` out at the size it takes on the paper and draws it there, so that its texts print
// at their own point sizes however large the page's dots are. Takes the chart.
void paintAtPrintedSize(QPainter& painter, const QRect& target, int dotsPerInch, QChart* chart)
{
    // The temporary view takes ownership of the chart through setChart and deletes it when the
    // view goes out of scope at the end of this function.
    QChartView view;
    view.setRenderHint(QPainter::Antialiasing);
    view.setFrameShape(QFrame::NoFrame);
    view.setChart(chart);
    // Converts the target from printer dots to screen pixels, e.g. 1600 dots at 1200 dpi become
    // 128 pixels at 96 dpi, both 1.33 inch; laid out at that size and scaled up by render, a 10 pt
    // font comes out at 10 pt on paper.
    const qreal screenDots = qreal(view.logicalDpiX());
    const QSize size(qRound(target.width() * screenDots / dotsPerInch),
                     qRound(target.height() * screenDots / dotsPerInch));
    view.resize(size);
    chart->resize(size);
    view.render(&painter, target, QRect(QPoint(0, 0), size));
}

// On paper a pie names its slices in a legend under it: small slices' names, drawn at them,
// would run into each other at the printed size.
QChart* paperPie(const QString& title, const QList<CallStatistics::Share>& shares,
                 const std::function<QString(int)>& label)
{
    // The caller hands this chart to paintAtPrintedSize, which deletes it.
    auto* chart = new QChart;
    fillPieChart(chart, title, shares, label);
    chart->setTitleFont(QFont(PrintFont, 10, QFont::Bold));
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->legend()->setFont(QFont(PrintFont, 8));
    // The slice labels are not made visible here, so the names appear only in the legend.
    chart->legend()->setVisible(true);
    chart->setMargins(QMargins(2, 2, 2, 2));
    return chart;
}

QString lineText(int line)
{
    return QStringLiteral("线路") + QString::number(line);
}

} // namespace

TFrmCallInfo::TFrmCallInfo(const QSqlDatabase& db, const QDate& today, QWidget* parent) : QWidget(parent), m_db(db)
{
    setObjectName(QStringLiteral("FrmCallInfo"));
    setWindowTitle(QStringLiteral("话务统计"));
    // The window deletes itself when closed.
    setAttribute(Qt::WA_DeleteOnClose);
    buildUi();
    // The date boxes exist only after buildUi; the default range runs from seven days before today
    // through today.
    m_start->setDate(today.addDays(-7));
    m_end->setDate(today);
}

TFrmCallInfo::~TFrmCallInfo() = default;

void TFrmCallInfo::buildUi()
{
    m_start = dateBox(this, "deStart");
    m_end = dateBox(this, "deEnd");
    QPushButton* query = namedButton(this, "btQuery", QStringLiteral("统计(&Q)"));
    m_print = namedButton(this, "btPrint", QStringLiteral("打印(&P)"));
    // Printing stays off until a query has filled m_result.
    m_print->setEnabled(false);
    connect(query, &QPushButton::clicked, this, &TFrmCallInfo::btQueryClick);
    connect(m_print, &QPushButton::clicked, this, &TFrmCallInfo::btPrintClick);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("开始日期："), this));
    bar->addWidget(m_start);
    bar->addWidget(new QLabel(QStringLiteral("结束日期："), this));
    bar->addWidget(m_end);
    bar->addWidget(query);
    bar->addWidget(m_print);
    bar->addStretch(1);

    m_model = new CallStatisticsModel(this);
    m_grid = readOnlyGrid(this, "gridStat", m_model);
    m_grid->horizontalHeader()->setStretchLastSection(false);
    // Viewport resizes reach fitColumns through eventFilter.
    m_grid->viewport()->installEventFilter(this);
    auto* footer = new QHBoxLayout;
    // Three equally stretched footers, filled by btQueryClick with the call count, the talking
    // time and the average, in that order.
    for (int i = 0; i < 3; ++i) {
        m_footers[i] = new QLabel(this);
        m_footers[i]->setObjectName(QStringLiteral("lbFooter%1").arg(i));
        footer->addWidget(m_footers[i], 1);
    }
    auto* gridPart = new QWidget(this);
    auto* gridLayout = new QVBoxLayout(gridPart);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->addWidget(m_grid, 1);
    gridLayout->addLayout(footer);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("pcCharts"));
    m_daily = chartView(m_tabs, "chDaily");
    m_byType = chartView(m_tabs, "chType");
    m_byStatus = chartView(m_tabs, "chStatus");
    m_byLine = chartView(m_tabs, "chLine");
    m_tabs->addTab(m_daily, QStringLiteral("每日通话情况"));
    m_tabs->addTab(m_byType, QStringLiteral("呼叫类型统计"));
    m_tabs->addTab(m_byStatus, QStringLiteral("状态统计"));
    m_tabs->addTab(m_byLine, QStringLiteral("线路统计"));

    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(gridPart);
    split->addWidget(m_tabs);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    // The grid and the charts start with equal heights and grow equally.
    split->setSizes({300, 300});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(viewTitle(QStringLiteral("话务统计"), this));
    layout->addLayout(bar);
    layout->addWidget(split, 1);
    resize(760, 680);
    footerTexts();
}

void TFrmCallInfo::btQueryClick()
{
    QString error;
    // On failure the error is shown and the previous result, grid, charts and print state stay as
    // they were.
    const auto result = CallStatistics::collect(m_db, m_start->date(), m_end->date(), &error);
    if (!result) {
        Prompter::instance().message(this, QStringLiteral("错误"), error, QMessageBox::Critical);
        return;
    }
    m_result = *result;
    m_model->setRows(m_result.grid);
    // The footer totals are computed from the grid rows alone.
    const CallStatistics::Footers f = CallStatistics::footers(m_result.grid);
    m_footers[0]->setText(f.callTimes);
    m_footers[1]->setText(f.callDur);
    m_footers[2]->setText(f.average);
    fillCharts();
    m_print->setEnabled(true);
}

QStringList TFrmCallInfo::footerTexts() const
{
    QStringList texts;
    for (QLabel* l : m_footers)
        texts << l->text();
    return texts;
}

void TFrmCallInfo::fillCharts()
{
    // One column per day: the grid's rows of a day (types, states, lines) add up to its column.
    QMap<QString, qint64> perDay;
    // E.g. a day with rows of 60 s and 120 s gives a 180 s column; QMap keeps the days in the
    // string order of their texts, which becomes the column order.
    for (const CallStatistics::GridRow& r : m_result.grid)
        perDay[r.day] += r.call_dur;
    QChart* chart = m_daily->chart();
    chart->removeAllSeries();
    // removeAllSeries leaves the axes on the chart, so the previous query's axes are taken off
    // here; otherwise each query would add another pair.
    for (QAbstractAxis* axis : chart->axes())
        chart->removeAxis(axis);
    chart->setTitle(QStringLiteral("每日通话情况"));
    auto* set = new QBarSet(QStringLiteral("通话时长(秒)"));
    QStringList days;
    qint64 highest = 0;
    for (auto it = perDay.cbegin(); it != perDay.cend(); ++it) {
        days << it.key();
        *set << double(it.value());
        highest = std::max(highest, it.value());
    }
    auto* series = new QBarSeries(chart);
    series->append(set);
    chart->addSeries(series);
    auto* axisX = new QBarCategoryAxis(chart);
    axisX->append(days);
    chart->addAxis(axisX, Qt::AlignBottom);
    series->attachAxis(axisX);
    auto* axisY = new QValueAxis(chart);
    // At least 1, so a range with no talking time still gets a 0 to 1 axis rather than 0 to 0.
    axisY->setRange(0, double(std::max<qint64>(highest, 1)));
    // Whole seconds on the axis labels.
    axisY->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisY);

    fillPie(m_byType, QStringLiteral("呼叫类型情况"), m_result.byType, CallStatistics::typeText);
    fillPie(m_byStatus, QStringLiteral("状态情况"), m_result.byStatus, CallStatistics::statusSliceText);
    fillPie(m_byLine, QStringLiteral("线路情况"), m_result.byLine, lineText);
}

void TFrmCallInfo::fitColumns()
{
    // Each column a seventh of the width the grid has for its rows (the window's width less the
    // grid's frame and row indicator, so that no column is pushed out of sight); the status column
    // 15 pixels less, the line column 12.
    const int seventh = std::max(1, m_grid->viewport()->width()) / 7;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        int w = seventh;
        if (c == CallStatisticsModel::Status)
            w -= 15;
        else if (c == CallStatisticsModel::Line)
            w -= 12;
        m_grid->setColumnWidth(c, std::max(20, w));
    }
}


bool TFrmCallInfo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    // The event is passed on, never consumed, so the viewport still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

int TFrmCallInfo::printReport(QPrinter* printer)
{
    QPainter painter;
    // 0 pages when the printer cannot be painted on.
    if (!painter.begin(printer))
        return 0;
    const int gridPages =
        GridPrinter::paintGrid(painter, printer, m_model, QStringLiteral("话务统计"), GridPrinter::allColumns(m_model));
    // The charts always start on a page of their own after the grid's pages.
    printer->newPage();
    const QRect page(0, 0, printer->width(), printer->height());
    QFont titleFont(QStringLiteral("Noto Sans CJK SC"));
    titleFont.setPointSizeF(15);
    titleFont.setBold(true);
    painter.setFont(titleFont);
    // Twice the title font's line height, measured at the printer's resolution.
    const int titleHeight = QFontMetrics(titleFont, printer).height() * 2;
    painter.drawText(QRect(0, 0, page.width(), titleHeight), Qt::AlignHCenter | Qt::AlignTop,
                     QStringLiteral("话务统计表"));
    // The daily chart, then the three pies side by side under it.
    const int dpi = printer->resolution();
    // Half the height under the title, but no taller than three quarters of the width, e.g. a
    // 9600x13200-dot page with a 300-dot title gives min(6450, 7200) = 6450.
    const int dailyHeight = std::min((page.height() - titleHeight) / 2, page.width() * 3 / 4);
    const QRect chartArea(0, titleHeight, page.width(), dailyHeight);
    // The daily chart is rendered from the on-screen view, scaled into the area.
    m_daily->render(&painter, chartArea);
    // A gap of a sixth of an inch, e.g. 200 dots at 1200 dpi.
    const int pieTop = chartArea.bottom() + dpi / 6;
    const int pieWidth = page.width() / 3;
    // Each pie gets a third of the page width and at most one and a half times that in height,
    // less if the page ends sooner.
    const QRect pieArea(0, pieTop, pieWidth, std::min(page.height() - pieTop, pieWidth * 3 / 2));
    paintAtPrintedSize(painter, pieArea, dpi,
                       paperPie(QStringLiteral("呼叫类型情况"), m_result.byType, CallStatistics::typeText));
    paintAtPrintedSize(
        painter, pieArea.translated(pieWidth, 0), dpi,
        paperPie(QStringLiteral("状态情况"), m_result.byStatus, CallStatistics::statusSliceText));
    paintAtPrintedSize(painter, pieArea.translated(2 * pieWidth, 0), dpi,
                       paperPie(QStringLiteral("线路情况"), m_result.byLine, lineText));
    painter.end();
    // The grid's pages plus the one chart page.
    return gridPages + 1;
}

void TFrmCallInfo::btPrintClick()
{
    // HighResolution gives the printer's own resolution, which printReport's dots-per-inch sums
    // then work in.
    QPrinter printer(QPrinter::HighResolution);
    GridPrinter::setUpPage(&printer);
    printer.setDocName(QStringLiteral("话务统计"));
    QPrintPreviewDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("话务统计"));
    // The preview paints its pages by calling printReport through paintRequested each time it
    // needs them.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* target) { printReport(target); });
    execWindowModal(dialog);
}
