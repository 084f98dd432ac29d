// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/TMainForm.h"
#include "common/Clock.h"
#include "common/IniFile.h"
#include "common/ui/Prompter.h"
#include "core/AppContext.h"
#include "core/ProgramValues.h"
#include "support/FakeProcessRunner.h"
#include "support/TempDataFolder.h"

#include <QAction>
#include <gtest/gtest.h>

namespace {

TEST(OnlineUpdateEntry, IsLiveAndNamesAMissingServerAddress)
{
    TempDataFolder folder;
    IniFile conf(folder.file("conf.ini"));
    ProgramValues values;
    values.ProgramFolder = folder.path();
    values.loadFromConf(conf); // no [update] updateaddr
    VirtualClock clock;
    FakeProcessRunner runner;
    AppContext context{&folder.database(), &values, &conf, &clock, &runner};
    ScopedScriptedPrompter prompter;
    TMainForm main(context);

    // The entry exists, carries its menu text and stays enabled even though no server address is
    // set.
    QAction* entry = main.menuAction(MainAction::OnlineUpdate);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), "软件在线升级");
    EXPECT_TRUE(entry->isEnabled());
    // Triggering it shows exactly one prompt, which names the missing update server address, and
    // the scripted prompter records it.
    entry->trigger();
    EXPECT_EQ(prompter.shown, QStringList{"未设置升级服务器地址"});
}

} // namespace
