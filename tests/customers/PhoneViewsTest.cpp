// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/HistoryComboBox.h"
#include "common/ui/Prompter.h"
#include "core/AppContext.h"
#include "customers/ui/TfrmArea130.h"
#include "customers/ui/TfrmAreaCode.h"
#include "customers/ui/TfrmCommonPhone.h"
#include "support/TempDataFolder.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// Builds a data folder whose phone tables hold only the rows below, and a context pointing at its
// database, for the views to read.
struct ViewFixture
{
    TempDataFolder folder;
    // Declared after folder, so it is destroyed first and never outlives the database it points
    // to.
    AppContext context;
    // Its shown list collects the messages the views put up, so tests compare them instead of
    // waiting on a dialog.
    ScopedScriptedPrompter prompter;
    ViewFixture()
    {
        context.database = &folder.database();
        // Emptying the three tables first keeps results independent of the reference rows a new
        // database ships with.
        folder.exec("delete from citytable");
        folder.exec("delete from common_phone");
        folder.exec("delete from area_code");
        folder.exec("insert into area_code(area_code,name,province) values('0591','福州','福建')");
        folder.exec("insert into citytable(sf,cs,qh,lx,na,nb) "
                    "values('江苏','常州','0519','中国移动',1391200,1391299)");
        folder.exec("insert into common_phone(acc_nbr,remark) values('110','报警电话'),('119','火警电话')");
    }
};

// Sets the edit text of the history box with that object name, as if typed; nothing is searched
// until btFind is clicked.
void type(QWidget* view, const char* box, const QString& text)
{
    view->findChild<HistoryComboBox*>(box)->setEditText(text);
}

} // namespace

TEST(PhoneViews, MobileCardOrNotFoundMessage)
{
    ViewFixture f;
    TfrmArea130 view(f.context);
    // The leading space is trimmed before the lookup, so the card is still filled.
    type(&view, "edNumber", " 13912345678");
    view.findChild<QPushButton*>("btFind")->click();
    EXPECT_EQ(view.findChild<QLabel*>("lbProvince")->text(), "江苏");
    EXPECT_EQ(view.findChild<QLabel*>("lbCity")->text(), "常州");
    EXPECT_EQ(view.findChild<QLabel*>("lbAreaCode")->text(), "0519");
    EXPECT_EQ(view.findChild<QLabel*>("lbType")->text(), "中国移动");
    EXPECT_TRUE(f.prompter.shown.isEmpty());

    // A number starting with 2 matches no mobile segment.
    type(&view, "edNumber", "23912345678");
    view.findChild<QPushButton*>("btFind")->click();
    EXPECT_EQ(f.prompter.shown, QStringList{"对不起，找不到23912345678所属区域"});
    EXPECT_TRUE(view.findChild<QLabel*>("lbCity")->text().isEmpty()); // the old card is not left showing

    auto* history = view.findChild<HistoryComboBox*>("edNumber");
    type(&view, "edNumber", "13912345678");
    view.findChild<QPushButton*>("btFind")->click();
    ASSERT_EQ(history->count(), 2); // searched again: moved to the top, not listed twice
    EXPECT_EQ(history->itemText(0), "13912345678");
    EXPECT_EQ(history->itemText(1), "23912345678");
}

TEST(PhoneViews, PrintingIsOfferedOnlyAfterTheFirstQuery)
{
    ViewFixture f;
    TfrmAreaCode areaCodes(f.context);
    TfrmCommonPhone phones(f.context);
    for (QWidget* view : {static_cast<QWidget*>(&areaCodes), static_cast<QWidget*>(&phones)}) {
        // The print button starts disabled on each view and must be enabled by a find click with
        // all boxes blank, which also fills the grid.
        auto* print = view->findChild<QPushButton*>("btPrint");
        EXPECT_FALSE(print->isEnabled()) << view->objectName().toStdString();
        view->findChild<QPushButton*>("btFind")->click();
        EXPECT_TRUE(print->isEnabled()) << view->objectName().toStdString();
        EXPECT_GT(view->findChild<QTableView*>()->model()->rowCount(), 0);
    }
}

TEST(PhoneViews, DialAsksForTheSelectedNumber)
{
    ViewFixture f;
    TfrmCommonPhone view(f.context);
    QSignalSpy dialled(&view, &TfrmCommonPhone::dialRequested);
    auto* dial = view.findChild<QAction*>("acDial");

    view.findChild<QPushButton*>("btFind")->click();
    dial->trigger(); // nothing selected yet
    EXPECT_EQ(dialled.count(), 0);

    auto* grid = view.findChild<QTableView*>("gridCommonPhone");
    // The current cell is in the second column, yet the dial request carries the number of that
    // row.
    grid->setCurrentIndex(grid->model()->index(1, 1));
    dial->trigger();
    ASSERT_EQ(dialled.count(), 1);
    EXPECT_EQ(dialled.at(0).at(0).toString(), "119");
}
