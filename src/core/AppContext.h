// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QSqlDatabase>

class Clock;
class Database;
class IniFile;
class ProcessRunner;
class ProgramValues;

// The long-lived services of one running program, created by the start-up code and handed to
// every screen and engine that needs them (no singletons). The program fills every member before
// the first screen opens, so screens use them without asking; tests build one with fakes
// (tests/support/TestContext). A subsystem that another calls takes a hooks struct of its own at
// wiring time besides this context.
struct AppContext
{
    Database* database = nullptr;
    ProgramValues* values = nullptr; // who is logged in, where the program folder is, product texts
    IniFile* conf = nullptr;         // conf.ini of the program folder
    Clock* clock = nullptr;
    ProcessRunner* processRunner = nullptr;

    QSqlDatabase db() const;
    // Now on the program's clock (the system time for a test context built without one).
    QDateTime now() const;
    // users.user_id of who is logged in; UserRights::NoUser when nobody is known, which every
    // rights check refuses.
    int currentUserId() const;
};
