// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/ui/TfrmInCall.h"

#include "common/ui/Prompter.h"
#include "common/ui/ViewParts.h"
#include "common/ui/WindowModal.h"
#include "core/UserRights.h"
#include "customers/NumberLocation.h"
#include "telephony/CallerLookup.h"
#include "telephony/InCallModels.h"
#include "telephony/LineEngine.h"
#include "telephony/ui/CallWindowStack.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

const QString kDefaultCaption = QStringLiteral("电话呼入");
const QString kDetailCaption = QStringLiteral("查看通话详细信息");

// How many lines of the last order the customer page shows without scrolling.
constexpr int LastOrderRowsShown = 5;

// The height of `grid` showing its header and `rows` rows.
int gridHeightForRows(const QTableView* grid, int rows)
{
    return grid->horizontalHeader()->sizeHint().height() +
           grid->verticalHeader()->defaultSectionSize() * rows + grid->frameWidth() * 2;
}

// The height of one line of Chinese text in `font`. The characters come from the CJK fallback
// font, whose lines are taller than the widget font's line spacing says: measured on such a line.
int chineseLineHeight(const QFont& font)
{
    QTextLayout layout(QStringLiteral("订餐次数"), font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    return std::max(int(std::ceil(line.height())), QFontMetrics(font).lineSpacing());
}

// The call window's buttons are never auto-default: Enter presses none of them.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, const QString& hint = {})
{
    QPushButton* b = namedButton(parent, name, caption);
    b->setToolTip(hint);
    b->setAutoDefault(false);
    return b;
}

// Runs `onHidden` each time the window it watches hides.
class HideWatcher : public QObject
{
public:
    HideWatcher(QObject* parent, std::function<void()> onHidden)
        : QObject(parent), m_onHidden(std::move(onHidden))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && !event->spontaneous())
            m_onHidden();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onHidden;
};

// The order windows open over their call window and belong to it, not to the main window, whose
// dialogs must not block them. An order window goes when its order is stored (or given up):
// `orderDone` then shows the call window's page afresh.
void adoptOrderWindows(TfrmInCall* callWindow, OrderWindowPool& pool, const std::function<void()>& orderDone)
{
    auto* watcher = new HideWatcher(callWindow, orderDone);
    for (int i = 0; i < pool.size(); ++i)
        if (auto* window = dynamic_cast<QWidget*>(pool.window(i))) {
            window->setParent(callWindow, window->windowFlags());
            window->installEventFilter(watcher);
        }
}

} // namespace

TfrmInCall::TfrmInCall(const AppContext& context, const AreaCodeCache& areaCodes, QWidget* mainWindow,
                       const OrderWindowPool::Factory& orderWindows, const CallWindowHooks& hooks)
    : QDialog(nullptr), m_context(context), m_areaCodes(areaCodes), m_mainWindow(mainWindow),
      m_orderWindows(orderWindows), m_hooks(hooks)
{
    setObjectName(QStringLiteral("frmInCall"));
    // Closing the main window ends the program even while a call window is up.
    setAttribute(Qt::WA_QuitOnClose, false);
    buildUi();
    // After an order the spending summary and the last order show it; the caller may have
    // become a customer by it.
    adoptOrderWindows(this, m_orderWindows, [this] {
        if (isVisible())
            pageShown(m_pages->currentIndex());
    });
}

void TfrmInCall::attach(LineEngine* engine, int line)
{
    m_engine = engine;
    m_line = line;
}

TfrmInCall::TfrmInCall(const AppContext& context, const AreaCodeCache& areaCodes, const LoggedCall& call,
                       QWidget* parent, const OrderWindowPool::Factory& orderWindows,
                       const CallWindowHooks& hooks)
    : QDialog(parent), m_context(context), m_areaCodes(areaCodes),
      m_mainWindow(parent ? parent->window() : nullptr), m_orderWindows(orderWindows), m_hooks(hooks)
{
    setObjectName(QStringLiteral("frmInCallDetail"));
    m_detailView = true;
    adoptOrderWindows(this, m_orderWindows, [this] {
        if (isVisible())
            pageShown(m_pages->currentIndex());
    });
    m_ownRecord.PhoneNumber = call.callTel;
    m_ownRecord.CallType = call.callType;
    m_ownRecord.CustId = call.custId;
    m_ownRecord.CallId = call.callId;
    buildUi();
    setCaption(kDetailCaption);
    // A logged call has nothing to answer or record; its orders and statistics are elsewhere.
    for (QPushButton* b : {m_answer, m_hangUp, m_reject, m_noRecord})
        b->hide();
    m_pages->setTabVisible(OrdersPage, false);
    m_pages->setTabVisible(StatisticsPage, false);
    // Unlike the line's window, a detail view can be closed from its title bar.
    setWindowFlag(Qt::WindowCloseButtonHint, true);
}

TfrmInCall::~TfrmInCall()
{
    // The order windows go with the window: their going shows nothing afresh.
    const QObjectList all = children();
    for (QObject* child : all)
        if (dynamic_cast<HideWatcher*>(child))
            delete child;
}

TfrmInCall::Settled TfrmInCall::showLoggedCall(const AppContext& context, const AreaCodeCache& areaCodes,
                                               const LoggedCall& call, QWidget* parent,
                                               const OrderWindowPool::Factory& orderWindows,
                                               const CallWindowHooks& hooks)
{
    TfrmInCall window(context, areaCodes, call, parent, orderWindows, hooks);
    window.showFirstPage();
    execWindowModal(window);
    return {window.CustId(), window.customerName()};
}

void TfrmInCall::showCustomerRecords(const AppContext& context, const AreaCodeCache& areaCodes, int custId,
                                     const QString& custName, QWidget* parent, const CallWindowHooks& hooks)
{
    TfrmInCall window(context, areaCodes, LoggedCall{0, QString(), 0, custId}, parent, {}, hooks);
    window.setObjectName(QStringLiteral("frmInCallRecords"));
    window.setCaption(custName + QStringLiteral(" 通话及来往记录"));
    window.m_pages->setTabVisible(CustomerPage, false);
    window.m_pages->setTabVisible(OrdersPage, true);
    window.m_pages->setTabVisible(StatisticsPage, true);
    window.m_pages->setCurrentIndex(OrdersPage);
    // No call: the order buttons go with the call buttons (the orders page takes new orders).
    window.m_addDelivery->hide();
    window.m_addPickUp->hide();
    execWindowModal(window);
}

void TfrmInCall::buildUi()
{
    m_caption = kDefaultCaption;
    setWindowTitle(kDefaultCaption);
    // A dialog frame without system buttons that stays above the program the operator works in.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    resize(CallWindowStack::clientSize());

    auto* layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pcMain"));
    layout->addWidget(m_pages, 1);

    // Customer page: the customer rows and the last order.
    auto* customerPage = new QWidget(m_pages);
    customerPage->setObjectName(QStringLiteral("tsCust"));
    auto* customerLayout = new QVBoxLayout(customerPage);
    auto* vxCust = new QFrame(customerPage);
    vxCust->setObjectName(QStringLiteral("vxCust"));
    vxCust->setFrameShape(QFrame::StyledPanel);
    auto* rows = new QGridLayout(vxCust);
    // Two columns of short rows and full-width rows for addresses, summary and remark, so that
    // the last order below keeps room for five lines.
    rows->setColumnStretch(1, 1);
    rows->setColumnStretch(3, 1);
    auto addRow = [&](const char* name, const QString& caption, QWidget* editor, int row, int column,
                      int span = 1) {
        editor->setObjectName(QLatin1String(name));
        auto* label = new QLabel(caption, vxCust);
        label->setObjectName(QLatin1String(name) + QStringLiteral("Caption"));
        label->setBuddy(editor);
        // Captions sit level with one-line values and at the top of the multi-line summary.
        const bool multiLine = qobject_cast<QPlainTextEdit*>(editor) != nullptr;
        rows->addWidget(label, row, column, Qt::AlignLeft | (multiLine ? Qt::AlignTop : Qt::AlignVCenter));
        rows->addWidget(editor, row, column + 1, 1, span);
        return label;
    };
    auto lineEdit = [&] {
        auto* e = new QLineEdit(vxCust);
        e->setReadOnly(true);
        return e;
    };
    constexpr int Left = 0;
    constexpr int Right = 2;
    constexpr int FullWidth = 3;
    m_veNbr = lineEdit();
    addRow("veNbr", QStringLiteral("电话号码"), m_veNbr, 0, Left);
    m_veCustName = lineEdit();
    addRow("veCustName", QStringLiteral("客户名称"), m_veCustName, 0, Right);
    m_veSex = new QComboBox(vxCust);
    m_veSex->addItems({QStringLiteral("－未知"), QStringLiteral("－先生"), QStringLiteral("－女士")});
    m_veSex->setEnabled(false);
    QLabel* sexCaption = addRow("veSex", QStringLiteral("称谓"), m_veSex, 1, Left);
    sexCaption->hide();
    m_veSex->hide();
    m_veGuishu = lineEdit();
    QLabel* locationCaption = addRow("veGuishu", QStringLiteral("号码归属地"), m_veGuishu, 1, Right);
    locationCaption->hide();
    m_veGuishu->hide();
    m_veAddr2 = lineEdit();
    addRow("veAddr2", QStringLiteral("送餐地址"), m_veAddr2, 2, Left, FullWidth);
    m_veAddr3 = lineEdit();
    addRow("veAddr3", QStringLiteral("送餐地址2"), m_veAddr3, 3, Left, FullWidth);
    m_veAddr1 = lineEdit();
    addRow("veAddr1", QStringLiteral("附近街道"), m_veAddr1, 4, Left);
    m_veMap = lineEdit();
    addRow("veMap", QStringLiteral("地图方位"), m_veMap, 4, Right);
    m_veFav = new QPlainTextEdit(vxCust);
    m_veFav->setReadOnly(true);
    // The summary has three lines: orders and total, favourite dish, last order.
    m_veFav->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_veFav->setFixedHeight(chineseLineHeight(m_veFav->font()) * 3 +
                            int(m_veFav->document()->documentMargin() * 2) + m_veFav->frameWidth() * 2 + 4);
    addRow("veFav", QStringLiteral("消费统计"), m_veFav, 5, Left, FullWidth);
    m_veRemark = lineEdit();
    addRow("veRemark", QStringLiteral("备注"), m_veRemark, 6, Left, FullWidth);
    customerLayout->addWidget(vxCust);
    QPushButton* findCustomer = makeButton(customerPage, "btFindCust", QStringLiteral("查找已有客户"));
    customerLayout->addWidget(findCustomer, 0, Qt::AlignLeft);
    connect(findCustomer, &QPushButton::clicked, this, [this] {
        const auto& pick = m_hooks.pickCustomer;
        if (!pick)
            return;
        m_picking = true;
        const bool attached = pick(this, PhoneNumber());
        m_picking = false;
        if (attached && isVisible())
            LookupCaller();
    });

    auto* lastOrderBox = new QGroupBox(QStringLiteral("最近一次订单"), customerPage);
    // The modify button sits beside the grid: the height goes to the order lines.
    auto* lastOrderLayout = new QHBoxLayout(lastOrderBox);
    m_lastOrderModel = new LastOrderModel(this);
    m_lastOrderGrid = readOnlyGrid(lastOrderBox, "grdLastOrder", m_lastOrderModel);
    m_lastOrderGrid->setMinimumHeight(gridHeightForRows(m_lastOrderGrid, LastOrderRowsShown));
    lastOrderLayout->addWidget(m_lastOrderGrid, 1);
    m_btModifyOrder = makeButton(lastOrderBox, "btModifyOrder", QStringLiteral("修改订单"));
    m_btModifyOrder->setEnabled(false);
    lastOrderLayout->addWidget(m_btModifyOrder, 0, Qt::AlignBottom);
    customerLayout->addWidget(lastOrderBox, 1);
    m_pages->addTab(customerPage, QStringLiteral("客户信息"));

    // The order list and sales views of the customer join these pages when they exist.
    auto* ordersPage = new QWidget(m_pages);
    ordersPage->setObjectName(QStringLiteral("tsOrders"));
    new QVBoxLayout(ordersPage);
    m_pages->addTab(ordersPage, QStringLiteral("订餐记录"));
    auto* statisticsPage = new QWidget(m_pages);
    statisticsPage->setObjectName(QStringLiteral("tsStats"));
    new QVBoxLayout(statisticsPage);
    m_pages->addTab(statisticsPage, QStringLiteral("订餐统计"));
    enableCustomerViewPages();

    auto* callsPage = new QWidget(m_pages);
    callsPage->setObjectName(QStringLiteral("tsCalls"));
    auto* callsLayout = new QVBoxLayout(callsPage);
    m_callsModel = new CallHistoryModel(this);
    m_callsGrid = readOnlyGrid(callsPage, "grdCalls", m_callsModel);
    for (int c = CallHistoryModel::FirstHiddenColumn; c < CallHistoryModel::ColumnCount; ++c)
        m_callsGrid->setColumnHidden(c, true);
    // The columns fit the page: each as wide as its texts, the remark takes the rest and elides.
    QHeaderView* callColumns = m_callsGrid->horizontalHeader();
    callColumns->setSectionResizeMode(QHeaderView::ResizeToContents);
    callColumns->setSectionResizeMode(CallHistoryModel::Remark, QHeaderView::Stretch);
    m_callsGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    callsLayout->addWidget(m_callsGrid, 1);
    m_callCount = new QLabel(CallerLookup::callCountText(0), callsPage);
    m_callCount->setObjectName(QStringLiteral("lbCallCount"));
    callsLayout->addWidget(m_callCount);
    m_pages->addTab(callsPage, QStringLiteral("通话记录"));
    auto* smsPage = new QWidget(m_pages);
    smsPage->setObjectName(QStringLiteral("tsSms"));
    new QVBoxLayout(smsPage);
    m_pages->addTab(smsPage, QStringLiteral("短信"));

    auto* buttons = new QHBoxLayout;
    m_answer = makeButton(this, "SpeedButton1", QStringLiteral("接听(&Y)"));
    m_hangUp = makeButton(this, "btHangup", QStringLiteral("挂机(&G)"));
    m_reject = makeButton(this, "cxButton2", QStringLiteral(" 拒接(&N)"));
    m_noRecord = makeButton(this, "cxButton1", QStringLiteral(" 不录音(&R)"));
    m_addDelivery = makeButton(this, "AdvGlowButton1", QStringLiteral("增加外送订单(&A)"),
                               QStringLiteral("新增外卖的订单"));
    // Alt+N is the reject button's: the pick-up order takes Alt+Z (自取).
    m_addPickUp = makeButton(this, "AdvGlowButton2", QStringLiteral("增加自取订单(&Z)"),
                             QStringLiteral("新增客户自取的订单"));
    for (QPushButton* b : {m_answer, m_hangUp, m_reject, m_noRecord})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(m_addDelivery);
    buttons->addWidget(m_addPickUp);
    layout->addLayout(buttons);

    connect(m_pages, &QTabWidget::currentChanged, this, &TfrmInCall::pageShown);
    connect(m_answer, &QPushButton::clicked, this, &TfrmInCall::answerClicked);
    connect(m_hangUp, &QPushButton::clicked, this, &TfrmInCall::hangUpClicked);
    connect(m_reject, &QPushButton::clicked, this, &TfrmInCall::rejectClicked);
    connect(m_noRecord, &QPushButton::clicked, this, &TfrmInCall::noRecordClicked);
    connect(m_btModifyOrder, &QPushButton::clicked, this, &TfrmInCall::modifyOrderClicked);
    connect(m_addDelivery, &QPushButton::clicked, this,
            [this] { openOrderWindow(OrderWindowPool::Delivery); });
    connect(m_addPickUp, &QPushButton::clicked, this, [this] { openOrderWindow(OrderWindowPool::PickUp); });
}

LineRecord& TfrmInCall::record()
{
    // The engine's reference is looked up each time: it moves when lines are added.
    return m_engine ? m_engine->line(m_line) : m_ownRecord;
}

const LineRecord& TfrmInCall::record() const
{
    return m_engine ? std::as_const(*m_engine).line(m_line) : m_ownRecord;
}

int TfrmInCall::CustId() const
{
    return record().CustId;
}

QString TfrmInCall::PhoneNumber() const
{
    return record().PhoneNumber;
}

QPushButton* TfrmInCall::button(CallButton which) const
{
    switch (which) {
    case CallButton::Answer:
        return m_answer;
    case CallButton::HangUp:
        return m_hangUp;
    case CallButton::NoRecord:
        return m_noRecord;
    case CallButton::Reject:
        return m_reject;
    }
    return nullptr;
}

void TfrmInCall::showInFront()
{
    // A call that comes in while the operator works on another call's window rings without
    // taking the keys from it: the window comes up in front, asks for attention and waits for a
    // click.
    const bool takeFocus = !m_stack || m_stack->mayTakeFocus(this);
    if (m_mainWindow) {
        if (m_mainWindow->isHidden())
            m_mainWindow->show();
        if (takeFocus && !m_mainWindow->isActiveWindow())
            m_mainWindow->raise();
    }
    setAttribute(Qt::WA_ShowWithoutActivating, !takeFocus);
    show();
    raise();
    if (takeFocus) {
        activateWindow();
    } else {
        // Its caption names the caller and the line, its line button rings; the window system
        // flashes it and the speaker beeps, but the keys stay where the operator types.
        QApplication::alert(this);
        QApplication::beep();
    }
}

void TfrmInCall::hideWindow()
{
    endCustomerPick();
    hide();
}

void TfrmInCall::closeWindow()
{
    // The window belongs to its line for the whole run: closing only hides it.
    endCustomerPick();
    hide();
}

void TfrmInCall::endCustomerPick()
{
    // The customer search is modal and a window of its own: left open after the call it would
    // block the next call's window. It ends as if cancelled, attaching nothing.
    // It need not be the last modal window opened: the main window's dialogs do not wait on it.
    if (!m_picking)
        return;
    for (QDialog* dialog : findChildren<QDialog*>(QString(), Qt::FindDirectChildrenOnly))
        if (dialog->isVisible() && dialog->windowModality() != Qt::NonModal)
            dialog->reject();
}

void TfrmInCall::setCaption(const QString& caption)
{
    m_caption = caption;
    showCaption();
}

void TfrmInCall::showCaption()
{
    setWindowTitle(m_caption + lineSuffix());
}

QString TfrmInCall::lineSuffix() const
{
    // The record exists once the engine has added the line, right after attach().
    if (!m_engine || m_line < 0 || m_line >= m_engine->LineCount())
        return {};
    return QStringLiteral(" 线路") + QString::number(record().LineNo);
}

bool TfrmInCall::isRinging() const
{
    return m_engine && m_line >= 0 && m_line < m_engine->LineCount() &&
           record().LineState == LineStateCode::Ringing;
}

void TfrmInCall::showFirstPage()
{
    m_pages->setCurrentIndex(CustomerPage);
}

void TfrmInCall::setButtonEnabled(CallButton which, bool enabled)
{
    if (QPushButton* b = button(which))
        b->setEnabled(enabled);
}

void TfrmInCall::setButtonVisible(CallButton which, bool visible)
{
    if (QPushButton* b = button(which))
        b->setVisible(visible);
}

void TfrmInCall::LookupCaller()
{
    LineRecord& line = record();
    QString error;
    const CallerLookup::CallerRecord r = CallerLookup::LookupCaller(m_context.db(), line.PhoneNumber, &error);
    if (m_engine)
        m_engine->callerLookedUp(m_line, r.custId, error);
    else
        line.CustId = r.custId;
    if (!error.isEmpty()) {
        // Nobody is named when nobody could be looked for.
        CallerLookup::CallerRecord blank;
        blank.phoneNumber = r.phoneNumber;
        fillCustomerRows(blank);
        return;
    }
    fillCustomerRows(r);
}

void TfrmInCall::resetCustomer()
{
    fillCustomerRows(CallerLookup::CallerRecord{});
}

void TfrmInCall::fillCustomerRows(const CallerLookup::CallerRecord& r)
{
    m_favouriteText = r.favouriteText;
    m_veNbr->setText(r.phoneNumber);
    m_veCustName->setText(r.custName);
    m_veSex->setCurrentIndex(r.sex.isNull() ? 0 : r.sex.toInt() == 0 ? 1 : r.sex.toInt() == 1 ? 2 : 0);
    m_veAddr2->setText(r.addr);
    m_veAddr3->setText(r.addr2);
    m_veAddr1->setText(r.companyAddr);
    m_veMap->setText(r.nationality);
    m_veFav->setPlainText(r.spending);
    m_veRemark->setText(r.remark);
    m_veGuishu->setText(r.location);
}

QString TfrmInCall::LocateNumber(const QString& number)
{
    return ::LocateNumber(m_context.db(), m_areaCodes, number);
}

QString TfrmInCall::customerName() const
{
    return m_veCustName->text();
}

QString TfrmInCall::locationText() const
{
    return m_veGuishu->text();
}

void TfrmInCall::resetLastOrder()
{
    m_lastOrderId = CallerLookup::NoId;
}

void TfrmInCall::AutoCall(const QString& number)
{
    const QString refusal = m_engine ? m_engine->AutoCall(m_line, number) : QStringLiteral("没有设备");
    if (!refusal.isEmpty())
        Prompter::instance().message(isVisible() ? this : m_mainWindow, QStringLiteral("提示"), refusal);
}

void TfrmInCall::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    showCaption();
    if (m_stack)
        m_stack->arrange(this);
    else
        centreOnMainWindow();
    enableCustomerViewPages();
    pageShown(m_pages->currentIndex());
}

void TfrmInCall::centreOnMainWindow()
{
    if (m_centred || !m_mainWindow || !m_mainWindow->isVisible())
        return;
    m_centred = true;
    QRect frame = frameGeometry();
    frame.moveCenter(m_mainWindow->frameGeometry().center());
    move(frame.topLeft());
}

void TfrmInCall::pageShown(int index)
{
    // Hidden pages are brought up to date when the window is shown.
    if (!isVisible())
        return;
    switch (index) {
    case CustomerPage:
        showCustomerPage();
        break;
    case CallsPage:
        showCallsPage();
        break;
    case OrdersPage:
        fillCustomerViewPage(index, m_hooks.ordersView);
        break;
    case StatisticsPage:
        fillCustomerViewPage(index, m_hooks.statisticsView);
        break;
    case SmsPage:
        fillCustomerViewPage(index, m_hooks.smsView);
        break;
    default:
        break;
    }
}

void TfrmInCall::enableCustomerViewPages()
{
    const struct
    {
        Page page;
        bool provided;
    } pages[] = {{OrdersPage, bool(m_hooks.ordersView)},
                 {StatisticsPage, bool(m_hooks.statisticsView)},
                 {SmsPage, bool(m_hooks.smsView)}};
    for (const auto& p : pages)
        markTabAvailable(m_pages, p.page, p.provided);
}

void TfrmInCall::fillCustomerViewPage(int index, const CallWindowHooks::CustomerView& make)
{
    QWidget* page = m_pages->widget(index);
    if (!page || !make)
        return;
    // Each showing reads the customer's orders afresh.
    replacePageContent(page, make(page, CustId()));
}

void TfrmInCall::showCustomerPage()
{
    LookupCaller();
    m_btModifyOrder->setEnabled(false);
    m_lastOrderId = CallerLookup::NoId;
    m_lastOrderModel->setRows({});
    const int custId = CustId();
    if (custId == CallerLookup::NoId)
        return;
    QString error;
    const CallerLookup::LastOrder last = CallerLookup::lastOrder(m_context.db(), custId, &error);
    if (!error.isEmpty())
        qWarning("last order query failed: %s", qPrintable(error));
    if (last.orderId == CallerLookup::NoId)
        return;
    m_lastOrderId = last.orderId;
    m_btModifyOrder->setEnabled(last.modifiable);
    m_lastOrderModel->setRows(last.lines);
}

void TfrmInCall::showCallsPage()
{
    QString error;
    m_callsModel->setRows(CallerLookup::callHistory(m_context.db(), CustId(), PhoneNumber(), &error));
    if (!error.isEmpty())
        qWarning("call history query failed: %s", qPrintable(error));
    m_callCount->setText(CallerLookup::callCountText(m_callsModel->rowCount()));
}

void TfrmInCall::openOrderWindow(int orderType)
{
    QList<OrderWindowPool::LastOrderLine> lines;
    for (const CallerLookup::OrderLine& l : m_lastOrderModel->rows())
        lines.append({l.productName, l.price, l.amount});
    const OrderWindowPool::OpenResult result =
        m_orderWindows.open(CustId(), orderType, PhoneNumber(),
                            OrderWindowPool::lastOrderList(m_favouriteText, lines), record().CallId);
    if (result == OrderWindowPool::OpenResult::Full)
        Prompter::instance().message(this, QStringLiteral("提示"), OrderWindowPool::fullWarning(orderType),
                                     QMessageBox::Warning);
}

void TfrmInCall::answerClicked()
{
    if (m_engine && record().LineState == LineStateCode::Ringing)
        record().AnswerRequest = true;
}

void TfrmInCall::hangUpClicked()
{
    if (m_engine && LineStates::isBeyondRinging(record().LineState))
        record().HangUpRequest = true;
}

void TfrmInCall::rejectClicked()
{
    if (m_engine)
        record().HangUpRequest = true;
}

void TfrmInCall::noRecordClicked()
{
    if (!m_engine)
        return;
    m_engine->DontRecord(m_line);
    m_noRecord->setEnabled(false);
}

void TfrmInCall::modifyOrderClicked()
{
    if (!UserRights::isAdministratorId(m_context.currentUserId())) {
        Prompter::instance().message(this, QStringLiteral("提示"), QStringLiteral("只有管理员才可以修改"));
        return;
    }
    if (m_orderModifier && m_orderModifier(this, CustId(), m_lastOrderId))
        showCustomerPage();
}
