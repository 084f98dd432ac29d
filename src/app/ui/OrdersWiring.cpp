// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/OrdersWiring.h"

#include "orders/ui/RequirementPicker.h"
#include "orders/ui/TfrmSelProductSpec.h"

#include "app/MainActions.h"
#include "app/ui/TMainForm.h"
#include "core/AppContext.h"
#include "orders/ui/OrderEntryOpeners.h"

namespace {

// Order entry's requirement cells open the one "选择配料" dialog of the run. The picker belongs to
// the main window, so it lives exactly as long as the order windows that use it.
class DialogRequirementPicker : public QObject, public RequirementPicker
{
public:
    // The constructor sets this object name, and requirementPickerOf searches by it, so a second
    // lookup finds the picker made by the first.
    static constexpr const char* Name = "requirementPicker";

    DialogRequirementPicker(QSqlDatabase db, QObject* owner) : QObject(owner), m_db(std::move(db))
    {
        setObjectName(QLatin1String(Name));
    }

    std::optional<Choice> pick(QWidget* parent) override
    {
        // The dialog is given the parent's top-level window, or no owner when parent is null; the
        // function returns nullopt when choose() reports false, and otherwise the text together
        // with its surcharge.
        TfrmSelProductSpec* dialog = TfrmSelProductSpec::instance(m_db, parent ? parent->window() : nullptr);
        if (!dialog->choose())
            return std::nullopt;
        return Choice{dialog->requirementText(), dialog->surcharge()};
    }

private:
    QSqlDatabase m_db;
};

RequirementPicker* requirementPickerOf(AppContext& context, TMainForm& mainForm)
{
    // Only direct children of the main window are searched, and the dynamic_cast skips any other
    // object that has the same name, so repeated calls for one window return the same picker. The
    // first call creates it as a child of the main form, so Qt deletes it along with the window.
    auto* existing = dynamic_cast<DialogRequirementPicker*>(
        mainForm.findChild<QObject*>(QLatin1String(DialogRequirementPicker::Name), Qt::FindDirectChildrenOnly));
    return existing ? existing : new DialogRequirementPicker(context.db(), &mainForm);
}

} // namespace

OrderEntryServices orderEntryServices(AppContext& context, TMainForm& mainForm, OrderTicketSink* tickets)
{
    return OrderEntryServices{context, requirementPickerOf(context, mainForm), tickets};
}

CallWindowOrders startOrders(AppContext& context, TMainForm& mainForm, OrderTicketSink* tickets)
{
    // Both lambdas copy these services; the picker pointer inside them stays valid only as long as
    // the main form that owns it.
    const OrderEntryServices services = orderEntryServices(context, mainForm, tickets);
    mainForm.setHandler(MainAction::NewOrder,
                        [services, &mainForm] { OrderEntry::openNewOrder(&mainForm, services); });

    CallWindowOrders orders;
    orders.pooledWindows = OrderEntry::pooledWindows(services, &mainForm);
    // The callback receives the customer before the order, but openOrderEditor takes orderId
    // first, so the arguments are swapped here on purpose.
    orders.modifier = [services](QWidget* parent, int custId, int orderId) {
        return OrderEntry::openOrderEditor(parent, services, orderId, custId);
    };
    return orders;
}
