// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/ui/TfrmNewOrder.h"

#include "common/ui/Prompter.h"
#include "common/ui/ViewParts.h"
#include "orders/OrderTicketSink.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

// These flags give a title bar without the system buttons and keep the window above the others.
// Leaving therefore goes through Save or Cancel.
TfrmNewOrder::TfrmNewOrder(const OrderEntryServices& services, QWidget* mainWindow)
    : QDialog(mainWindow,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      m_services(services), m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("frmNewOrder"));
    setWindowTitle(QStringLiteral("订餐"));
    resize(1000, 660);

    auto* layout = new QVBoxLayout(this);
    // The panel does the order entry, and this window adds the last-order list and the two
    // buttons.
    m_panel = new TfrmNewOrder2(services, this);
    layout->addWidget(m_panel, 1);

    auto* bottom = new QHBoxLayout;
    auto* lastOrderBox = new QGroupBox(QStringLiteral("客户喜好及上次点菜记录"), this);
    auto* lastOrderLayout = new QVBoxLayout(lastOrderBox);
    lastOrderLayout->setContentsMargins(4, 4, 4, 4);
    m_lastOrder = new QListWidget(lastOrderBox);
    m_lastOrder->setObjectName(QStringLiteral("lbLastOrder"));
    m_lastOrder->setFixedHeight(72);
    // NoFocus keeps Tab and typing in the order panel and out of this list.
    m_lastOrder->setFocusPolicy(Qt::NoFocus);
    lastOrderLayout->addWidget(m_lastOrder);
    bottom->addWidget(lastOrderBox, 1);
    m_save = namedButton(this, "btSave", QStringLiteral("保存订单(&S)"));
    m_save->setToolTip(QStringLiteral("保存订单"));
    m_save->setAutoDefault(false);
    m_cancel = namedButton(this, "btCancel", QStringLiteral("取消(&C)"));
    m_cancel->setToolTip(QStringLiteral("取消订单修改并退出"));
    m_cancel->setAutoDefault(false);
    bottom->addWidget(m_save, 0, Qt::AlignBottom);
    bottom->addWidget(m_cancel, 0, Qt::AlignBottom);
    layout->addLayout(bottom);

    connect(m_save, &QPushButton::clicked, this, &TfrmNewOrder::saveOrder);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmNewOrder::~TfrmNewOrder() = default;

void TfrmNewOrder::showEvent(QShowEvent* event)
{
    // The window system shows the window again when it is restored after being minimised with
    // the main window: the order being typed stays. Only the program's own show starts afresh.
    if (event->spontaneous()) {
        QDialog::showEvent(event);
        return;
    }
    // The parameters the opener set since the last show are applied here, before the panel is
    // initialised from them.
    setWindowTitle(m_params.edit ? QStringLiteral("修改订餐") : QStringLiteral("订餐"));
    m_panel->setParams(m_params);
    m_panel->initialise();
    // Centring happens before QDialog::showEvent, so the window appears in its final place.
    centreOnMainWindow();
    QDialog::showEvent(event);
    m_panel->setFocus(); // the product list, ready for quick codes
}

void TfrmNewOrder::centreOnMainWindow()
{
    if (!m_mainWindow)
        return;
    QRect frame = frameGeometry();
    // Example: with the main window's frame centred at (800,450), the dialog's frame is moved so
    // that its centre is there, with its size kept.
    frame.moveCenter(m_mainWindow->frameGeometry().center());
    move(frame.topLeft());
}

void TfrmNewOrder::saveOrder()
{
    QString error;
    // Each refusal returns with the window still open, so the operator can correct the order.
    const SaveResult result = m_panel->save(&error);
    switch (result) {
    case SaveResult::Stored:
        break;
    case SaveResult::EmptyBasket:
        Prompter::instance().message(this, QStringLiteral("提示"),
                                     QStringLiteral("订餐明细不能为空, 请订餐"));
        return;
    case SaveResult::CustomerMissing:
        Prompter::instance().message(this, QStringLiteral("提示"),
                                     QStringLiteral("客户名称和送餐地址不能为空，请输入"));
        return;
    case SaveResult::DatabaseError:
        Prompter::instance().message(this, QStringLiteral("错误"), QStringLiteral("订单没有保存：") + error,
                                     QMessageBox::Critical);
        return;
    }
    // The order and customer ids the panel holds after the save are copied back, so openers read
    // them from params().
    m_params.orderId = m_panel->params().orderId;
    m_params.custId = m_panel->params().custId;
    // The ticket sink is optional, and without one the save is not passed on.
    if (m_services.tickets)
        m_services.tickets->orderSaved(m_params.orderId);
    // A pooled window hides and is re-used. Otherwise accept() closes it with the Accepted result.
    if (m_params.hideAfterSave)
        hide();
    else
        accept();
}

void TfrmNewOrder::prepare(int custId, int orderType, Mode mode, const QString& phoneNumber)
{
    m_params.edit = mode == Mode::Modify;
    // Each prepare starts a fresh target with no order id and no call, so setCallId must come
    // after prepare.
    m_params.orderId = OrderEntryParams::NoId;
    m_params.custId = custId;
    m_params.orderType = orderType;
    m_params.callerNumber = phoneNumber;
    m_params.callId = 0;
}

void TfrmNewOrder::setLastOrderList(const QStringList& lines)
{
    m_lastOrder->clear();
    m_lastOrder->addItems(lines);
}

void TfrmNewOrder::showModeless()
{
    // raise and activateWindow bring a window that is already visible to the front.
    show();
    raise();
    activateWindow();
}
