// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/ui/OrderEntryOpeners.h"

#include "common/ui/Prompter.h"
#include "common/ui/WindowModal.h"
#include "core/ProgramValues.h"
#include "orders/OrderStore.h"
#include "orders/ui/TfrmNewOrder.h"
#include "orders/ui/TfrmSelOrderType.h"

namespace {
bool runModal(QWidget* parent, const OrderEntryServices& services, const OrderEntryParams& params)
{
    // The window is parented to the top-level window of `parent` rather than to the widget itself,
    // and it lives only for this modal run; with no parent it is a top-level window.
    TfrmNewOrder window(services, parent ? parent->window() : nullptr);
    window.params() = params;
    return execWindowModal(window) == QDialog::Accepted;
}
} // namespace

bool OrderEntry::openNewOrder(QWidget* parent, const OrderEntryServices& services, int custId)
{
    // An empty result means the type chooser was dismissed; then no order window opens and the
    // call returns false.
    const std::optional<int> type = TfrmSelOrderType::choose(parent);
    return type && openOrder(parent, services, custId, *type);
}

bool OrderEntry::openOrder(QWidget* parent, const OrderEntryServices& services, int custId, int orderType)
{
    OrderEntryParams params;
    params.custId = custId;
    params.orderType = orderType;
    return runModal(parent, services, params);
}

bool OrderEntry::openOrderEditor(QWidget* parent, const OrderEntryServices& services, int orderId, int custId)
{
    const QString refusal =
        OrderCatalogue(services.context.db()).editRefusal(orderId, services.context.currentUserId());
    // Any non-empty refusal text is shown under "提示" and ends the call here, so the window is not
    // opened for a refused order.
    if (!refusal.isEmpty()) {
        Prompter::instance().message(parent, QStringLiteral("提示"), refusal);
        return false;
    }
    OrderEntryParams params;
    params.edit = true;
    params.orderId = orderId;
    params.custId = custId;
    return runModal(parent, services, params);
}

OrderWindowPool::Factory OrderEntry::pooledWindows(const OrderEntryServices& services, QWidget* mainWindow)
{
    // Each call of the factory builds a fresh window; the lambda holds its own copy of `services`
    // and the main window pointer.
    return [services, mainWindow]() -> std::unique_ptr<OrderEntryWindow> {
        auto window = std::make_unique<TfrmNewOrder>(services, mainWindow);
        window->params().hideAfterSave = true;
        return window;
    };
}
