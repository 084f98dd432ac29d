// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSqlDatabase>

class Clock;
class Database;
class IniFile;
class ProcessRunner;
class ProgramValues;

// The long-lived services of one running program, created by the start-up code and handed to
// every screen and engine that needs them (no singletons). Tests build one over a temporary data
// folder with fakes.
struct AppContext
{
    Database* database = nullptr;
    ProgramValues* values = nullptr; // who is logged in, where the program folder is, product texts
    IniFile* conf = nullptr;         // conf.ini of the program folder
    Clock* clock = nullptr;
    ProcessRunner* processRunner = nullptr;

    QSqlDatabase db() const;
};
