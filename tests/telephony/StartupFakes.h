// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/AppContext.h"
#include "core/ProgramValues.h"
#include "common/Clock.h"
#include "common/IniFile.h"
#include "support/FakeLineView.h"
#include "support/TempDataFolder.h"
#include "telephony/LineBar.h"

#include <QStringList>
#include <memory>
#include <vector>

// The main window's line buttons: "channel:text/icon/hint" for each, or "no device".
class FakeLineBar : public LineBar
{
public:
    void addLineButton(int channel, const QString& text, int icon, const QString& hint) override
    {
        buttons << QStringLiteral("%1:%2/%3/%4").arg(channel).arg(text).arg(icon).arg(hint);
    }
    void addNoDeviceButton() override { buttons << QStringLiteral("no device"); }
    QStringList buttons;
};

// Call windows that only remember what the engine did to them.
class FakeWindows : public LineWindowFactory
{
public:
    LineView* createLineWindow(LineEngine& engine, int line) override
    {
        views.push_back(std::make_unique<FakeLineView>());
        views.back()->attach(&engine, line);
        return views.back().get();
    }
    void destroyLineWindows() override
    {
        views.clear();
        ++destroyed;
    }
    std::vector<std::unique_ptr<FakeLineView>> views;
    int destroyed = 0;
};

// A program folder with a fresh database and the context a start-up reads from it. The settings
// dialog that opens by itself on a first start is marked as done.
struct ProgramFolderFixture
{
    TempDataFolder folder;
    VirtualClock clock;
    IniFile conf{folder.file("conf.ini")};
    ProgramValues values;
    AppContext context;

    explicit ProgramFolderFixture(DatabaseSetup setup = {}) : folder(setup)
    {
        values.ProgramFolder = folder.path();
        context.database = &folder.database();
        context.values = &values;
        context.conf = &conf;
        context.clock = &clock;
        conf.writeString("other", "first", "0");
    }
};
