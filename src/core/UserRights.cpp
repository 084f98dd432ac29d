// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/UserRights.h"

#include "core/ProgramValues.h"

bool UserRights::isAdministrator(const ProgramValues* values)
{
    // Null values mean nobody is logged in, and the check refuses.
    return values && values->CurrentUserId == AdministratorId;
}

bool UserRights::isAdministratorId(int userId)
{
    // NoUser (-1) never equals 0, so it is refused.
    return userId == AdministratorId;
}

QString UserRights::adminOnlyMessage()
{
    return QStringLiteral("只有管理员才可以操作");
}
