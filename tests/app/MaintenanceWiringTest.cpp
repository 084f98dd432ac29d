// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/MaintenanceWiring.h"
#include "app/RunningProgram.h"
#include "app/ui/ActionTable.h"
#include "maintenance/ui/TFrmClrFiles.h"
#include "telephony/EngineStartup.h"

#include <QAction>
#include <QTimer>

namespace {

// The program with the maintenance wired in as main() does: before the lines start.
RunningProgram::Wiring maintenanceWiring(RunningProgram& p)
{
    RunningProgram::Wiring wiring;
    // The hook captures p by reference, so the telephony getter reads p.telephony each time it is
    // called rather than once when the wiring is built.
    wiring.orders = [&p](AppContext& context, TMainForm& form) {
        wireMaintenance(context, form, [&p] { return p.telephony.get(); });
        // An empty CallWindowOrders is returned because this wiring only adds the maintenance
        // entries.
        return CallWindowOrders{};
    };
    return wiring;
}

} // namespace

TEST(MaintenanceWiring, TheMenuEntriesAreLive)
{
    RunningProgram p;
    ASSERT_TRUE(p.start(maintenanceWiring(p)));
    for (MainAction action :
         {MainAction::Backup, MainAction::Restore, MainAction::Compress, MainAction::ClrFiles}) {
        // Each of the four entries must have a handler in the action table, and its menu action
        // must exist before isEnabled is called on it.
        EXPECT_TRUE(p.main->actions().hasHandler(action));
        ASSERT_NE(p.main->menuAction(action), nullptr);
        EXPECT_TRUE(p.main->menuAction(action)->isEnabled());
    }
}

TEST(MaintenanceWiring, AnAdministratorLowOnSpaceGetsTheRecordingCleanUp)
{
    // The highest threshold the settings take: the check fires on any disk with less free.
    const qint64 free = EngineStartup::freeSpaceMb(QDir::tempPath());
    // A negative value is not a usable reading, and at 100000 MB or more free the check cannot
    // fire, so the test is skipped instead of failed.
    if (free < 0 || free >= 100000)
        GTEST_SKIP() << "the disk has more free space than any threshold (" << free << " MB)";
    RunningProgram p;
    // The threshold is written before start so the start-up check reads it.
    p.conf.writeInt("other", "freespace", 100000);
    QStringList opened;
    QTimer closer;
    // Every 10 ms while start runs, each visible TFrmClrFiles has its title recorded and is then
    // rejected to close it.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* cleanup = qobject_cast<TFrmClrFiles*>(w); cleanup && cleanup->isVisible()) {
                opened.append(cleanup->windowTitle());
                cleanup->reject();
            }
    });
    closer.start(10);
    ASSERT_TRUE(p.start(maintenanceWiring(p)));
    // Exactly one clean-up window opened, the one with the recording clean-up title.
    EXPECT_EQ(opened, QStringList({"录音文件整理"}));
    // None of the prompts shown asks for a login as the admin user.
    for (const QString& shown : p.prompter.shown)
        EXPECT_FALSE(shown.contains("请使用admin用户登录")) << shown.toStdString();
}
