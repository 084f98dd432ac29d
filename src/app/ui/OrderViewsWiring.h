// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "orders/OrderTicketSink.h"
#include "orders/ui/OrderViewServices.h"

#include <QPointer>
#include <functional>

class TMainForm;
class TfrmQryOrders;
class TicketPrinting;

// The order views of the running program: today's orders (the workspace's first page) and the
// settlement page, made when the workspace is placed; the order query page on first use; the
// customers' order lists of the call windows and the customer editor.
//
// Order entry is given this object as its OrderTicketSink: every stored order goes on to the
// ticket printing and then lists today's orders again. Create it after the ticket printing and
// before the call windows; destroy it before the ticket printing.
class OrderViews : public OrderTicketSink
{
public:
    OrderViews(AppContext& context, TMainForm& mainForm, TicketPrinting* printing);
    ~OrderViews() override;

    void orderSaved(int orderId) override;

    // The page "订餐记录" of the call window and the customer editor.
    std::function<QWidget*(QWidget* parent, int custId)> customerOrdersView();
    // The recording player for "播放订餐录音"; empty hooks leave the entry disabled. Views made
    // afterwards get them.
    void setRecordingHooks(OrderRecordingHooks hooks) { m_recordings = std::move(hooks); }

    // Puts today's orders and the settlement page into the main window's workspace, gives it the
    // order query page and enables the main window's entries that lead to them. Call once the
    // workspace exists (after the telephony start).
    void placeInWorkspace();

private:
    OrderViewServices services();
    // Reads today's and the settlement list again, but for the one that has just done so.
    void reloadLists(const QWidget* alreadyReloaded = nullptr);

    AppContext& m_context;
    TMainForm& m_mainForm;
    TicketPrinting* m_printing;
    OrderRecordingHooks m_recordings;
    QPointer<TfrmQryOrders> m_today;
    QPointer<TfrmQryOrders> m_settlement;
};
