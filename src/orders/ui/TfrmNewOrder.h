// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "orders/OrderWindowPool.h"
#include "orders/ui/TfrmNewOrder2.h"

#include <QDialog>

class QListWidget;
class QPushButton;

// The order window "订餐": the order panel, the caller's preferences and last order below it,
// and the save and cancel buttons. Openers set params() before showing it; every show starts
// afresh from them. As a pooled window of a call window it hides after each save and is shown
// again for the next order.
class TfrmNewOrder : public QDialog, public OrderEntryWindow
{
    Q_OBJECT
public:
    explicit TfrmNewOrder(const OrderEntryServices& services, QWidget* mainWindow = nullptr);
    ~TfrmNewOrder() override;

    OrderEntryParams& params() { return m_params; }
    TfrmNewOrder2* panel() const { return m_panel; }

    // "保存订单(&S)": stores the order and reacts to the result (message, ticket, hide or close).
    void saveOrder();

    // OrderEntryWindow, for the call window's pool.
    bool isShowing() const override { return isVisible(); }
    void prepare(int custId, int orderType, Mode mode, const QString& phoneNumber) override;
    void setCallId(int callId) override { m_params.callId = callId; }
    void setLastOrderList(const QStringList& lines) override;
    void showModeless() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void centreOnMainWindow();

    OrderEntryServices m_services;
    QWidget* m_mainWindow;
    OrderEntryParams m_params;
    TfrmNewOrder2* m_panel = nullptr;
    QListWidget* m_lastOrder = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
};
