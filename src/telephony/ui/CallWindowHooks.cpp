// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/ui/CallWindowHooks.h"

namespace {
CallWindowHooks::PickCustomer& stored()
{
    static CallWindowHooks::PickCustomer pick;
    return pick;
}
} // namespace

void CallWindowHooks::setPickCustomer(PickCustomer pick)
{
    stored() = std::move(pick);
}

const CallWindowHooks::PickCustomer& CallWindowHooks::pickCustomer()
{
    return stored();
}
