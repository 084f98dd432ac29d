// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/Clock.h"
#include "common/IniFile.h"
#include "core/AppContext.h"
#include "core/ProgramValues.h"
#include "support/FakeProcessRunner.h"
#include "support/TempDataFolder.h"

// A context with every member the program gives its screens, made of fakes: a fresh data folder
// and its database, program values on that folder with the administrator logged in, its conf.ini,
// a virtual clock and a process runner that starts nothing. Tests change what they need (another
// user: values.CurrentUserId) before they hand `context` on.
struct TestContext
{
    TestContext() : conf(folder.file(QStringLiteral("conf.ini")))
    {
        values.ProgramFolder = folder.path();
        context = AppContext{&folder.database(), &values, &conf, &clock, &runner};
    }
    TestContext(const TestContext&) = delete;
    TestContext& operator=(const TestContext&) = delete;

    TempDataFolder folder;
    ProgramValues values;
    IniFile conf;
    VirtualClock clock;
    FakeProcessRunner runner;
    AppContext context;
};
