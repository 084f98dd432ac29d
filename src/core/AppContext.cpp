// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/AppContext.h"

#include "data/Database.h"

QSqlDatabase AppContext::db() const
{
    return database ? database->connection() : QSqlDatabase();
}
