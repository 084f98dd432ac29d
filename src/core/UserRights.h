// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class ProgramValues;

// Who may do the administrator's work. Every screen and handler that is the administrator's asks
// here, so that a path that forgets the menu's filter still refuses.
namespace UserRights {

// users.user_id of the administrator.
inline constexpr int AdministratorId = 0;
// The user id given when nobody is known to be logged in; no right is granted to it.
inline constexpr int NoUser = -1;

// True only when program values exist and the administrator is the current user: a check that
// finds no values (nobody logged in) refuses.
bool isAdministrator(const ProgramValues* values);
// The same for a user id as a screen was handed it (AppContext::currentUserId()).
bool isAdministratorId(int userId);

// The message a refused administrator action shows: "只有管理员才可以操作".
QString adminOnlyMessage();

} // namespace UserRights
