// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/HistoryComboBox.h"
#include "common/ui/Prompter.h"
#include "customers/ui/TfrmNewCust.h"
#include "support/PdfText.h"
#include "telephony/CallLogModel.h"
#include "telephony/CallLogRepository.h"
#include "telephony/FakeMediaPlayer.h"
#include "telephony/StartupFakes.h"
#include "telephony/ui/TFrmCallInfo.h"
#include "telephony/ui/TfrmPlayVoice.h"
#include "telephony/ui/TfrmQryCall.h"

#include <QAction>
#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QChartView>
#include <QColor>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The virtual clock starts on 2026-01-05 at 09:00.
struct CallLogFixture : ProgramFolderFixture
{
    ScopedScriptedPrompter prompter;
    CallLogHooks hooks;
    QStringList dialled;
    int todayChanges = 0;
    // Left empty until a test sets it; the context-menu test expects the blacklist entry to be
    // disabled both when it is empty and when it is false, and enabled only when it is true.
    std::optional<bool> rejects;

    // Each hook only records into the fixture's own fields, so a test can read what the view asked
    // for: `dial` appends to `dialled`, `todayChanged` counts in `todayChanges`, and
    // `firstLineRejects` returns `rejects` as it stands at the moment of the call.
    CallLogFixture()
    {
        hooks.dial = [this](const QString& n) { dialled << n; };
        hooks.firstLineRejects = [this] { return rejects; };
        hooks.todayChanged = [this] { ++todayChanges; };
    }

    void call(int id, const QString& start, const QString& tel, int custId = -999, const QString& name = {},
              int type = 0, int status = 1, int record = 0, const QString& recFile = {})
    {
        folder.exec(
            "insert into call_info(call_id, start_time, end_time, call_tel, cust_name, cust_id, call_type, "
            "status, if_record, rec_file, call_dur, line_no, remark, GuiShuDi) "
            "values(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 75, 1, '备注', '福建福州')",
            {id, start, start, tel, name, custId, type, status, record, recFile});
    }

    // Tests that set extra hooks such as `addMemo`, `showDetails` or `recordingsFolder` do so
    // before calling this.
    std::unique_ptr<TfrmQryCall> view(TfrmQryCall::Mode mode)
    {
        return std::make_unique<TfrmQryCall>(context, mode, hooks);
    }
};

// Reads the rows in display order, after any quick filter, so a test can check both which calls
// are listed and their order.
QStringList ids(const TfrmQryCall& view)
{
    QStringList list;
    for (int r = 0; r < view.visibleRows(); ++r)
        list << QString::number(view.visibleRow(r)->call_id);
    return list;
}

// Sets both the current index and the row selection, so the view sees the same row whichever of
// the two a handler reads.
void selectRow(TfrmQryCall& view, int row)
{
    view.grid()->setCurrentIndex(view.grid()->model()->index(row, 0));
    view.grid()->selectRow(row);
}

} // namespace

TEST(CallLogView, TodayListShowsTodayColoursMissedCallsAndFiltersQuickly)
{
    CallLogFixture f;
    // Call 1 starts the evening before the clock's day, so the Today list leaves it out; the other
    // two are listed newest first, call 3 at 08:30 above call 2 at 08:00.
    f.call(1, "2026-01-04 22:00:00", "13800000001", 3, "张三");
    f.call(2, "2026-01-05 08:00:00", "13800000002", 3, "张三", 0, 0); // missed
    f.call(3, "2026-01-05 08:30:00", "059187654321", -999, "", 1, 1); // outgoing
    auto today = f.view(TfrmQryCall::Mode::Today);
    EXPECT_EQ(ids(*today), (QStringList{"3", "2"}));
    EXPECT_EQ(today->footerText(), "总数:2");
    const QAbstractItemModel* shown = today->grid()->model();
    // Row 1 holds call 2, the missed one (status 0), so it is the row painted yellow.
    EXPECT_EQ(shown->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
    EXPECT_EQ(shown->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    // The fixed `call_dur` of 75 seconds is shown as 1 minute 15 seconds.
    EXPECT_EQ(shown->index(1, CallLogModel::Duration).data().toString(), "1分15秒");
    EXPECT_TRUE(today->grid()->isColumnHidden(CallLogModel::Line));
    EXPECT_FALSE(today->quickFilter()->isHidden());

    // "张" matches the customer name of call 2 only, and "8765" matches part of call 3's number, so
    // the filter looks at both the name and the number.
    today->quickFilter()->setEditText("张");
    EXPECT_EQ(ids(*today), QStringList{"2"});
    EXPECT_EQ(today->footerText(), "总数:1");
    today->quickFilter()->setEditText("8765");
    EXPECT_EQ(ids(*today), QStringList{"3"});
    // A filter of spaces alone shows every row again, so it is treated like an empty one.
    today->quickFilter()->setEditText("  ");
    EXPECT_EQ(ids(*today), (QStringList{"3", "2"}));

    // The line engine logs a call: it shows at once, without a query.
    CallRecord record;
    record.call_id = 4;
    record.start_time = QDateTime(QDate(2026, 1, 5), QTime(8, 45));
    record.end_time = record.start_time.addSecs(3);
    record.call_tel = "13900000004";
    // The new row starts at 08:45, later than call 3, so it goes to the top and the footer count
    // rises to 3.
    today->addLoggedCall(record);
    EXPECT_EQ(ids(*today), (QStringList{"4", "3", "2"}));
    EXPECT_EQ(today->footerText(), "总数:3");
}

TEST(CallLogView, TheRefreshMovesTheTodayListToTheNewDayOnlyAfterMidnight)
{
    CallLogFixture f;
    f.clock.advance(qint64(14 * 3600 + 45 * 60) * 1000); // 23:45
    auto today = f.view(TfrmQryCall::Mode::Today);
    f.call(1, "2026-01-05 23:50:00", "1"); // stored behind the list's back
    // Call 1 was inserted after the view was built; since the day has not changed, the refresh
    // leaves the list as it was.
    today->refreshToday();
    EXPECT_EQ(ids(*today), QStringList{}) << "the same day: no query";
    f.clock.advance(30 * 60 * 1000); // 00:15
    f.call(2, "2026-01-06 00:10:00", "2");
    // At 00:15 the date has moved on, so the range is reset to the new day and the query is run
    // again.
    today->refreshToday();
    EXPECT_EQ(today->startDate()->date(), QDate(2026, 1, 6));
    EXPECT_EQ(today->endDate()->date(), QDate(2026, 1, 7));
    EXPECT_EQ(ids(*today), QStringList{"2"});
}

TEST(CallLogView, HistoryQueriesByRangeAndTextsAndTitlesItsPrint)
{
    CallLogFixture f;
    f.call(1, "2025-12-28 10:00:00", "13800000001", 3, "O'Neil");
    f.call(2, "2026-01-05 10:00:00", "13800000002", 3, "李四");
    auto history = f.view(TfrmQryCall::Mode::History);
    EXPECT_TRUE(history->quickFilter()->isHidden());
    // A History view opens on the week that ends today, 2025-12-29 to 2026-01-05, which leaves out
    // call 1 on 2025-12-28.
    EXPECT_EQ(history->startDate()->date(), QDate(2025, 12, 29));
    EXPECT_EQ(history->endDate()->date(), QDate(2026, 1, 5));
    EXPECT_FALSE(history->findChild<QPushButton*>("btPrint")->isEnabled());
    history->btFindClick();
    EXPECT_EQ(ids(*history), QStringList{"2"});
    EXPECT_TRUE(history->findChild<QPushButton*>("btPrint")->isEnabled());
    history->startDate()->setDate(QDate(2025, 12, 1));
    // The lower-case "o'n" still finds "O'Neil", so the name search ignores case and takes the
    // apostrophe as plain text.
    history->nameBox()->setEditText("o'n");
    history->btFindClick();
    EXPECT_EQ(ids(*history), QStringList{"1"});
    EXPECT_EQ(history->nameBox()->itemText(0), "o'n"); // remembered in the drop-down
    EXPECT_EQ(history->printTitle(), "2025-12-01至2026-01-05 的通话记录");
    EXPECT_FALSE(history->menuEntry("acRefresh")->isVisible());
}

TEST(CallLogView, ContextMenuFollowsTheRowTheLinesAndTheUser)
{
    CallLogFixture f;
    auto today = f.view(TfrmQryCall::Mode::Today);
    today->prepareContextMenu();
    // The list is empty, so every entry that acts on a selected row is disabled.
    for (const char* name :
         {"acDetail", "acPlay", "acAddCust", "acEditCust", "acDial", "acNoRecord", "acBlack"})
        EXPECT_FALSE(today->menuEntry(name)->isEnabled()) << name;
    // The fixture's default user is expected to be the administrator, which is why delete stays
    // enabled even with no rows.
    EXPECT_TRUE(today->menuEntry("acDelete")->isEnabled()); // the administrator
    for (const char* name : {"acMemo", "acSms"}) {
        EXPECT_FALSE(today->menuEntry(name)->isEnabled());
        EXPECT_EQ(today->menuEntry(name)->toolTip(), "此功能将在后续版本提供");
    }

    // After the reload, row 0 is call 1 (08:00, with a recording, no customer) and row 1 is call 2
    // (07:00, customer 3), so each row enables a different set of entries.
    f.call(1, "2026-01-05 08:00:00", "13800000001", -999, "", 0, 1, 1, "wavefile/1.wav");
    f.call(2, "2026-01-05 07:00:00", "13800000002", 3, "张三");
    today->reload();
    selectRow(*today, 0);
    today->prepareContextMenu();
    EXPECT_TRUE(today->menuEntry("acPlay")->isEnabled());
    EXPECT_TRUE(today->menuEntry("acAddCust")->isEnabled());
    EXPECT_FALSE(today->menuEntry("acEditCust")->isEnabled());
    EXPECT_FALSE(today->menuEntry("acBlack")->isEnabled()); // no line
    selectRow(*today, 1);
    f.rejects = false;
    today->prepareContextMenu();
    EXPECT_FALSE(today->menuEntry("acPlay")->isEnabled());
    EXPECT_FALSE(today->menuEntry("acAddCust")->isEnabled());
    EXPECT_TRUE(today->menuEntry("acEditCust")->isEnabled());
    EXPECT_FALSE(today->menuEntry("acBlack")->isEnabled()); // line 0 does not reject
    // With the first line rejecting calls, the blacklist entry is enabled for a row; the dial-back
    // then passes that row's number unchanged to the dial hook.
    f.rejects = true;
    today->prepareContextMenu();
    EXPECT_TRUE(today->menuEntry("acBlack")->isEnabled());
    today->dialBack();
    EXPECT_EQ(f.dialled, QStringList{"13800000002"});

    // Another user: no delete, and the handler itself refuses.
    f.values.CurrentUserId = 4;
    today->prepareContextMenu();
    EXPECT_FALSE(today->menuEntry("acDelete")->isEnabled());
    // The handler checks the user itself, so calling it directly still shows the refusal and
    // leaves both rows in the table.
    today->deleteCalls();
    EXPECT_EQ(f.prompter.shown, QStringList{"只有管理员才可以操作"});
    EXPECT_EQ(f.folder.scalar("select count(*) from call_info").toInt(), 2);
}

TEST(CallLogView, AddToMemoHandsTheCallsRemarkAndCustomerToTheCalendar)
{
    CallLogFixture f;
    QList<QVariantList> memos;
    f.hooks.addMemo = [&memos](const QString& caption, const QString& message, const QVariant& custId,
                               const QString& custName) { memos.append({caption, message, custId, custName}); };
    f.call(1, "2026-01-05 08:00:00", "13800000001");
    f.call(2, "2026-01-05 07:00:00", "13800000002", 3, "张三");
    auto today = f.view(TfrmQryCall::Mode::Today);
    // Row 1 (call 2, with customer 3) is triggered first, so `memos[0]` belongs to the customer
    // and `memos[1]` to the caller who is no customer.
    for (int row : {1, 0}) {
        selectRow(*today, row);
        today->prepareContextMenu();
        ASSERT_TRUE(today->menuEntry("acMemo")->isEnabled());
        EXPECT_NE(today->menuEntry("acMemo")->toolTip(), "此功能将在后续版本提供");
        today->menuEntry("acMemo")->trigger();
    }
    ASSERT_EQ(memos.size(), 2);
    // The call's remark serves as both the caption and the message of the memo.
    EXPECT_EQ(memos[0], (QVariantList{"备注", "备注", 3, "张三"}));
    // A caller who is no customer leaves the memo without one.
    EXPECT_TRUE(memos[1][2].isNull());
    EXPECT_EQ(memos[1][3].toString(), QString());
}

TEST(CallLogView, DeletingTodaysRowsReloadsTheTodayListAndYesterdaysDoNot)
{
    CallLogFixture f;
    // Call 1 is from yesterday and owns a recording; an empty file is created at that path so the
    // test can check that deleting the call removes it.
    f.call(1, "2026-01-04 10:00:00", "1", -999, "", 0, 1, 1, "wavefile/1.wav");
    f.call(2, "2026-01-05 08:00:00", "2");
    QDir().mkpath(f.folder.file("wavefile"));
    QFile wav(f.folder.file("wavefile/1.wav"));
    ASSERT_TRUE(wav.open(QIODevice::WriteOnly));
    wav.close();
    auto history = f.view(TfrmQryCall::Mode::History);
    history->btFindClick();
    ASSERT_EQ(ids(*history), (QStringList{"2", "1"}));

    selectRow(*history, 1);
    // Answering no to the confirmation leaves both rows and the file in place.
    f.prompter.answers = {false};
    history->deleteCalls();
    EXPECT_EQ(f.prompter.shown.last(), "确定要删除通话记录吗？");
    EXPECT_EQ(ids(*history), (QStringList{"2", "1"}));

    f.prompter.answers = {true};
    history->deleteCalls();
    EXPECT_EQ(ids(*history), QStringList{"2"});
    EXPECT_FALSE(QFile::exists(f.folder.file("wavefile/1.wav")));
    // Deleting yesterday's call does not change the Today list, so the `todayChanged` hook is not
    // fired.
    EXPECT_EQ(f.todayChanges, 0);

    selectRow(*history, 0);
    f.prompter.answers = {true};
    history->deleteCalls();
    EXPECT_EQ(ids(*history), QStringList{});
    // Call 2 is from today, so deleting it fires `todayChanged` exactly once.
    EXPECT_EQ(f.todayChanges, 1);
}

TEST(CallLogView, NumbersGoOnTheSpecialListsAfterTheQuestion)
{
    CallLogFixture f;
    f.call(1, "2026-01-05 08:00:00", "13800000001", 3, "张三");
    f.rejects = true;
    auto today = f.view(TfrmQryCall::Mode::Today);
    selectRow(*today, 0);
    f.prompter.answers = {false};
    today->addToNoRecordList();
    EXPECT_EQ(f.folder.scalar("select count(*) from spec_phone").toInt(), 0);
    // Each of the two additions asks once and then reports success, which gives the five messages
    // expected below.
    f.prompter.answers = {true, true};
    today->addToNoRecordList();
    today->addToBlacklist();
    EXPECT_EQ(f.prompter.shown, (QStringList{"与该号码的通话以后都不录音??", "与该号码的通话以后都不录音??",
                                             "成功加入", "该号码的来电将被自动拒接??", "成功加入"}));
    // Both entries hold the call's number, customer id and name; the no-record list is stored as
    // type 0 and the blacklist as type 2.
    EXPECT_EQ(f.folder
                  .scalar("select group_concat(tel||'/'||cust_id||'/'||cust_name||'/'||type, ',') "
                          "from (select * from spec_phone order by type)")
                  .toString(),
              "13800000001/3/张三/0,13800000001/3/张三/2");

    // A trigger that aborts every insert makes the write fail, so the failure message is shown and
    // the two stored rows stay as they were.
    f.folder.exec("create trigger no_insert before insert on spec_phone begin select raise(abort, 'x'); end");
    f.prompter.answers = {true};
    today->addToNoRecordList();
    EXPECT_EQ(f.prompter.shown.last(), "加入失败，请重新加入！");
    EXPECT_EQ(f.folder.scalar("select count(*) from spec_phone").toInt(), 2);
}

TEST(CallLogView, DetailsAndANewCustomerFileTheCallUnderTheCustomer)
{
    CallLogFixture f;
    f.call(1, "2026-01-05 08:00:00", "13800000001");
    TfrmInCall::LoggedCall shown;
    // The hook stands in for the details dialog: it records the call it receives and settles it on
    // customer 42, whose id and name are then written back into the call's row.
    f.hooks.showDetails = [&](QWidget*, const TfrmInCall::LoggedCall& call) {
        shown = call;
        return TfrmInCall::Settled{42, "赵六"};
    };
    auto today = f.view(TfrmQryCall::Mode::Today);
    selectRow(*today, 0);
    today->viewDetails();
    EXPECT_EQ(shown.callId, 1);
    EXPECT_EQ(shown.callTel, "13800000001");
    EXPECT_EQ(shown.custId, -999);
    EXPECT_EQ(f.folder.scalar("select cust_id||'/'||cust_name from call_info").toString(), "42/赵六");

    f.call(2, "2026-01-05 09:00:00", "059112345678");
    today->reload();
    selectRow(*today, 0);
    // The customer editor is modal, so `addCustomer` waits inside its event loop; a zero-delay
    // timer queued beforehand runs in that loop and fills in and saves the dialog.
    QTimer::singleShot(0, [] {
        auto* editor = qobject_cast<TfrmNewCust*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->windowTitle(), "新增客户资料");
        ASSERT_EQ(editor->phones().size(), 1);
        EXPECT_EQ(editor->phones().at(0).Tel, "059112345678");
        auto* name = editor->findChild<QLineEdit*>("cust_name");
        ASSERT_NE(name, nullptr);
        name->setText("钱七");
        editor->btSaveClick();
    });
    // After the save, the call row takes the id of the customer who now owns the number, together
    // with the name typed in.
    today->addCustomer();
    const QVariant custId = f.folder.scalar("select cust_id from cust_phone where Tel='059112345678'");
    ASSERT_TRUE(custId.isValid());
    EXPECT_EQ(f.folder.scalar("select cust_id||'/'||cust_name from call_info where call_id=2").toString(),
              custId.toString() + "/钱七");
}

TEST(CallLogView, PlayingARecordingFillsTheSharedPlayerOrSaysItIsMissing)
{
    CallLogFixture f;
    // The factory installs a fake media player for this test; it is reset to empty at the end so
    // it does not carry over into other tests.
    TfrmPlayVoice::setPlayerFactory([] { return std::make_unique<FakeMediaPlayer>(); });
    f.call(1, "2026-01-05 08:00:00", "13800000001", 3, "张三", 0, 1, 1, "wavefile/1.wav");
    auto today = f.view(TfrmQryCall::Mode::Today);
    selectRow(*today, 0);
    // No recording file exists yet, so a message is shown and no player window is created under
    // the view.
    today->playRecording();
    EXPECT_EQ(f.prompter.shown, QStringList{"录音文件不存在,或已损坏"});
    EXPECT_EQ(today->findChild<TfrmPlayVoice*>(), nullptr);

    QDir().mkpath(f.folder.file("wavefile"));
    for (const char* name : {"wavefile/1.wav", "wavefile/1.mp3"}) {
        QFile file(f.folder.file(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Both `1.wav` and `1.mp3` exist, and the player is expected to pick the `.mp3`.
    today->playRecording();
    TfrmPlayVoice* player = TfrmPlayVoice::shared(today.get());
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->isVisible());
    EXPECT_EQ(player->playback().filePath(), f.folder.file("wavefile/1.mp3"));
    EXPECT_EQ(player->windowTitle(), "播放...");
    // The time scale has six marks 12 seconds apart, from 00:00 to 01:00.
    EXPECT_EQ(player->scaleTexts(), (QStringList{"00:00", "00:12", "00:24", "00:36", "00:48", "01:00"}));
    const QList<QPair<QString, QString>> info = {
        {"通话号码", "13800000001"},         {"客户名称", "张三"},       {"开始时间", "2026-01-05 08:00:00"},
        {"结束时间", "2026-01-05 08:00:00"}, {"号码归属地", "福建福州"}, {"备注", "备注"}};
    EXPECT_EQ(player->infoRows(), info);
    QFile::remove(f.folder.file("wavefile/1.mp3"));
    // The `.mp3` is removed only after it was chosen, so playing it now reports the missing path
    // under the application's display name.
    player->showAndPlay();
    EXPECT_EQ(f.prompter.shown.last(), "文件未找到:\n\n" + f.folder.file("wavefile/1.mp3"));
    EXPECT_EQ(f.prompter.captions.last(), QGuiApplication::applicationDisplayName());
    player->close(); // stops and hides, kept for the next recording
    EXPECT_FALSE(player->isVisible());
    EXPECT_EQ(player->playback().state(), RecordingPlayback::Closed);
    EXPECT_EQ(player->windowTitle(), "停止");
    EXPECT_EQ(TfrmPlayVoice::shared(today.get()), player);
    // The player is owned by the view, so the test deletes it itself before resetting the factory.
    delete player;
    TfrmPlayVoice::setPlayerFactory({});
}

TEST(CallLogView, RecordingsArePlayedAndDeletedInTheFolderTheLinesRecordInto)
{
    TfrmPlayVoice::setPlayerFactory([] { return std::make_unique<FakeMediaPlayer>(); });
    QTemporaryDir elsewhere;
    // The test runs twice: once with recordings in the program folder, and once in a separate
    // folder supplied through the `recordingsFolder` hook, which both playing and deleting must
    // use.
    for (const bool ownDataFolder : {false, true}) {
        CallLogFixture f;
        const QString dataFolder = ownDataFolder ? elsewhere.path() + '/' : f.folder.path();
        if (ownDataFolder)
            f.hooks.recordingsFolder = [dataFolder] { return dataFolder; };
        f.call(1, "2026-01-05 08:00:00", "13800000001", 3, "张三", 0, 1, 1, "wavefile/1.wav");
        QDir().mkpath(QDir(dataFolder).filePath("wavefile"));
        QFile wav(QDir(dataFolder).filePath("wavefile/1.wav"));
        ASSERT_TRUE(wav.open(QIODevice::WriteOnly));
        wav.close();

        auto today = f.view(TfrmQryCall::Mode::Today);
        selectRow(*today, 0);
        today->playRecording();
        TfrmPlayVoice* player = today->findChild<TfrmPlayVoice*>();
        ASSERT_NE(player, nullptr) << f.prompter.shown.join('|').toStdString();
        // Comparing `QFileInfo` objects rather than strings lets the same file match even when the
        // two paths are written differently.
        EXPECT_EQ(QFileInfo(player->playback().filePath()), QFileInfo(wav.fileName())) << ownDataFolder;
        // The player is deleted before the calls are, so that the delete below works on the view
        // alone.
        delete player;

        f.prompter.answers = {true};
        today->deleteCalls();
        EXPECT_EQ(ids(*today), QStringList{});
        EXPECT_FALSE(QFile::exists(wav.fileName())) << "the recording goes with its call; " << ownDataFolder;
    }
    TfrmPlayVoice::setPlayerFactory({});
}

TEST(CallLogView, TheGridLayoutIsKeptPerUser)
{
    CallLogFixture f;
    const QString path = f.folder.file("Config/0call.ini");
    {
        auto today = f.view(TfrmQryCall::Mode::Today);
        QHeaderView* header = today->grid()->horizontalHeader();
        // Three changes are made in the Today view (a column width, a column order and a hidden
        // column) and are then expected to reappear in a History view restored from the same file.
        header->resizeSection(CallLogModel::Tel, 171);
        header->moveSection(header->visualIndex(CallLogModel::Remark), 0);
        today->grid()->setColumnHidden(CallLogModel::Type, true);
        today->saveLayout(path);
    }
    EXPECT_TRUE(QFile::exists(path));
    auto history = f.view(TfrmQryCall::Mode::History);
    history->restoreLayout(path);
    QHeaderView* header = history->grid()->horizontalHeader();
    EXPECT_EQ(header->sectionSize(CallLogModel::Tel), 171);
    EXPECT_EQ(header->logicalIndex(0), CallLogModel::Remark);
    EXPECT_TRUE(header->isSectionHidden(CallLogModel::Type));
    // The Line column is hidden by default and stays hidden after the restore.
    EXPECT_TRUE(header->isSectionHidden(CallLogModel::Line));

    // A damaged file changes nothing.
    QFile damaged(path);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // An order that names column 1 three times cannot be a valid layout, so the whole file is
    // ignored and Name stays the first column.
    damaged.write("[gridCall]\nOrder=1,1,1\n");
    damaged.close();
    auto other = f.view(TfrmQryCall::Mode::History);
    other->restoreLayout(path);
    EXPECT_EQ(other->grid()->horizontalHeader()->logicalIndex(0), CallLogModel::Name);
}

TEST(CallStatisticsWindow, FillsGridFootersAndChartsAndPrintsBothParts)
{
    CallLogFixture f;
    f.call(1, "2026-01-05 08:00:00", "1", -999, "", 0, 1);
    f.call(2, "2026-01-04 08:00:00", "2", -999, "", 1, 1);
    f.call(3, "2026-01-04 09:00:00", "3", -999, "", 0, 0);
    // The window opens on the same week as the History view: two of the calls fall on 2026-01-04
    // and one on 2026-01-05.
    TFrmCallInfo window(f.folder.db(), f.clock.now().date());
    EXPECT_EQ(window.startDate()->date(), QDate(2025, 12, 29));
    EXPECT_EQ(window.endDate()->date(), QDate(2026, 1, 5));
    EXPECT_FALSE(window.findChild<QPushButton*>("btPrint")->isEnabled());
    window.btQueryClick();
    EXPECT_EQ(window.grid()->model()->rowCount(), 3);
    // The three fixed 75-second calls give a total of 225 and an average of 75.
    EXPECT_EQ(window.footerTexts(), (QStringList{"总呼叫次数＝3", "总通话时长数＝225", "平均呼叫时长＝75"}));
    EXPECT_TRUE(window.findChild<QPushButton*>("btPrint")->isEnabled());
    const QStringList tabs = {"每日通话情况", "呼叫类型统计", "状态统计", "线路统计"};
    for (int i = 0; i < tabs.size(); ++i)
        EXPECT_EQ(window.charts()->tabText(i), tabs.at(i));
    auto* daily = window.findChild<QChartView*>("chDaily");
    ASSERT_NE(daily, nullptr);
    ASSERT_EQ(daily->chart()->series().size(), 1);
    EXPECT_EQ(static_cast<QBarSeries*>(daily->chart()->series().at(0))->barSets().at(0)->count(),
              2); // two days
    auto* types = window.findChild<QChartView*>("chType");
    ASSERT_EQ(types->chart()->series().size(), 1);
    const QList<QPieSlice*> slices = static_cast<QPieSeries*>(types->chart()->series().at(0))->slices();
    ASSERT_EQ(slices.size(), 2);
    // Two of the three calls are type 0, which gives 2/3 = 66.7% for the first slice.
    EXPECT_EQ(slices.at(0)->label(), "来电 66.7%");

    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("stats.pdf"));
    // The returned value is the number of pages printed, and the PDF is read back to check the
    // text on the charts' page.
    EXPECT_EQ(window.printReport(&printer), 2); // the grid's page, then the charts'
    // The pies print under the daily chart, each slice named with its share in a legend that
    // reads at the printed size.
    const QList<PdfText::Page> pages = PdfText::words(dir.filePath("stats.pdf"));
    ASSERT_EQ(pages.size(), 2);
    QStringList words;
    for (const PdfText::Word& w : pages.at(1).words) {
        words << w.text;
        if (w.text == "66.7%" || w.text == "33.3%") {
            EXPECT_GE(w.yMax - w.yMin, 6.0) << "a legend smaller than 6 pt";
        }
    }
    for (const char* title : {"话务统计表", "呼叫类型情况", "状态情况", "线路情况"})
        EXPECT_TRUE(words.contains(QString::fromUtf8(title))) << title;
    EXPECT_GE(words.count("66.7%"), 1) << words.join(' ').toStdString();  // incoming calls
    EXPECT_GE(words.count("100.0%"), 1) << words.join(' ').toStdString(); // one line
}
