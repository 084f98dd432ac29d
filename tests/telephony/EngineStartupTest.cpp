// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/EngineStartup.h"
#include "core/AppContext.h"
#include "core/ProgramValues.h"
#include "common/Clock.h"
#include "common/IniFile.h"
#include "support/TempDataFolder.h"
#include "telephony/CallLogRepository.h"
#include "telephony/CallRecoveryFile.h"
#include "telephony/LineEngine.h"
#include "telephony/SimVoiceBox.h"
#include "telephony/StartupFakes.h"
#include "telephony/VoiceServices.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>

namespace {

// One program start over a shared data folder: a fresh engine, box and main window each time,
// as after a restart.
struct Start
{
    FakeLineBar bar;
    FakeWindows windows;
    FakeEngineDisplay display;
    CallLogRepository callLog;
    NullVoiceServices voice;
    // The box stays null when a start is asked for with zero lines, which plays a computer with no
    // device.
    std::unique_ptr<SimVoiceBox> box;
    // The engine is built on the box pointer, which may be null, and on default settings; the
    // startup then gives it its folders and values.
    LineEngine engine;
    QStringList messages;
    int firstRunDialogs = 0;
    int cleanups = 0;
    // Declared last, so that the box, the engine, the bar and the recorders it is built on are
    // constructed before it.
    EngineStartup startup;

    // The data folder, database and clock come from the caller's context, so they outlive each
    // Start. That lets two Starts in a row act as two program runs.
    Start(AppContext& context, VirtualClock& clock, int lines, StartupHooks hooks = {})
        : callLog(context.db()), box(lines > 0 ? std::make_unique<SimVoiceBox>(clock, lines) : nullptr),
          engine(box.get(), clock, context.db(), callLog, voice, display, {}),
          startup(context, box.get(), engine, bar, withRecorders(std::move(hooks)))
    {
    }
    // This runs in the initializer of startup. By then messages and firstRunDialogs already exist,
    // and the lambdas capture this only to be called later. It always replaces the message and
    // first-run hooks with recorders. When the test gives no free-space hook, it reports 2^30,
    // which keeps the low-space check quiet.
    StartupHooks withRecorders(StartupHooks hooks)
    {
        hooks.showMessage = [this](const QString&, const QString& text) { messages << text; };
        hooks.openFirstRunSettings = [this] { ++firstRunDialogs; };
        if (!hooks.freeSpace)
            hooks.freeSpace = [](const QString&) { return qint64(1) << 30; };
        return hooks;
    }
    QList<int> lineNumbers() const
    {
        // One LineNo per engine line, in line index order.
        QList<int> numbers;
        for (int i = 0; i < engine.LineCount(); ++i)
            numbers << engine.line(i).LineNo;
        return numbers;
    }
};

struct StartupFixture : ProgramFolderFixture
{
    using ProgramFolderFixture::ProgramFolderFixture;
    int count(const QString& sql, const QVariantList& values = {}) const
    {
        // Takes the first column of the first row as an int. The tests use it for count(*) and for
        // single-value selects such as serial_no.
        return folder.scalar(sql, values).toInt();
    }
};

} // namespace

TEST(EngineStartup, NewChannelsAreProvisionedOnceAndKeepTheirNumbers)
{
    StartupFixture f;
    // A line seen on another box earlier holds number 4 and mailbox 7.
    f.folder.exec("insert into line_conf(line_no,acc_nbr,serial_no) values(4,'',123)");
    f.folder.exec("insert into speech_box(box_id,box_name,line_no) values(7,'旧信箱',4)");
    // Rows with line_no -1 are the template that each new line gets a copy of. The loop below
    // checks that the copy has the same row count.
    const int templateRows = f.count("select count(*) from sysconfig where line_no=-1");
    ASSERT_GT(templateRows, 0);
    // conf_id 10 is the setting that ends up as the line's RingFile, as the check at the end of
    // the first start shows.
    f.folder.exec("update sysconfig set conf_value='tpl.wav' where line_no=-1 and conf_id=10");

    {
        Start s(f.context, f.clock, 2);
        ASSERT_TRUE(s.startup.StartEngine(s.windows)) << s.startup.lastError().toStdString();
        EXPECT_EQ(s.lineNumbers(), (QList<int>{5, 6}));
        EXPECT_EQ(s.engine.line(0).LineBoxId, 8);
        EXPECT_EQ(s.engine.line(1).LineBoxId, 9);
        EXPECT_EQ(s.startup.NextLineNo(), 7);
        EXPECT_EQ(s.startup.NextBoxId(), 10);
        EXPECT_EQ(s.engine.line(1).RingFile, "tpl.wav"); // the copied template is what the line runs on
    }
    for (int lineNo : {5, 6}) {
        EXPECT_EQ(f.count("select count(*) from sysconfig where line_no=?", {lineNo}), templateRows)
            << lineNo;
        EXPECT_EQ(f.count("select count(*) from speech_box where line_no=?", {lineNo}), 1) << lineNo;
    }
    // Each channel's row stores the box serial it was found on. These are SerialBase and
    // SerialBase+1 for channels 0 and 1 of the simulated box.
    EXPECT_EQ(f.count("select serial_no from line_conf where line_no=5"), SimVoiceBox::SerialBase);
    EXPECT_EQ(f.count("select serial_no from line_conf where line_no=6"), SimVoiceBox::SerialBase + 1);

    // A changed setting of line 6 must survive the restart: known channels are not provisioned again.
    f.folder.exec("update sysconfig set conf_value='own.wav' where line_no=6 and conf_id=10");
    {
        Start s(f.context, f.clock, 2);
        ASSERT_TRUE(s.startup.StartEngine(s.windows));
        EXPECT_EQ(s.lineNumbers(), (QList<int>{5, 6}));
        EXPECT_EQ(s.engine.line(1).LineBoxId, 9);
        EXPECT_EQ(s.engine.line(1).RingFile, "own.wav");
        EXPECT_EQ(s.startup.NextLineNo(), 7);
    }
    EXPECT_EQ(f.count("select count(*) from line_conf"), 3);
    EXPECT_EQ(f.count("select count(*) from speech_box where line_no>0"), 3);
}

TEST(EngineStartup, FirstLinesEverStartAtOne)
{
    StartupFixture f;
    // With an empty line table, numbering starts at 1 rather than at the channel index 0.
    Start s(f.context, f.clock, 2);
    ASSERT_TRUE(s.startup.StartEngine(s.windows));
    EXPECT_EQ(s.lineNumbers(), (QList<int>{1, 2}));
    // The template mailbox holds box id 0, so the first real mailboxes are 1 and 2.
    EXPECT_EQ(s.engine.line(0).LineBoxId, 1);
    EXPECT_EQ(s.engine.line(1).LineBoxId, 2);
    // One button per line, headed by its channel index, in the idle state.
    EXPECT_EQ(s.bar.buttons, (QStringList{"0: 空闲/0/线路0", "1: 空闲/0/线路1"}));
    EXPECT_TRUE(s.engine.isPolling());
}

TEST(EngineStartup, WithoutLinesSampleRowsMoveToTodayAndNothingPolls)
{
    // This setup loads the sample rows that carry the 'demo' mark and that the checks below
    // re-date.
    StartupFixture f(DatabaseSetup{true, {}});
    // The first-run flag is set, yet no dialog opens, because there is no line to set up.
    f.conf.writeString("other", "first", "1");
    ASSERT_GT(f.count("select count(*) from call_info where preserve8='demo'"), 0);
    ASSERT_GT(f.count("select count(*) from orders where presave8='demo'"), 0);
    // A row without the demo mark is left alone. It keeps its old start_time, as the last check
    // shows.
    f.folder.exec(
        "insert into call_info(call_id,start_time,preserve8) values(9001,'2020-01-01 08:00:00','')");

    Start s(f.context, f.clock, 0);
    ASSERT_TRUE(s.startup.StartEngine(s.windows));
    EXPECT_EQ(s.bar.buttons, QStringList{"no device"});
    EXPECT_EQ(s.engine.LineCount(), 0);
    EXPECT_FALSE(s.engine.isPolling());
    // Beyond the engine not polling, not even one timer was armed on the virtual clock.
    EXPECT_EQ(f.clock.activeTimers(), 0);
    EXPECT_EQ(s.firstRunDialogs, 0); // nothing to set up without a line

    // The clock's current time. Every demo row in the three tables is re-stamped to exactly this
    // value.
    const QString now = "2026-01-05 09:00:00";
    EXPECT_EQ(f.count("select count(*) from call_info where preserve8='demo' and start_time<>?", {now}), 0);
    EXPECT_EQ(f.count("select count(*) from orders where presave8='demo' and sale_time<>?", {now}), 0);
    EXPECT_EQ(f.count("select count(*) from SmsRecordTable where client_no=-888 and SmsTime<>?", {now}), 0);
    EXPECT_EQ(f.folder.scalar("select start_time from call_info where call_id=9001").toString(),
              "2020-01-01 08:00:00");
}

TEST(EngineStartup, BoxChosenBySerialOpensOnlyForThatSerial)
{
    const struct
    {
        const char* machinePart;
        int serial;
        int lines;
    } cases[] = {
        {"0", 123, 2},                     // any box
        {"1", SimVoiceBox::SerialBase, 2}, // the chosen box is there
        {"1", 123, 0},                     // the chosen box is not there: no device
    };
    for (const auto& c : cases) {
        StartupFixture f;
        // DeviceSelect 0 takes whatever box is there. With 1, the box's serial must equal
        // DeviceSerial. The simulated box reports SerialBase, so 123 opens nothing.
        f.values.DeviceSelect = QString(c.machinePart).toInt();
        f.values.DeviceSerial = c.serial;
        Start s(f.context, f.clock, 2);
        ASSERT_TRUE(s.startup.StartEngine(s.windows));
        EXPECT_EQ(s.engine.LineCount(), c.lines) << c.machinePart << "/" << c.serial;
        // The device counts as open, and the poll runs, only when at least one line was found.
        EXPECT_EQ(s.engine.DeviceOpen(), c.lines > 0);
        EXPECT_EQ(s.engine.isPolling(), c.lines > 0);
    }
}

TEST(EngineStartup, LinesRunOnTheirSettingsWithTheModeSuffix)
{
    StartupFixture f;
    // speedoff and speedhang reach every channel as setLocalTelSpeed calls with offHook 1 and 0,
    // and inprenbr is copied into the engine settings.
    f.conf.writeString("other", "speedoff", "3");
    f.conf.writeString("other", "speedhang", "4");
    f.conf.writeString("other", "inprenbr", "9");
    { // provision lines 1 and 2, then change their rows as the settings dialog would have
        Start s(f.context, f.clock, 2);
        ASSERT_TRUE(s.startup.StartEngine(s.windows));
    }
    // Per line, conf_id 12 sets SpeechMode, 10 sets RingFile (trimmed, as ' ring.wav ' shows), 13
    // sets RejectEnabled ('1' on, '0' off) and 9 sets RingSoundEnabled.
    f.folder.exec("update sysconfig set conf_value='2' where line_no=2 and conf_id=12");
    f.folder.exec("update sysconfig set conf_value=' ring.wav ' where line_no=2 and conf_id=10");
    f.folder.exec("update sysconfig set conf_value='0' where line_no=2 and conf_id=13");
    f.folder.exec("update sysconfig set conf_value='yes' where line_no=2 and conf_id=9");
    f.folder.exec("update sysconfig set conf_value='1' where line_no=1 and conf_id=12");
    f.folder.exec("update sysconfig set conf_value='1' where line_no=1 and conf_id=13");

    Start s(f.context, f.clock, 2);
    ASSERT_TRUE(s.startup.StartEngine(s.windows));
    const LineRecord& one = s.engine.line(0);
    const LineRecord& two = s.engine.line(1);
    EXPECT_EQ(one.SpeechMode, 1);
    EXPECT_TRUE(one.RejectEnabled);
    EXPECT_EQ(two.SpeechMode, 2);
    EXPECT_EQ(two.RingFile, "ring.wav");
    EXPECT_FALSE(two.RejectEnabled);
    EXPECT_TRUE(two.RingSoundEnabled); // anything but "0" is on
    EXPECT_EQ(s.display.buttonHistory, (QStringList{"0: 空闲" + LineEngine::modeSuffix(1) + "/0",
                                                    "1: 空闲" + LineEngine::modeSuffix(2) + "/0"}));

    EXPECT_EQ(s.engine.settings().inprenbr, "9");
    // With no datapath set, the data folder is the program folder, and recordings go in its
    // wavefile/ sub-folder.
    EXPECT_EQ(s.engine.settings().RecordFolder, f.folder.path() + "wavefile/");
    for (int channel : {0, 1}) {
        const QStringList calls = s.box->callLog(channel);
        EXPECT_TRUE(calls.contains("setLocalTelSpeed 3 offHook=1")) << channel;
        EXPECT_TRUE(calls.contains("setLocalTelSpeed 4 offHook=0")) << channel;
        EXPECT_TRUE(calls.contains("setOffHookType 0")) << channel;
    }
}

TEST(EngineStartup, FirstRunOpensTheSettingsDialogOnlyWhenAsked)
{
    for (const char* first : {"1", "0"}) {
        StartupFixture f;
        f.conf.writeString("other", "first", first);
        Start s(f.context, f.clock, 1);
        ASSERT_TRUE(s.startup.StartEngine(s.windows));
        // Only "1" opens the settings dialog, and then once; "0" opens none.
        EXPECT_EQ(s.firstRunDialogs, QString(first) == "1" ? 1 : 0) << first;
    }
}

TEST(EngineStartup, NextCallIdFollowsTheLog)
{
    StartupFixture f;
    f.folder.exec("insert into call_info(call_id,start_time) values(41,'2026-01-01 10:00:00')");
    Start s(f.context, f.clock, 1);
    ASSERT_TRUE(s.startup.StartEngine(s.windows));
    // The next call id is one past the highest stored id: 41 gives 42.
    EXPECT_EQ(s.engine.NextCallId(), 42);
}

TEST(EngineStartup, DataFolderFallsBackOrStopsTheStart)
{
    StartupFixture f;
    QDir(f.folder.path()).mkpath("shop/recordings");
    const QString absolute = f.folder.path() + "shop/recordings";
    const struct
    {
        QString datapath;
        QString expected;
    } cases[] = {
        {"0", f.folder.path()},                // the default names no folder: program folder
        {"missing", f.folder.path()},          // relative and missing: program folder
        {" shop ", f.folder.path() + "shop/"}, // relative to the program folder, trimmed
        {absolute, absolute + "/"},
        {f.folder.path() + "nowhere", f.folder.path()}, // absolute and missing
    };
    // The same fixture is used for every case, and only datapath changes between starts. Each
    // start must still create the three sub-folders under the folder it settles on.
    for (const auto& c : cases) {
        f.conf.writeString("other", "datapath", c.datapath);
        Start s(f.context, f.clock, 1);
        ASSERT_TRUE(s.startup.StartEngine(s.windows)) << c.datapath.toStdString();
        EXPECT_EQ(s.startup.settings().DataFolder, c.expected) << c.datapath.toStdString();
        for (const char* sub : {"backup", "wavefile", "docs"})
            EXPECT_TRUE(QDir(c.expected + sub).exists()) << sub;
        EXPECT_EQ(s.engine.settings().RecordFolder, c.expected + "wavefile/");
    }

    // A file in the way of a sub-folder: the start stops before the poll.
    QDir(f.folder.path()).mkpath("blocked");
    // A plain file named wavefile stops the sub-folder from being made. StartEngine then returns
    // false after one message, before the poll starts.
    QFile blocker(f.folder.path() + "blocked/wavefile");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    f.conf.writeString("other", "datapath", "blocked");
    Start s(f.context, f.clock, 1);
    EXPECT_FALSE(s.startup.StartEngine(s.windows));
    EXPECT_EQ(s.messages, QStringList{"无法创建" + f.folder.path() + "blocked/wavefile/目录"});
    EXPECT_FALSE(s.engine.isPolling());
}

TEST(EngineStartup, LowFreeSpaceWarnsOrOpensTheCleanUp)
{
    const QString warning = "磁盘空间不足,请使用admin用户登录该系统,清理声音文件";
    const struct
    {
        qint64 free;
        int userId;
        // False leaves openRecordingCleanup empty, which plays a program without that dialog.
        bool cleanupDialog; // the clean-up dialog exists
        bool warned;
        int cleanups;
    } cases[] = {
        {51, 1, true, false, 0}, // above the threshold of 50
        {50, 1, true, true, 0},  // at the threshold: a non-administrator is warned
        {10, 0, true, false, 1}, // the administrator cleans up
        {10, 0, false, true, 0}, // without the clean-up dialog the administrator is warned too
        {-1, 1, true, false, 0}, // not on a mounted volume: no check
    };
    for (const auto& c : cases) {
        StartupFixture f;
        f.values.CurrentUserId = c.userId;
        int cleanups = 0;
        StartupHooks hooks;
        hooks.freeSpace = [&](const QString& folder) {
            // Free space is asked for the recording folder, not the data folder itself.
            EXPECT_EQ(folder, f.folder.path() + "wavefile/");
            return c.free;
        };
        if (c.cleanupDialog)
            hooks.openRecordingCleanup = [&] { ++cleanups; };
        Start s(f.context, f.clock, 1, hooks);
        ASSERT_TRUE(s.startup.StartEngine(s.windows));
        EXPECT_EQ(s.messages.contains(warning), c.warned) << c.free << "/" << c.userId;
        EXPECT_EQ(cleanups, c.cleanups) << c.free << "/" << c.userId;
    }
}

TEST(EngineStartup, RealVolumeBelowAnImpossibleThresholdWarns)
{
    StartupFixture f;
    f.values.CurrentUserId = 3;
    // A negative result would skip the check, so the test first makes sure this volume gives a
    // real figure.
    ASSERT_GE(EngineStartup::freeSpaceMb(f.folder.path()), 0);
    f.conf.writeString("other", "freespace", "2000000000");
    // The fourth hook is freeSpace, so the real volume query is used in place of the fixed value.
    // The threshold of 2000000000 is above any real volume, and user 3 is not the administrator,
    // so the warning must appear.
    Start s(f.context, f.clock, 1, StartupHooks{{}, {}, {}, &EngineStartup::freeSpaceMb});
    ASSERT_TRUE(s.startup.StartEngine(s.windows));
    EXPECT_EQ(s.messages, QStringList{"磁盘空间不足,请使用admin用户登录该系统,清理声音文件"});
}

TEST(EngineStartup, ShutdownClosesTheBoxAndDropsOldCalendarEntries)
{
    StartupFixture f;
    // Today is 2026-01-05; 90 days earlier is 2025-10-07.
    f.folder.exec("insert into date_info(ID,Start,Caption) values"
                  "(1,'2025-10-06 23:00:00','older'),(2,'2025-10-07 00:00:00','at the bound'),"
                  "(3,'2025-10-07 10:00:00','same day, later'),(4,'2026-01-04 09:00:00','recent')");
    Start s(f.context, f.clock, 2);
    ASSERT_TRUE(s.startup.StartEngine(s.windows));
    ASSERT_TRUE(s.box->isOpen());

    s.startup.ShutdownEngine();
    // A second shutdown does nothing more. The windows are destroyed only once.
    s.startup.ShutdownEngine();
    EXPECT_FALSE(s.box->isOpen());
    EXPECT_FALSE(s.engine.isPolling());
    EXPECT_EQ(s.windows.destroyed, 1);
    EXPECT_EQ(f.count("select count(*) from date_info where ID in (1,2)"), 0);
    EXPECT_EQ(f.count("select count(*) from date_info where ID in (3,4)"), 2);
}

TEST(EngineStartup, AFailedCalendarCleanUpIsReported)
{
    StartupFixture f;
    Start s(f.context, f.clock, 1);
    ASSERT_TRUE(s.startup.StartEngine(s.windows));
    // Dropping the table makes the calendar clean-up fail during shutdown. It is then reported in
    // one message, and the box is still closed.
    f.folder.exec("drop table date_info");
    s.startup.ShutdownEngine();
    ASSERT_EQ(s.messages.size(), 1);
    EXPECT_TRUE(s.messages.first().startsWith("无法清理过期的日程记录")) << s.messages.first().toStdString();
    EXPECT_FALSE(s.box->isOpen());
}

TEST(EngineStartup, RingingSimulatedLineShowsOnTheStatusBar)
{
    StartupFixture f;
    Start s(f.context, f.clock, 2);
    ASSERT_TRUE(s.startup.StartEngine(s.windows));
    ASSERT_TRUE(s.box->startCall(1, "13912345678"));
    f.clock.advance(LineEngine::PollIntervalMs);
    ASSERT_FALSE(s.display.statusHistory.isEmpty());
    EXPECT_TRUE(s.display.statusHistory.last().startsWith("线路2-"))
        << s.display.statusHistory.last().toStdString();
    EXPECT_TRUE(s.display.buttonHistory.last().startsWith("1:"))
        << s.display.buttonHistory.last().toStdString();
}

TEST(EngineStartup, RowsLeftByTheLastRunAreStoredAtStart)
{
    StartupFixture f;
    CallRecord row;
    row.call_id = 9041;
    row.call_tel = "13912345678";
    row.start_time = row.end_time = f.clock.now();
    CallRecoveryFile::Contents left;
    left.waiting = {row};
    // A recovery file holding one row that was never stored stands for the previous run.
    ASSERT_TRUE(CallRecoveryFile(f.folder.path()).write(left));
    Start s(f.context, f.clock, 1);
    ASSERT_TRUE(s.startup.StartEngine(s.windows));
    EXPECT_EQ(f.count("select count(*) from call_info where call_id=9041 and call_tel='13912345678'"), 1);
    // The recovered id is counted when the next call id is chosen. Once the row is stored and
    // reported on the status bar, the recovery file is removed.
    EXPECT_EQ(s.engine.NextCallId(), 9042);
    EXPECT_TRUE(s.display.statusHistory.contains("已补存上次未保存的1条通话记录"));
    EXPECT_FALSE(QFile::exists(CallRecoveryFile(f.folder.path()).path()));
}
