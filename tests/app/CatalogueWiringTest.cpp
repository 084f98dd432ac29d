// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/CatalogueWiring.h"
#include "app/ui/TMainForm.h"
#include "common/Clock.h"
#include "common/IniFile.h"
#include "common/ui/Prompter.h"
#include "core/AppContext.h"
#include "core/ProgramValues.h"
#include "support/FakeProcessRunner.h"
#include "support/TempDataFolder.h"

#include <QApplication>
#include <QDialog>
#include <QMdiSubWindow>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class CatalogueEntries : public ::testing::Test
{
protected:
    // The TodayOrders handler only counts how often the wiring asks for today's orders, so the
    // settings test can check it happened exactly once.
    CatalogueEntries()
    {
        values.ProgramFolder = folder.path();
        form.setHandler(MainAction::TodayOrders, [this] { ++todayOrdersShown; });
        wireCatalogue(context, form);
    }
    // Closes the next modal dialog as soon as it is shown, and remembers its caption.
    void closeNextDialog()
    {
        // A zero timer fires inside the dialog's own event loop once it is shown, so the active
        // modal widget is that dialog. Rejecting it lets trigger() return.
        QTimer::singleShot(0, &form, [this] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                shownDialog = dialog->windowTitle();
                dialog->reject();
            }
        });
    }

    TempDataFolder folder;
    ProgramValues values;
    IniFile conf{folder.file("conf.ini")};
    VirtualClock clock;
    FakeProcessRunner runner;
    // Declaration order matters: the context points at the members declared above it, and the form
    // is built from the context.
    AppContext context{&folder.database(), &values, &conf, &clock, &runner};
    ScopedScriptedPrompter prompter;
    TMainForm form{context};
    int todayOrdersShown = 0;
    QString shownDialog;
};

TEST_F(CatalogueEntries, MenuManagementOpensOneCatalogueWindow)
{
    form.trigger(MainAction::ProductManager);
    QMdiSubWindow* window = form.FindForm("frmProduct");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->widget()->windowTitle(), "菜谱管理");
    form.trigger(MainAction::ProductManager);
    // A second trigger must find the same sub-window and not open another one.
    EXPECT_EQ(form.FindForm("frmProduct"), window) << "the open window is brought to the front";
}

TEST_F(CatalogueEntries, ImportOpensItsDialog)
{
    closeNextDialog();
    form.trigger(MainAction::ImportProducts);
    EXPECT_EQ(shownDialog, "菜谱导入");
}

TEST_F(CatalogueEntries, ClosingTheSettingsClosesTheCatalogueWindowAndShowsTodaysOrders)
{
    form.trigger(MainAction::ProductManager);
    ASSERT_NE(form.FindForm("frmProduct"), nullptr);
    closeNextDialog();
    form.trigger(MainAction::ExtendConf);
    EXPECT_EQ(shownDialog, "信息设置");
    // The catalogue window is deleted later, so pending deferred deletions are run before FindForm
    // is asked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(form.FindForm("frmProduct"), nullptr);
    EXPECT_EQ(todayOrdersShown, 1);
}

} // namespace
