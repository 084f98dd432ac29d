// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/OrdersWiring.h"

#include "app/MainActions.h"
#include "app/ui/TMainForm.h"
#include "orders/ui/OrderEntryOpeners.h"

CallWindowOrders startOrders(AppContext& context, TMainForm& mainForm)
{
    // The special-requirement picker and the ticket printer join the services here when their
    // screens exist; until then requirements are disabled and nothing prints.
    OrderEntryServices services{context, nullptr, nullptr};
    mainForm.setHandler(MainAction::NewOrder,
                        [services, &mainForm] { OrderEntry::openNewOrder(&mainForm, services); });

    CallWindowOrders orders;
    orders.pooledWindows = OrderEntry::pooledWindows(services, &mainForm);
    orders.modifier = [services](QWidget* parent, int custId, int orderId) {
        return OrderEntry::openOrderEditor(parent, services, orderId, custId);
    };
    return orders;
}
