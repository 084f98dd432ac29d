// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/ui/OrderViewServices.h"

#include "common/Clock.h"
#include "core/UserRights.h"

bool OrderViewServices::isAdministrator() const
{
    return UserRights::isAdministrator(context.values);
}

QDate OrderViewServices::today() const
{
    return (context.clock ? context.clock->now() : QDateTime::currentDateTime()).date();
}
