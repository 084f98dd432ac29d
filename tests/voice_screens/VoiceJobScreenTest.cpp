// SPDX-License-Identifier: GPL-3.0-or-later
// The voice job window in the running program: jobs made for a customer group and for customers
// found by a search, the lines calling them on their own, and the cancelling of waiting jobs.
#include "app/RunningProgram.h"
#include "app/ui/ActionTable.h"
#include "app/ui/VoiceWiring.h"
#include "common/ProcessRunner.h"
#include "customers/ui/CustomerGroupTree.h"
#include "voice/OutboundCalls.h"
#include "voice/ui/TfrmSpeechOut.h"
#include "voice_screens/ScreenDriving.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTableView>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// "<customer> <state text> <number reached>" of each listed job, newest first.
QStringList listedJobs(const TfrmSpeechOut& screen)
{
    QStringList rows;
    const QAbstractItemModel* m = screen.jobsGrid()->model();
    for (int r = 0; r < m->rowCount(); ++r)
        rows << m->index(r, 1).data().toString() + ' ' + m->index(r, 6).data().toString() + ' ' +
                    m->index(r, 7).data().toString();
    return rows;
}

TEST(VoiceJobWindow, MakesJobsTheLinesCallAndCancelsTheWaitingOnes)
{
    RunningProgram p;
    QProcessRunner runner;
    p.context.processRunner = &runner;
    ASSERT_TRUE(p.start());
    wireVoiceScreens(p.context, *p.main, *p.telephony);
    p.folder.exec(
        "insert into cust_group(group_id,group_name,parent_group) values(900,'群呼',-1),(901,'老客户',900)");
    p.folder.exec("insert into cust_info(cust_id,cust_name,group_id) values(900001,'群呼甲',900),"
                  "(900002,'群呼乙',901),(900003,'群呼丙',-1)");
    p.folder.exec("insert into cust_phone(tel,cust_id,type) values('13900000001',900001,1),"
                  "('13900000002',900002,1),('13900000003',900003,1)");

    ASSERT_TRUE(p.main->actions().menuAction(MainAction::SpeechOut)->isEnabled());
    p.main->trigger(MainAction::SpeechOut);
    auto* screen = p.main->findChild<TfrmSpeechOut*>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->windowTitle(), "语音群呼");
    ASSERT_EQ(screen->linesList()->count(), 2);
    screen->groups()->reload();
    screen->groups()->selectGroup(900);

    // Each missing choice is named and nothing is stored.
    EXPECT_FALSE(screen->btCreateClick());
    screen->promptBox()->setCurrentIndex(0);
    EXPECT_FALSE(screen->btCreateClick());
    screen->linesList()->item(0)->setCheckState(Qt::Checked);
    screen->endEdit()->setDateTime(screen->startEdit()->dateTime().addSecs(-60));
    EXPECT_FALSE(screen->btCreateClick());
    EXPECT_EQ(p.prompter.shown,
              QStringList({"请选择语音文件", "请选择外拨线路", "结束时间必须晚于开始时间"}));
    EXPECT_EQ(p.folder.scalar("select count(*) from speech_out").toInt(), 0);

    // The group with the group below it.
    screen->endEdit()->setDateTime(screen->startEdit()->dateTime().addSecs(3600));
    p.prompter.shown.clear();
    ASSERT_TRUE(screen->btCreateClick());
    EXPECT_EQ(p.prompter.shown, QStringList({"已创建2个语音群呼任务"}));
    EXPECT_EQ(listedJobs(*screen), QStringList({"群呼乙 等待 ", "群呼甲 等待 "}));
    EXPECT_EQ(p.folder.scalar("select group_concat(lines||'/'||content,'|') from speech_out").toString(),
              "1/" + screen->promptBox()->itemData(0).toString() + "|1/" +
                  screen->promptBox()->itemData(0).toString());

    // One customer found by a search.
    screen->customerChoice()->setChecked(true);
    screen->searchBox()->setText("群呼丙");
    screen->search();
    ASSERT_EQ(screen->customersView()->model()->rowCount(), 1);
    screen->customersView()->selectionModel()->select(screen->customersView()->model()->index(0, 0),
                                                      QItemSelectionModel::Select |
                                                          QItemSelectionModel::Rows);
    ASSERT_TRUE(screen->btCreateClick());
    EXPECT_EQ(listedJobs(*screen).first(), "群呼丙 等待 ");

    // Line 1 takes the first job on the timer's next tick; the others wait for it.
    p.run(OutboundCalls::JobIntervalMs + 400);
    EXPECT_EQ(p.box->lastDialled(0), "13900000001");
    EXPECT_TRUE(p.box->lastDialled(1).isEmpty());
    screen->reloadJobs();
    EXPECT_EQ(listedJobs(*screen), QStringList({"群呼丙 等待 ", "群呼乙 等待 ", "群呼甲 呼叫中 "}));

    // Everything is chosen; only the waiting jobs go.
    screen->jobsGrid()->selectAll();
    p.prompter.shown.clear();
    p.prompter.answers = {true};
    screen->btCancelClick();
    EXPECT_EQ(p.prompter.shown,
              QStringList({"确定要取消选中的任务吗？", "已取消2个任务，正在呼叫或已结束的任务不能取消"}));
    EXPECT_EQ(listedJobs(*screen), QStringList({"群呼甲 呼叫中 "}));
    saveGrab(p.main, "voice-job-window");
}

} // namespace
