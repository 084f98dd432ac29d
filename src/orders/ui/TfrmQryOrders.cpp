// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/ui/TfrmQryOrders.h"
#include "common/ui/EnterKeyFilter.h"

#include "common/ui/FileChooser.h"
#include "common/ui/GridLayoutFile.h"
#include "common/ui/HistoryComboBox.h"
#include "common/ui/Prompter.h"
#include "common/ui/ViewParts.h"
#include "common/ui/WindowModal.h"
#include "orders/OrderExport.h"
#include "orders/ui/OrderGrids.h"
#include "orders/ui/TfrmCheckOut2.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Lists orders in two grids in one of three modes. Every listing goes through load. It keeps the
// base selection, adds the quick-search text, reads the rows and totals from the store, passes
// them to the grids and updates the footer. Settling, editing and deleting each reload and then
// announce the change through the services. Query mode lists nothing until a successful query,
// which it keeps for reloading and export. kLayoutGrid names the orders grid's section in the
// user's layout file.
const QString kLayoutGrid = QStringLiteral("orders");

// This is the default confirmer. setSettlementConfirm can replace it. It returns true only when
// the checkout dialog is accepted.
bool confirmWithDialog(QWidget* parent, int count, const QString& amount, const QString& orderIds)
{
    TfrmCheckOut2 dialog(count, amount, orderIds, parent);
    return execWindowModal(dialog) == QDialog::Accepted;
}

} // namespace

TfrmQryOrders::TfrmQryOrders(const OrderViewServices& services, Mode mode, QWidget* parent)
    : QWidget(parent), m_services(services), m_mode(mode), m_confirmSettlement(confirmWithDialog)
{
    setObjectName(m_mode == Mode::Today        ? QStringLiteral("frmTodayOrders")
                  : m_mode == Mode::Settlement ? QStringLiteral("frmCheckOutOrders")
                                               : QStringLiteral("frmQryOrders"));
    buildUi();
    // The layout can be restored only after buildUi has created the grids whose header it changes.
    restoreLayout();
    const QDate today = m_services.today();
    // Query mode only presets the date boxes to the 30 days up to today and lists nothing.
    // m_startDate stays unset until the first query.
    if (m_mode == Mode::Query) {
        m_start->setDate(today.addDays(-30));
        m_end->setDate(today);
        return;
    }
    // The end is kept one day past the last day shown, as runQuery does. A single day runs from
    // today to tomorrow.
    m_startDate = today;
    m_endDate = today.addDays(1);
    reload();
}

void TfrmQryOrders::buildUi()
{
    const QString title = m_mode == Mode::Today        ? QStringLiteral("订单记录")
                          : m_mode == Mode::Settlement ? QStringLiteral("订单结算")
                                                       : QStringLiteral("订单查询");
    auto* top = new QHBoxLayout;
    top->addWidget(viewTitle(title, this));
    // The date label exists only in today mode, and only reload's today branch writes to it.
    if (m_mode == Mode::Today) {
        m_dateLabel = new QLabel(this);
        m_dateLabel->setObjectName(QStringLiteral("lbDate"));
        top->addWidget(m_dateLabel);
    }
    top->addStretch();
    if (m_mode == Mode::Settlement) {
        QPushButton* refresh = namedButton(this, "btRefresh", QStringLiteral("刷新(&R)"));
        QPushButton* settle = namedButton(this, "btCheckOut", QStringLiteral("结算(&C)"));
        connect(refresh, &QPushButton::clicked, this, &TfrmQryOrders::reload);
        connect(settle, &QPushButton::clicked, this, &TfrmQryOrders::settleSelected);
        top->addWidget(refresh);
        top->addWidget(settle);
    }
    // Query mode has no quick search, so m_quickSearch stays null there, and load checks it before
    // reading it.
    if (m_mode != Mode::Query) {
        m_quickSearch = new QComboBox(this);
        m_quickSearch->setObjectName(QStringLiteral("edtSearch"));
        makeHistoryBox(m_quickSearch);
        m_quickSearch->setMinimumWidth(200);
        m_quickSearch->lineEdit()->setPlaceholderText(QStringLiteral("快速搜索"));
        m_quickSearch->setToolTip(QStringLiteral("请输入客户名,地址或联系电话查询"));
        top->addWidget(m_quickSearch);
    }

    m_grids = new OrderGrids(m_services.context.db(), this);
    // Activating an order in the grids opens it for editing.
    connect(m_grids, &OrderGrids::orderActivated, this, &TfrmQryOrders::editCurrent);
    connect(m_grids->ordersGrid(), &QWidget::customContextMenuRequested, this,
            &TfrmQryOrders::showContextMenu);
    if (m_quickSearch) {
        // The search runs in the database, so it finds orders the list has not read yet.
        connect(m_quickSearch, &QComboBox::editTextChanged, this, [this] {
            // m_shown is the base selection without the search text. Loading it again applies the
            // new text on top.
            if (m_shown)
                load(*m_shown);
        });
        // Leaving the box remembers what was searched for, once.
        connect(m_quickSearch->lineEdit(), &QLineEdit::editingFinished, this, [this] {
            // Adds the text only when no item matches it exactly, case included, so repeated
            // searches don't pile up.
            const QString text = m_quickSearch->currentText().trimmed();
            if (!text.isEmpty() &&
                m_quickSearch->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0) {
                // Blocking signals keeps addItem and setEditText from firing editTextChanged and
                // running the query again. setEditText puts back the trimmed text in case the new
                // item became current.
                const QSignalBlocker quiet(m_quickSearch);
                m_quickSearch->addItem(text);
                m_quickSearch->setEditText(text);
            }
        });
    }

    auto* footer = new QHBoxLayout;
    m_countLabel = new QLabel(this);
    m_countLabel->setObjectName(QStringLiteral("lbCount"));
    m_sumLabel = new QLabel(this);
    m_sumLabel->setObjectName(QStringLiteral("lbSum"));
    footer->addStretch();
    footer->addWidget(m_countLabel);
    footer->addSpacing(24);
    footer->addWidget(m_sumLabel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    if (m_mode == Mode::Query)
        layout->addWidget(buildQueryPanel());
    layout->addWidget(m_grids, 1);
    layout->addLayout(footer);
    // The totals still hold their initial values here, so the footer shows its labels before the
    // first load.
    showFooter();
}

QWidget* TfrmQryOrders::buildQueryPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlQuery"));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    m_orderNumber = new HistoryComboBox(panel);
    m_orderNumber->setObjectName(QStringLiteral("edtOrderId"));
    m_custName = new HistoryComboBox(panel);
    m_custName->setObjectName(QStringLiteral("edtCustName"));
    m_start = dateBox(panel, "deStart");
    m_end = dateBox(panel, "deEnd");
    // Enter in the end date runs the query, as it does in the two text boxes.
    m_end->installEventFilter(new EnterKeyFilter(this, [this] { runQuery(); }));
    QPushButton* find = namedButton(panel, "btFind", QStringLiteral("查询(&F)"));
    m_print = namedButton(panel, "btPrint", QStringLiteral("打印(&P)"));
    // Printing stays off until a query has passed the order-number check.
    m_print->setEnabled(false);
    const auto caption = [panel](const QString& text, QWidget* buddy) {
        auto* label = new QLabel(text, panel);
        // The buddy ties each caption to the box it labels.
        label->setBuddy(buddy);
        return label;
    };
    row->addWidget(caption(QStringLiteral("订单号"), m_orderNumber));
    row->addWidget(m_orderNumber);
    row->addWidget(caption(QStringLiteral("客户名"), m_custName));
    row->addWidget(m_custName);
    row->addWidget(caption(QStringLiteral("开始日期"), m_start));
    row->addWidget(m_start);
    row->addWidget(caption(QStringLiteral("结束日期"), m_end));
    row->addWidget(m_end);
    row->addWidget(find);
    row->addWidget(m_print);
    row->addStretch();
    connect(m_orderNumber, &HistoryComboBox::entered, this, &TfrmQryOrders::runQuery);
    connect(m_custName, &HistoryComboBox::entered, this, &TfrmQryOrders::runQuery);
    connect(find, &QPushButton::clicked, this, &TfrmQryOrders::runQuery);
    connect(m_print, &QPushButton::clicked, this, &TfrmQryOrders::printCurrent);
    return panel;
}

void TfrmQryOrders::showFooter()
{
    m_sumLabel->setText(QStringLiteral("合计：") + m_totals.totalPrice.format());
    m_countLabel->setText(QStringLiteral("订餐数:") + QString::number(m_totals.count));
}

bool TfrmQryOrders::load(const OrderSelection& selection)
{
    // Records the selection before adding the search text, so later search edits start again from
    // this base.
    m_shown = selection;
    OrderSelection s = selection;
    if (m_quickSearch)
        s.quickSearch = m_quickSearch->currentText();
    QString error;
    KeysetQuery orders;
    // Totals are cleared before the read. On any failure the grids are emptied and the totals
    // cleared again, so the footer shows zero rather than stale figures.
    m_totals = {};
    // The && stops at the first failure. If the store fails, the grids are not given anything.
    const bool ok = OrderViewStore(m_services.context.db()).list(s, &orders, &m_totals, &error) &&
                    m_grids->showOrders(std::move(orders), &error);
    if (!ok) {
        m_grids->clear();
        m_totals = {};
    }
    showFooter();
    // The error box comes after the footer update, so the window is already consistent while the
    // modal message is shown.
    if (!ok)
        Prompter::instance().message(this, QStringLiteral("错误"), error, QMessageBox::Critical);
    return ok;
}

OrderSelection TfrmQryOrders::querySelection(bool* ok)
{
    OrderSelection s;
    s.mode = OrderSelection::Mode::Query;
    s.first = m_start->date();
    s.last = m_end->date();
    s.custName = m_custName->text();
    QString error;
    *ok = parseOrderNumber(m_orderNumber->text(), &s.orderId, &error);
    if (!*ok)
        Prompter::instance().message(this, QStringLiteral("错误"), error, QMessageBox::Critical);
    return s;
}

void TfrmQryOrders::runQuery()
{
    if (m_mode != Mode::Query) {
        reload();
        return;
    }
    bool ok = false;
    const OrderSelection s = querySelection(&ok);
    // Cleared first, so a bad number or a failed load leaves reload and export with no query to
    // repeat.
    m_lastQuery.reset();
    if (!ok) {
        // A number that is not one leaves the lists empty, as a failed query does.
        m_shown.reset();
        m_grids->clear();
        m_totals = {};
        showFooter();
        return;
    }
    m_startDate = s.first;
    // Stores one day past the last: a query for a single day gives an end on the following day.
    m_endDate = s.last.addDays(1);
    if (load(s))
        m_lastQuery = s;
    // This is reached whenever the number parsed, even if the load failed. The boxes remember
    // their texts only on this path.
    m_print->setEnabled(true);
    m_orderNumber->remember();
    m_custName->remember();
}

void TfrmQryOrders::refreshToday()
{
    // In today mode, a start date still equal to today means nothing happens. After midnight the
    // dates differ and reload moves to the new day. Settlement always reloads. In query mode it
    // reloads unless the query started today.
    if (m_mode != Mode::Settlement && m_startDate == m_services.today())
        return;
    reload();
}

void TfrmQryOrders::reload()
{
    switch (m_mode) {
    case Mode::Query:
        // Before any successful query there is nothing to repeat, and the grids are left as they
        // are.
        if (m_lastQuery)
            load(*m_lastQuery);
        return;
    case Mode::Settlement:
        load(OrderSelection::settlement());
        return;
    case Mode::Today:
        m_startDate = m_services.today();
        m_endDate = m_startDate.addDays(1);
        m_dateLabel->setText(m_startDate.toString(QStringLiteral("yyyy 年 MM 月 dd 日")));
        load(OrderSelection::today(m_startDate));
        return;
    }
}

void TfrmQryOrders::changed()
{
    // Passes this view as the sender, so the services know where the change came from.
    m_services.announceChange(this);
}

void TfrmQryOrders::settleSelected()
{
    const QList<OrderListRow> selected = m_grids->selectedOrders();
    // Without a selection nothing is asked or stored. The hint says to select first, using Ctrl
    // for several rows.
    if (selected.isEmpty()) {
        Prompter::instance().message(this, QStringLiteral("提示"),
                                     QStringLiteral("请先选中(按Ctrl键可多选)，然后结算"));
        return;
    }
    QList<int> ids;
    QStringList idTexts;
    Money sum;
    // Collects ids and sums the prices. Orders 12 and 15 give the id list "12,15" and the sum of
    // their two totals.
    for (const OrderListRow& o : selected) {
        ids << o.orderId;
        idTexts << QString::number(o.orderId);
        sum += o.totalPrice;
    }
    const QString idList = idTexts.join(QLatin1Char(','));
    // A refusal stops here, before anything is written.
    if (!m_confirmSettlement(this, int(ids.size()), QStringLiteral("￥") + sum.format(Money::Style::Shortest),
                             idList))
        return;
    QString error;
    // A failed settle shows the error and leaves the list unchanged.
    if (!OrderViewStore(m_services.context.db()).settle(ids, &error)) {
        Prompter::instance().message(this, QStringLiteral("错误"), error, QMessageBox::Critical);
        return;
    }
    Prompter::instance().message(this, QStringLiteral("提示"), QStringLiteral("结算成功"));
    // Lists again first, so the view is current when the change is announced.
    reload();
    changed();
}

void TfrmQryOrders::editCurrent()
{
    // Only a true result, after an edit went through, reloads and announces the change.
    if (!m_services.editIfAllowed(this, m_grids->currentOrder()))
        return;
    reload();
    changed();
}

void TfrmQryOrders::deleteCurrent()
{
    if (!m_services.deleteIfAllowed(this, m_grids->currentOrder(), QStringLiteral("删除")))
        return;
    reload();
    changed();
}

void TfrmQryOrders::printCurrent()
{
    const OrderListRow* current = m_grids->currentOrder();
    // Nothing happens without a current row or without a print preview function in the services.
    if (current && m_services.printPreview)
        m_services.printPreview(QString::number(current->orderId));
}

void TfrmQryOrders::exportRows()
{
    // Checked here as well as in the menu, because exportRows can be called directly.
    if (!m_services.isAdministrator()) {
        Prompter::instance().message(this, QStringLiteral("提示"), QStringLiteral("只有管理员才可以导出"));
        return;
    }
    // Without a successful query there is nothing to export, and it returns with no message.
    if (!m_lastQuery)
        return;
    // Exports the last successful query, not what the panel shows now.
    const OrderSelection s = *m_lastQuery;
    const QString path =
        FileChooser::instance().saveFile(this, QStringLiteral("导出"), QStringLiteral("订单.xlsx"),
                                         QStringLiteral("Excel文件(*.xlsx)"), QStringLiteral("xlsx"));
    if (path.isEmpty())
        return;
    QList<OrderExportRow> rows;
    QString error;
    // Writes the file only if the rows were read. The error shown comes from whichever step
    // failed.
    if (OrderViewStore(m_services.context.db()).exportRows(s, &rows, &error) &&
        OrderExport::write(rows, path, &error))
        Prompter::instance().message(this, QStringLiteral("提示"), QStringLiteral("导出成功"));
    else
        Prompter::instance().message(this, QStringLiteral("错误"), error, QMessageBox::Critical);
}

void TfrmQryOrders::showContextMenu(const QPoint& pos)
{
    QMenu menu(this);
    fillContextMenu(&menu);
    // pos is in the viewport's coordinates, so it is mapped from the viewport to global before
    // exec, which blocks until the menu closes.
    menu.exec(m_grids->ordersGrid()->viewport()->mapToGlobal(pos));
}

void TfrmQryOrders::fillContextMenu(QMenu* menu)
{
    // Creates a named action and runs the slot when it is triggered. The names let the actions be
    // found by object name.
    const auto add = [menu](const char* name, const QString& caption, auto slot) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        QObject::connect(a, &QAction::triggered, slot);
        return a;
    };
    // Today mode disables delete for anyone who is not an administrator. Query mode offers export
    // only to administrators, enabled after a successful query. Settlement gets only the separator
    // and the recording action.
    if (m_mode == Mode::Today) {
        add("acModify", QStringLiteral("修改订单"), [this] { editCurrent(); });
        add("acPrint", QStringLiteral("打印"), [this] { printCurrent(); });
        add("acDelete", QStringLiteral("删除订单"), [this] {
            deleteCurrent();
        })->setEnabled(m_services.isAdministrator());
        add("acRefresh", QStringLiteral("刷新"), [this] { reload(); });
    } else if (m_mode == Mode::Query) {
        add("acPrint", QStringLiteral("打印"), [this] { printCurrent(); });
        if (m_services.isAdministrator())
            add("acExport", QStringLiteral("导出"), [this] {
                exportRows();
            })->setEnabled(m_lastQuery.has_value());
    }
    menu->addSeparator();
    menu->addAction(m_grids->recordingAction(m_services.recordings, menu));
}

bool TfrmQryOrders::restoreLayout()
{
    // An empty layout file name returns false without touching any file. The grid's header is read
    // or written under kLayoutGrid.
    return !m_services.layoutFile.isEmpty() &&
           GridLayoutFile::restore(m_grids->ordersGrid()->horizontalHeader(), m_services.layoutFile,
                                   kLayoutGrid);
}

bool TfrmQryOrders::saveLayout() const
{
    return !m_services.layoutFile.isEmpty() && GridLayoutFile::save(m_grids->ordersGrid()->horizontalHeader(),
                                                                    m_services.layoutFile, kLayoutGrid);
}
