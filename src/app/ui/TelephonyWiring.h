// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "orders/OrderWindowPool.h"
#include "telephony/ui/TfrmInCall.h"

#include <functional>
#include <memory>

struct AppContext;
class TMainForm;
class TelephonyWorkspace;

// What the call windows open for orders: their pooled order windows and the order editor of
// "修改订单", and what they borrow from the other subsystems (the customer picker, the pages
// "订餐记录" and "订餐统计"). Empty members leave those controls without effect.
struct CallWindowOrders
{
    OrderWindowPool::Factory pooledWindows;
    TfrmInCall::OrderModifier modifier;
    CallWindowHooks hooks;
};

// Puts the workspace window into the main window with every subsystem's pages, then starts the
// lines (TelephonyWorkspace: the engine, the call windows) and routes the menu entries and dial
// requests that lead into them. The result must be destroyed before the main window; the
// workspace window stays with the main window.
std::unique_ptr<TelephonyWorkspace> startTelephony(AppContext& context, TMainForm& mainForm,
                                                   const CallWindowOrders& orders = {});
