// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/ui/CallWindowHooks.h"

namespace {
// Function-local statics are created on first use, so a hook can be set at any time. There is one
// hook of each kind for the whole program, and each set replaces the previous one.
CallWindowHooks::PickCustomer& stored()
{
    static CallWindowHooks::PickCustomer pick;
    return pick;
}
CallWindowHooks::CustomerView& storedOrdersView()
{
    static CallWindowHooks::CustomerView view;
    return view;
}
CallWindowHooks::CustomerView& storedStatisticsView()
{
    static CallWindowHooks::CustomerView view;
    return view;
}
} // namespace

void CallWindowHooks::setPickCustomer(PickCustomer pick)
{
    stored() = std::move(pick);
}

// Returns the stored object itself; it stays default-constructed until setPickCustomer has been
// called.
const CallWindowHooks::PickCustomer& CallWindowHooks::pickCustomer()
{
    return stored();
}

// Orders and statistics are kept in separate statics even though both have the CustomerView type.
void CallWindowHooks::setOrdersView(CustomerView view)
{
    storedOrdersView() = std::move(view);
}

const CallWindowHooks::CustomerView& CallWindowHooks::ordersView()
{
    return storedOrdersView();
}

void CallWindowHooks::setStatisticsView(CustomerView view)
{
    storedStatisticsView() = std::move(view);
}

const CallWindowHooks::CustomerView& CallWindowHooks::statisticsView()
{
    return storedStatisticsView();
}
