// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/CallLogWiring.h"
#include "app/RunningProgram.h"
#include "app/ui/LineButtonBar.h"
#include "telephony/CallLog.h"
#include "telephony/CallLogRepository.h"
#include "telephony/TelephoneSettings.h"
#include "telephony/ui/TFrmCallInfo.h"
#include "telephony/ui/TfrmQryCall.h"
#include "telephony/ui/TfrmUnreturnedCalls.h"

#include <QDir>
#include <QFile>
#include <QMdiSubWindow>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// The program with the call log wired in as main() does, once the lines run.
struct CallLogProgram : RunningProgram
{
    // The call log is wired only after a successful start, because wireCallLog needs the main
    // window and the telephony that start creates. A failed start's result is returned unchanged,
    // so ASSERT_TRUE prints its message.
    testing::AssertionResult startWithCallLog()
    {
        testing::AssertionResult started = start();
        if (started)
            wireCallLog(context, *main, *telephony);
        return started;
    }
    // The first child query view in Today mode, or null when the wiring made none; the tests
    // assert on that.
    TfrmQryCall* todayList() const
    {
        for (auto* view : main->findChildren<TfrmQryCall*>())
            if (view->mode() == TfrmQryCall::Mode::Today)
                return view;
        return nullptr;
    }
};

// The numbers of the rows the view shows, top row first.
QStringList callTels(const TfrmQryCall& view)
{
    QStringList tels;
    for (int r = 0; r < view.visibleRows(); ++r)
        tels << view.visibleRow(r)->call_tel;
    return tels;
}

} // namespace

TEST(CallLogWiring, AMissedCallIsListedAtOnceAndWaitsOnTheLineBarUntilReturned)
{
    CallLogProgram p;
    ASSERT_TRUE(p.startWithCallLog());
    TfrmQryCall* today = p.todayList();
    ASSERT_NE(today, nullptr);
    auto* first = p.main->findChild<TfrmFirst*>();
    EXPECT_EQ(first->currentView(), today);
    QToolButton* unreturned = p.main->lineBar().unreturnedButton();
    ASSERT_NE(unreturned, nullptr);
    // The sample shop's missed calls of the last hours may be waiting already.
    const int waiting = CallLog::unreturnedCount(p.folder.db(), p.clock.now().date()).value_or(-1);
    ASSERT_GE(waiting, 0);
    const auto shows = [](int n) { return "未回电 " + QString::number(n); };
    EXPECT_EQ(unreturned->text(), shows(waiting));
    // The button can be clicked only while at least one call waits.
    EXPECT_EQ(unreturned->isEnabled(), waiting > 0);
    const int listed = today->visibleRows();

    // A caller gives up before anybody answers.
    p.box->startCall(0, "13905912345");
    // 400 ms lets the call ring. It is hung up before anyone answers, and 6000 ms lets the engine
    // finish and log it as missed.
    p.run(400);
    p.box->stopCall(0);
    p.run(6000);
    // The missed call is listed at once as the new top row, with a yellow background.
    ASSERT_EQ(today->visibleRows(), listed + 1);
    EXPECT_EQ(today->visibleRow(0)->call_tel, "13905912345");
    EXPECT_EQ(today->grid()->model()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(),
              QColor(Qt::yellow));
    EXPECT_EQ(unreturned->text(), shows(waiting + 1));
    EXPECT_TRUE(unreturned->isEnabled());

    unreturned->click();
    auto* list = p.main->findChild<TfrmUnreturnedCalls*>();
    ASSERT_NE(list, nullptr);
    // Both the earlier waiting calls and the new one are listed.
    ASSERT_EQ(list->calls().size(), waiting + 1);
    EXPECT_EQ(list->grid()->item(0, 1)->text(), "13905912345"); // newest first
    EXPECT_EQ(list->grid()->item(0, 2)->text(), "王建国");
    // The whole time of the missed call is read: its column is as wide as its text needs.
    EXPECT_EQ(list->grid()->item(0, 0)->text().size(), QString("yyyy-MM-dd HH:mm:ss").size());
    const QAbstractItemView* grid = list->grid();
    EXPECT_GE(list->grid()->columnWidth(0), grid->sizeHintForColumn(0));

    // Calling the number back clears it (the outgoing call as the engine logs it).
    CallRecord back;
    back.call_id = 900;
    back.start_time = p.clock.now();
    back.end_time = back.start_time.addSecs(20);
    back.call_tel = "13905912345";
    back.call_type = 1;
    back.status = 1;
    ASSERT_TRUE(p.telephony->callLog()->append(back));
    EXPECT_EQ(unreturned->text(), shows(waiting));
    EXPECT_EQ(list->calls().size(), waiting);
    // The two newest rows of today's list are the call back and the missed call, both to this
    // number.
    EXPECT_EQ(callTels(*today).mid(0, 2), (QStringList{"13905912345", "13905912345"}));
}

TEST(CallLogWiring, MenusOpenTheHistoryAndTheStatisticsAndTheLayoutIsSavedAtShutdown)
{
    CallLogProgram p;
    ASSERT_TRUE(p.startWithCallLog());
    p.main->trigger(MainAction::CallHistory);
    // CallHistory shows a history-mode query view in the first page, and TodayCalls switches back
    // to the Today view.
    auto* history = qobject_cast<TfrmQryCall*>(p.main->findChild<TfrmFirst*>()->currentView());
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->mode(), TfrmQryCall::Mode::History);
    p.main->trigger(MainAction::TodayCalls);
    EXPECT_EQ(p.main->findChild<TfrmFirst*>()->currentView(), p.todayList());

    p.main->trigger(MainAction::CallStats);
    QMdiSubWindow* stats = p.main->FindForm("FrmCallInfo");
    ASSERT_NE(stats, nullptr);
    EXPECT_NE(qobject_cast<TFrmCallInfo*>(stats->widget()), nullptr);

    // Shutting the telephony down writes the call log's layout file.
    p.telephony.reset();
    EXPECT_TRUE(QFile::exists(p.folder.file("Config/0call.ini")));
}

TEST(CallLogWiring, RecordingsAreLookedUpInTheConfiguredDataFolder)
{
    CallLogProgram p;
    QTemporaryDir dataFolder;
    // The datapath setting moves the telephony's data folder away from the program folder.
    p.conf.writeString("other", "datapath", dataFolder.path());
    ASSERT_TRUE(p.startWithCallLog());
    ASSERT_EQ(QDir(p.telephony->telephoneSettings()->DataFolder), QDir(dataFolder.path()));
    // A recorded call whose file name is relative, so where it is looked up depends on the folder
    // it is joined to.
    p.folder.exec(
        "insert into call_info(call_id, start_time, call_tel, call_type, status, if_record, rec_file) "
        "values(901, '2026-01-05 08:00:00', '1', 0, 1, 1, 'wavefile/901.wav')");
    const OrderRecordingHooks hooks = orderRecordingHooks(p.context, *p.telephony);

    QDir().mkpath(p.folder.file("wavefile"));
    QFile inProgramFolder(p.folder.file("wavefile/901.wav"));
    ASSERT_TRUE(inProgramFolder.open(QIODevice::WriteOnly));
    inProgramFolder.close();
    // hasRecording joins the relative name to the data folder only, so the copy in the program
    // folder does not count.
    EXPECT_FALSE(hooks.hasRecording(901))
        << "a file of the same name in the program folder is not the call's";

    QFile inDataFolder(QDir(dataFolder.path()).filePath("wavefile/901.wav"));
    ASSERT_TRUE(inDataFolder.open(QIODevice::WriteOnly));
    inDataFolder.close();
    EXPECT_TRUE(hooks.hasRecording(901));
}
