// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/OrdersWiring.h"

#include "app/MainActions.h"
#include "app/ui/TMainForm.h"
#include "orders/ui/OrderEntryOpeners.h"

OrderEntryServices orderEntryServices(AppContext& context)
{
    // The special-requirement picker and the ticket printer join here when their screens exist;
    // until then requirements are disabled and nothing prints.
    return OrderEntryServices{context, nullptr, nullptr};
}

CallWindowOrders startOrders(AppContext& context, TMainForm& mainForm)
{
    const OrderEntryServices services = orderEntryServices(context);
    mainForm.setHandler(MainAction::NewOrder,
                        [services, &mainForm] { OrderEntry::openNewOrder(&mainForm, services); });

    CallWindowOrders orders;
    orders.pooledWindows = OrderEntry::pooledWindows(services, &mainForm);
    orders.modifier = [services](QWidget* parent, int custId, int orderId) {
        return OrderEntry::openOrderEditor(parent, services, orderId, custId);
    };
    return orders;
}
