// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/AppContext.h"
#include "orders/OrderWindowPool.h"
#include "telephony/CallerLookup.h"
#include "telephony/LineRecord.h"
#include "telephony/LineView.h"
#include "telephony/ui/CallWindowHooks.h"

#include <QDialog>
#include <functional>

class AreaCodeCache;
class CallHistoryModel;
class CallWindowStack;
class LastOrderModel;
class LineEngine;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;

// The call window of one telephone line: who is calling (the customer found by the number, the
// spending summary, the last order, past calls), the call controls and the order shortcuts. The
// line engine creates one per line, announces calls into it and hides it when the call is
// logged. The same class is the modal detail view of a logged call (showLoggedCall).
class TfrmInCall : public QDialog, public LineView
{
    Q_OBJECT
public:
    // Opens a modal order window in modify mode for a customer's order; true when the operator
    // saved it. Empty until order entry exists: the modify button then does nothing.
    using OrderModifier = std::function<bool(QWidget* parent, int custId, int orderId)>;

    // The call window of a line. `areaCodes` and `mainWindow` must outlive the window; attach()
    // ties it to its line. The window is a window of its own, not the main window's child, and so
    // are its order windows: what the main window and its dialogs wait on (a question, the
    // customer editor) never blocks them.
    // `hooks` bring the other subsystems' customer picker and pages.
    TfrmInCall(const AppContext& context, const AreaCodeCache& areaCodes, QWidget* mainWindow,
               const OrderWindowPool::Factory& orderWindows = {}, const CallWindowHooks& hooks = {});
    // The line whose record the window shows and whose request flags its buttons set.
    void attach(LineEngine* engine, int line);
    // The lines' call windows: the stack places this window beside the other busy lines' and
    // decides whether it takes the focus. Without one the window centres on the main window and
    // takes the focus.
    void setStack(CallWindowStack* stack) { m_stack = stack; }

    // A call_info row as the detail view needs it.
    struct LoggedCall
    {
        int callId = 0;
        QString callTel;
        int callType = 0;
        int custId = -999;
    };
    // The detail view of a logged call: customer and calls pages only, no call buttons.
    TfrmInCall(const AppContext& context, const AreaCodeCache& areaCodes, const LoggedCall& call,
               QWidget* parent, const OrderWindowPool::Factory& orderWindows = {},
               const CallWindowHooks& hooks = {});
    ~TfrmInCall() override;

    // What the detail view settled on, for the call log to store in the row.
    struct Settled
    {
        int custId = -999;
        QString custName;
    };
    // Shows a logged call modally and frees the window afterwards.
    static Settled showLoggedCall(const AppContext& context, const AreaCodeCache& areaCodes,
                                  const LoggedCall& call, QWidget* parent,
                                  const OrderWindowPool::Factory& orderWindows = {},
                                  const CallWindowHooks& hooks = {});
    // A customer's related records ("查看相关记录"): the pages "订餐记录" (shown first),
    // "订餐统计" and "通话记录" in a modal window captioned "<name> 通话及来往记录", without the
    // customer page and the call buttons. The window is freed when closed.
    static void showCustomerRecords(const AppContext& context, const AreaCodeCache& areaCodes, int custId,
                                    const QString& custName, QWidget* parent,
                                    const CallWindowHooks& hooks = {});

    // LineView
    void showInFront() override;
    void hideWindow() override;
    bool isVisible() const override { return QWidget::isVisible(); }
    void closeWindow() override;
    void setCaption(const QString& caption) override;
    void showFirstPage() override;
    void setButtonEnabled(CallButton button, bool enabled) override;
    void setButtonVisible(CallButton button, bool visible) override;
    void LookupCaller() override;
    QString LocateNumber(const QString& number) override;
    QString customerName() const override;
    QString locationText() const override;
    void resetLastOrder() override;
    void resetCustomer() override;

    // Dials `number` on this line (the main window's dial pad and the dial buttons come here).
    void AutoCall(const QString& number);

    void setOrderModifier(OrderModifier modifier) { m_orderModifier = std::move(modifier); }
    OrderWindowPool& orderWindows() { return m_orderWindows; }

    int LastOrderId() const { return m_lastOrderId; }
    const QString& FavouriteText() const { return m_favouriteText; }
    int CustId() const;
    QString PhoneNumber() const;
    bool isDetailView() const { return m_detailView; }
    // The window's line rings and the call is not answered yet.
    bool isRinging() const;
    // " 线路" + the line number, which ends every caption of a line's window; empty for the
    // detail view of a logged call.
    QString lineSuffix() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void endCustomerPick();
    enum Page
    {
        CustomerPage,
        OrdersPage,
        StatisticsPage,
        CallsPage,
        SmsPage
    };

    void buildUi();
    void fillCustomerRows(const CallerLookup::CallerRecord& r);
    LineRecord& record();
    const LineRecord& record() const;
    QPushButton* button(CallButton which) const;
    void pageShown(int index);
    void showCustomerPage();
    // The pages other subsystems fill ("订餐记录", "订餐统计"): enabled when they are provided.
    void enableCustomerViewPages();
    void fillCustomerViewPage(int index, const std::function<QWidget*(QWidget*, int)>& make);
    void showCallsPage();
    void centreOnMainWindow();
    void showCaption();
    void openOrderWindow(int orderType);
    void answerClicked();
    void hangUpClicked();
    void rejectClicked();
    void noRecordClicked();
    void modifyOrderClicked();

    const AppContext m_context;
    const AreaCodeCache& m_areaCodes;
    LineEngine* m_engine = nullptr; // null until attached, and in the detail view
    int m_line = -1;
    CallWindowStack* m_stack = nullptr;
    QString m_caption; // what the engine last said, before the line suffix
    LineRecord m_ownRecord; // the detail view's call, or a placeholder before attach()
    bool m_detailView = false;
    bool m_picking = false; // "查找已有客户" is open
    QWidget* m_mainWindow = nullptr;
    OrderWindowPool m_orderWindows;
    CallWindowHooks m_hooks;
    OrderModifier m_orderModifier;

    int m_lastOrderId = -999;
    QString m_favouriteText;

    QTabWidget* m_pages = nullptr;
    QLineEdit* m_veNbr = nullptr;
    QLineEdit* m_veCustName = nullptr;
    QComboBox* m_veSex = nullptr;
    QLineEdit* m_veAddr2 = nullptr;
    QLineEdit* m_veAddr3 = nullptr;
    QLineEdit* m_veAddr1 = nullptr;
    QLineEdit* m_veMap = nullptr;
    QLineEdit* m_veGuishu = nullptr;
    QPlainTextEdit* m_veFav = nullptr;
    QLineEdit* m_veRemark = nullptr;
    QTableView* m_lastOrderGrid = nullptr;
    LastOrderModel* m_lastOrderModel = nullptr;
    QPushButton* m_btModifyOrder = nullptr;
    QTableView* m_callsGrid = nullptr;
    CallHistoryModel* m_callsModel = nullptr;
    QLabel* m_callCount = nullptr;
    QPushButton* m_answer = nullptr;   // SpeedButton1
    QPushButton* m_hangUp = nullptr;   // btHangup
    QPushButton* m_reject = nullptr;   // cxButton2
    QPushButton* m_noRecord = nullptr; // cxButton1
    QPushButton* m_addDelivery = nullptr;
    QPushButton* m_addPickUp = nullptr;
    bool m_centred = false;
};
