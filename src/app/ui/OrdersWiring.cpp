// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/OrdersWiring.h"

#include "orders/ui/RequirementPicker.h"
#include "orders/ui/TfrmSelProductSpec.h"

#include "app/MainActions.h"
#include "app/ui/TMainForm.h"
#include "orders/ui/OrderEntryOpeners.h"

namespace {

// Order entry's requirement cells open the one "选择配料" dialog of the run.
class DialogRequirementPicker : public RequirementPicker
{
public:
    void setDatabase(QSqlDatabase db) { m_db = std::move(db); }

    std::optional<Choice> pick(QWidget* parent) override
    {
        TfrmSelProductSpec* dialog = TfrmSelProductSpec::instance(m_db, parent ? parent->window() : nullptr);
        if (!dialog->choose())
            return std::nullopt;
        return Choice{dialog->requirementText(), dialog->surcharge()};
    }

private:
    QSqlDatabase m_db;
};

} // namespace

OrderEntryServices orderEntryServices(AppContext& context, OrderTicketSink* tickets)
{
    // The picker outlives every order window; it reads the connection of the latest start.
    static DialogRequirementPicker picker;
    picker.setDatabase(context.db());
    return OrderEntryServices{context, &picker, tickets};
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
