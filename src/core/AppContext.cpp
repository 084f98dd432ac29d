// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/AppContext.h"

#include "common/Clock.h"
#include "core/ProgramValues.h"
#include "core/UserRights.h"
#include "data/Database.h"

QSqlDatabase AppContext::db() const
{
    // Without a database a default QSqlDatabase is returned, which is not open.
    return database ? database->connection() : QSqlDatabase();
}

QDateTime AppContext::now() const
{
    return clock ? clock->now() : QDateTime::currentDateTime();
}

int AppContext::currentUserId() const
{
    // NoUser rather than 0, because 0 is the administrator's id.
    return values ? values->CurrentUserId : UserRights::NoUser;
}
