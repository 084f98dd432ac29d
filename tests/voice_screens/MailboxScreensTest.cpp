// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/RunningProgram.h"
#include "app/ui/ActionTable.h"
#include "app/ui/VoiceWiring.h"
#include "common/PasswordHash.h"
#include "common/ProcessRunner.h"
#include "common/ui/Prompter.h"
#include "support/QtPrinters.h"
#include "support/TestContext.h"
#include "telephony/EngineStartup.h"
#include "telephony/FakeMediaPlayer.h"
#include "telephony/ui/TfrmPlayVoice.h"
#include "voice/ui/MailboxTableModel.h"
#include "voice/ui/TfrmSetPin.h"
#include "voice/ui/TfrmSpeechAuto.h"
#include "voice/ui/TfrmSpeechBox.h"
#include "voice/ui/TfrmSpeechLead.h"
#include "voice_screens/ScreenDriving.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

struct MailboxScreenFixture : ::testing::Test
{
    TestContext t;
    ScopedScriptedPrompter prompter;
    // Ids for new mailboxes start at 10 and go up by one per call of the hook, so the first
    // mailbox a test adds is box 10, which the delete test relies on.
    int nextBoxId = 10;
    // Counts calls of the todayChanged hook; the play test checks that it rises only for the
    // message whose deletion changes today's list.
    int todayChanges = 0;
    std::unique_ptr<TfrmSpeechBox> screen;

    void SetUp() override
    {
        t.folder.exec("insert into speech_box(box_id,box_name,part_no,password,ring_num,box_type,file_id,line_no) "
                      "values(1,'一号线','801','',4,0,1,1)");
        t.folder.exec("insert into speech_box(box_id,box_name,part_no,password,ring_num,box_type,file_id,line_no) "
                      "values(2,'二号线','802','',4,0,1,2)");
    }

    // Builds the screen with hooks in place of the program's own: two lines, ids from nextBoxId
    // and a counter for today's changes. Tests insert their own rows before calling this.
    void open()
    {
        VoiceScreenHooks hooks;
        hooks.lineNumbers = [] { return QList<int>{1, 2}; };
        // Post-increment returns the current value first, so the calls give 10, then 11.
        hooks.nextBoxId = [this] { return nextBoxId++; };
        hooks.todayChanged = [this] { ++todayChanges; };
        screen = std::make_unique<TfrmSpeechBox>(t.context, hooks);
        screen->show();
    }

    // Walks the model's rows for the one with this box id and makes it current in the grid; an id
    // not in the model leaves the selection as it was.
    void selectBox(int boxId)
    {
        const QList<MailboxRow>& rows = screen->boxes()->rows();
        for (int r = 0; r < rows.size(); ++r)
            if (rows[r].box_id == boxId)
                screen->boxesGrid()->setCurrentIndex(screen->boxes()->index(r, 0));
    }

    void message(int callId, const QString& start, int boxId, const QString& recFile)
    {
        // One unheard (status 0), recorded message of 75 seconds with equal start and end times;
        // the caller number is built from the id, so id 2 gives 13800000002.
        t.folder.exec("insert into call_info(call_id,start_time,end_time,call_tel,cust_name,call_type,status,"
                      "box_id,rec_file,call_dur,if_record) values(?,?,?,?,'张三',2,0,?,?,75,1)",
                      {callId, start, start, "1380000000" + QString::number(callId), boxId, recFile});
    }

    // Reads the model row by row, so with six columns the cells of row r sit at 6r to 6r+5.
    QStringList gridText(QTableView* grid) const
    {
        QStringList cells;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                cells << grid->model()->index(r, c).data().toString();
        return cells;
    }
};

} // namespace

TEST_F(MailboxScreenFixture, SetsAPinTypedTwiceAndNeverShowsIt)
{
    open();
    for (int c = 0; c < screen->boxes()->columnCount(); ++c)
        EXPECT_NE(screen->boxes()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), "密码");
    selectBox(2);
    // The answer is queued on a zero timer before btSetPinClick opens the modal dialog, since the
    // screen blocks while the dialog is open; the lambda runs inside that wait.
    whenDialogOpens<TfrmSetPin>([](TfrmSetPin* dialog) {
        dialog->findChild<QLineEdit*>("edPin")->setText("2468");
        dialog->findChild<QLineEdit*>("edPinAgain")->setText("2486");
        dialog->findChild<QPushButton*>("btOk")->click();
        // The two entries differ, so OK must leave the dialog open and store nothing; the second
        // click, with matching entries, closes it.
        EXPECT_TRUE(dialog->isVisible()); // a typing slip is caught before anything is stored
        EXPECT_EQ(dialog->findChild<QLineEdit*>("edPin")->echoMode(), QLineEdit::Password);
        dialog->findChild<QLineEdit*>("edPinAgain")->setText("2468");
        dialog->findChild<QPushButton*>("btOk")->click();
    });
    screen->btSetPinClick();
    // Both messages go through the scripted prompter in order: the mismatch first, then the
    // confirmation.
    EXPECT_EQ(prompter.shown, (QStringList{"两次输入的密码不一致，请重新输入", "密码已设置"}));
    const QString stored = t.folder.scalar("select password from speech_box where box_id=2").toString();
    EXPECT_TRUE(PasswordHash::verify("2468", stored));
    // Reloading makes the grid read back what was stored, so the loop checks the database content,
    // not just the edited rows.
    screen->reload();
    for (const QString& cell : gridText(screen->boxesGrid())) {
        EXPECT_FALSE(cell.contains("2468"));
        EXPECT_NE(cell, stored);
    }
    // Writes a picture only when the screenshot variable is set; otherwise it does nothing.
    saveGrab(screen.get(), "voice-mailboxes");
}

TEST_F(MailboxScreenFixture, EditsAddsAndDeletesMailboxesByTheRules)
{
    open();
    EXPECT_EQ(screen->boxes()->rowCount(), 2);
    screen->btInsertClick();
    // A second insert while the first new row is unsaved is refused with the one prompt checked
    // below.
    screen->btInsertClick(); // one new mailbox at a time
    EXPECT_EQ(prompter.shown, QStringList{"请先保存或撤销!"});
    // Row 2 is the new row, after the two seeded mailboxes.
    const QModelIndex partNo = screen->boxes()->index(2, MailboxTableModel::PartNo);
    screen->boxes()->setData(partNo, "803", Qt::EditRole);
    screen->boxes()->setData(partNo.siblingAtColumn(MailboxTableModel::BoxName), "外卖留言", Qt::EditRole);
    // Changes an existing row too, so btPostClick must save edited rows as well as the new one.
    screen->boxes()->setData(screen->boxes()->index(0, MailboxTableModel::BusyMsg), Qt::Checked, Qt::CheckStateRole);
    ASSERT_TRUE(screen->btPostClick());
    // The new row got id 10 from the nextBoxId hook.
    EXPECT_EQ(t.folder.scalar("select box_name from speech_box where box_id=10").toString(), "外卖留言");
    EXPECT_EQ(t.folder.scalar("select busy_msg from speech_box where box_id=1").toInt(), 1);
    EXPECT_EQ(screen->boxes()->rowCount(), 3);

    prompter.shown.clear();
    // Two yes answers, one for each delete confirmation; the refusal for box 1 comes after its
    // confirmation.
    prompter.answers = {true, true};
    selectBox(1);
    screen->btDeleteClick();
    selectBox(10);
    screen->btDeleteClick();
    EXPECT_EQ(prompter.shown, (QStringList{"确定要删除吗？", "不能删除该信箱!", "确定要删除吗？"}));
    // Only box 1 is left of the two: box 10 was deleted.
    EXPECT_EQ(t.folder.scalar("select count(*) from speech_box where box_id in (1,10)").toInt(), 1);
}

TEST_F(MailboxScreenFixture, PlaysAMessageAndMarksItHeardOnlyWhenItsRecordingIsThere)
{
    // A fake player takes the place of real playback; the factory is reset after the player is
    // deleted.
    TfrmPlayVoice::setPlayerFactory([] { return std::make_unique<FakeMediaPlayer>(); });
    message(1, "2026-01-04 09:00:00", 2, "wavefile/1.wav");
    message(2, "2026-01-05 08:00:00", 2, "wavefile/2.wav");
    message(3, "2026-01-05 08:30:00", 1, "wavefile/3.wav");
    // Only message 2 gets a recording, and an empty file is enough for it; message 1's file is
    // never created.
    QDir().mkpath(t.folder.file("wavefile"));
    {
        QFile file(t.folder.file("wavefile/2.wav"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    open();
    selectBox(2);
    QTableView* messages = screen->messagesGrid();
    // Box 2 has messages 1 and 2; message 3 belongs to box 1.
    ASSERT_EQ(messages->model()->rowCount(), 2);
    // The first six cells are the newest message: name, number, start, 75 seconds as minutes and
    // seconds, an empty column and the unheard status.
    EXPECT_EQ(gridText(messages).mid(0, 6),
              (QStringList{"张三", "13800000002", "2026-01-05 08:00:00", "1分15秒", "", "未收听"}));

    messages->setCurrentIndex(messages->model()->index(1, 0)); // the older one has no recording
    screen->listenToMessage();
    EXPECT_EQ(prompter.shown, QStringList{"录音文件不存在,或已损坏"});
    // With no recording the message stays unheard.
    EXPECT_EQ(t.folder.scalar("select status from call_info where call_id=1").toInt(), 0);

    messages->setCurrentIndex(messages->model()->index(0, 0));
    screen->listenToMessage();
    TfrmPlayVoice* player = TfrmPlayVoice::shared(screen.get());
    EXPECT_TRUE(player->isVisible());
    EXPECT_EQ(player->playback().filePath(), t.folder.file("wavefile/2.wav"));
    // Playing a message that has its recording sets status 1 in the database and in the grid.
    EXPECT_EQ(t.folder.scalar("select status from call_info where call_id=2").toInt(), 1);
    EXPECT_EQ(messages->model()->index(0, 5).data().toString(), "已收听");
    // The shared player is deleted before the factory is reset.
    delete player;
    TfrmPlayVoice::setPlayerFactory({});

    // Deleting today's message has the list of today's calls read again; yesterday's does not.
    prompter.answers = {true, true};
    messages->setCurrentIndex(messages->model()->index(1, 0));
    screen->deleteMessage();
    EXPECT_EQ(todayChanges, 0);
    // After row 1 is deleted, the remaining message is at row 0.
    messages->setCurrentIndex(messages->model()->index(0, 0));
    screen->deleteMessage();
    EXPECT_EQ(todayChanges, 1);
    EXPECT_EQ(messages->model()->rowCount(), 0);
    // Deleting a message also removes its recording file, and only box 2's rows are touched.
    EXPECT_FALSE(QFile::exists(t.folder.file("wavefile/2.wav")));
    EXPECT_EQ(t.folder.scalar("select count(*) from call_info where box_id=1").toInt(), 1);
    // The grid's first action is disabled once the list is empty.
    EXPECT_FALSE(screen->messagesGrid()->actions().first()->isEnabled());
}

TEST_F(MailboxScreenFixture, TheConfigurationSavesItsSettingsAndRulesWhenItCloses)
{
    open();
    selectBox(2);
    // The answer fills every setting, adds one rule and closes with btClose; the asserts below
    // show that closing alone saved it all, with no prompt.
    whenDialogOpens<TfrmSpeechAuto>([](TfrmSpeechAuto* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "配置语音信箱: 二号线");
        dialog->findChild<QLineEdit*>("edReceiveNbr")->setText("13900000000");
        dialog->findChild<QSpinBox*>("edRingNum")->setValue(6);
        dialog->findChild<QCheckBox*>("cbMsgFlag")->setChecked(true);
        dialog->findChild<QCheckBox*>("cbBoxType")->setChecked(true);
        dialog->btAddRuleClick();
        dialog->rulesGrid()->item(0, 0)->setText("13811112222");
        saveGrab(dialog, "voice-mailbox-config");
        dialog->findChild<QPushButton*>("btClose")->click();
    });
    screen->btConfigClick();
    EXPECT_EQ(prompter.shown, QStringList());
    // Joining the four columns into one string checks them all in one comparison.
    EXPECT_EQ(t.folder.scalar("select receive_nbr||'/'||ring_num||'/'||msg_flag||'/'||box_type from speech_box "
                              "where box_id=2")
                  .toString(),
              "13900000000/6/1/1");
    // The rule added in the dialog was stored with file 1 and state 1.
    EXPECT_EQ(t.folder.scalar("select tel||'/'||file_id||'/'||state from speech_auto_cfg where box_id=2").toString(),
              "13811112222/1/1");
}

TEST(VoiceWiring, TheMainWindowOpensBothScreensAndNewMailboxesTakeTheLinesCounter)
{
    RunningProgram p;
    QProcessRunner runner;
    p.context.processRunner = &runner;
    ASSERT_TRUE(p.start());
    // No handler exists until wireVoiceScreens runs.
    ASSERT_FALSE(p.main->actions().hasHandler(MainAction::SpeechBox));
    wireVoiceScreens(p.context, *p.main, *p.telephony);
    ASSERT_TRUE(p.main->actions().hasHandler(MainAction::SpeechLead));
    ASSERT_TRUE(p.main->actions().hasHandler(MainAction::SpeechBox));
    EXPECT_TRUE(p.main->actions().menuAction(MainAction::SpeechBox)->isEnabled());

    p.main->trigger(MainAction::SpeechLead);
    EXPECT_NE(p.main->findChild<TfrmSpeechLead*>(), nullptr);
    p.main->trigger(MainAction::SpeechBox);
    auto* boxes = p.main->findChild<TfrmSpeechBox*>();
    ASSERT_NE(boxes, nullptr);
    // The mailboxes of the two simulated lines.
    ASSERT_EQ(boxes->boxes()->rowCount(), 2);
    saveGrab(p.main, "voice-main-window");
    // The counter is read before the insert; the new mailbox must take exactly this id and move
    // the counter on by one.
    const int next = p.telephony->startup()->NextBoxId();
    boxes->btInsertClick();
    ASSERT_TRUE(boxes->btPostClick());
    EXPECT_EQ(p.folder.scalar("select count(*) from speech_box where box_id=?", {next}).toInt(), 1);
    EXPECT_EQ(p.telephony->startup()->NextBoxId(), next + 1);
}
