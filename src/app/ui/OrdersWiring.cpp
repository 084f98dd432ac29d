// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/OrdersWiring.h"

#include "app/MainActions.h"
#include "app/ui/TMainForm.h"
#include "orders/ui/OrderEntryOpeners.h"

OrderEntryServices orderEntryServices(AppContext& context, OrderTicketSink* tickets)
{
    // The special-requirement picker joins here when its screen exists; until then requirement
    // cells are disabled.
    return OrderEntryServices{context, nullptr, tickets};
}

CallWindowOrders startOrders(AppContext& context, TMainForm& mainForm, OrderTicketSink* tickets)
{
    const OrderEntryServices services = orderEntryServices(context, tickets);
    mainForm.setHandler(MainAction::NewOrder,
                        [services, &mainForm] { OrderEntry::openNewOrder(&mainForm, services); });

    CallWindowOrders orders;
    orders.pooledWindows = OrderEntry::pooledWindows(services, &mainForm);
    orders.modifier = [services](QWidget* parent, int custId, int orderId) {
        return OrderEntry::openOrderEditor(parent, services, orderId, custId);
    };
    return orders;
}
