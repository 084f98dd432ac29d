// SPDX-License-Identifier: GPL-3.0-or-later
// The housekeeping the program does by itself: the daily backup with its retention, recordings
// deleted past their time, and the disk forecast.
#include "maintenance/MaintenanceSchedule.h"
#include "MaintenanceRig.h"
#include "common/Clock.h"
#include "common/IniFile.h"
#include "maintenance/DatabaseMaintenance.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(MaintenanceSchedule, SettingsDefaultToADailyBackupKeptFourteenTimesAndRecordingsKeptForGood)
{
    // An empty conf file, so load() can only yield the defaults checked below.
    QTemporaryDir dir;
    IniFile conf(dir.filePath("conf.ini"));
    MaintenanceSettings settings;
    settings.load(conf);
    EXPECT_TRUE(settings.autoBackup);
    EXPECT_EQ(settings.keptBackups, 14);
    EXPECT_EQ(settings.compressAfterDays, 0);
    EXPECT_EQ(settings.deleteAfterDays, 0);

    // Changed values are saved and read back into a second object to show they survive the file
    // round trip.
    settings.backupTime = QTime(22, 30);
    settings.keptBackups = 3;
    settings.deleteAfterDays = 90;
    QString error;
    ASSERT_TRUE(settings.save(conf, &error)) << error.toStdString();
    MaintenanceSettings read;
    read.load(conf);
    EXPECT_EQ(read.backupTime, QTime(22, 30));
    EXPECT_EQ(read.keptBackups, 3);
    EXPECT_EQ(read.deleteAfterDays, 90);
}

TEST(MaintenanceSchedule, TheDailyBackupRunsOnceAfterItsTimeAndKeepsTheNewestOnes)
{
    RecordingShop shop;
    const QString data = shop.folder.path();
    // The backup folder is made first so the older files can be written into it.
    QDir().mkpath(data + "backup");
    // Older automatic backups, and one the owner made, which is never removed.
    for (const char* name : {"calllog_auto_2026-11-01.db", "calllog_auto_2026-11-02.db",
                             "calllog_auto_2026-11-03.db", "calllog_2026-10-01.db"})
        shop.writeBytes(QString("backup/") + name, "old");
    // Two minutes before the backup runs: the test shows it starting at 15:00, with backupTime
    // left at its default.
    VirtualClock clock(QDateTime(QDate(2026, 12, 13), QTime(14, 58)));
    MaintenanceSettings settings;
    // With two kept, the three older automatic files plus today's shrink to the two newest
    // automatic ones (11-03 and 12-13); calllog_2026-10-01.db has no "auto" in its name and stays.
    settings.keptBackups = 2;
    MaintenanceScheduler::Hooks hooks;
    hooks.dataFolder = [data] { return data; };
    hooks.liveFile = [&] { return shop.folder.database().filePath(); };
    hooks.settings = [&] { return settings; };
    QStringList notices;
    hooks.notify = [&](const QString& text) { notices.append(text); };
    MaintenanceScheduler scheduler(shop.folder.db(), clock, hooks);
    scheduler.start();
    // The spy listens before the clock reaches backup time, so the asynchronous finish cannot be
    // missed.
    QSignalSpy finished(&scheduler, &MaintenanceScheduler::backupFinished);

    clock.advance(60'000); // 14:59: not yet
    EXPECT_FALSE(scheduler.isBackingUp());
    clock.advance(60'000); // 15:00
    ASSERT_TRUE(scheduler.isBackingUp());
    // The backup runs in the background; isBackingUp() turned true at 15:00 and the finish is
    // awaited for up to 60 s.
    ASSERT_TRUE(finished.wait(60000));
    // The signal's first argument reports success.
    EXPECT_TRUE(finished.takeFirst().at(0).toBool());
    const QString today = AutomaticBackups::fileFor(data, QDate(2026, 12, 13));
    // An empty problem text means the new backup is a whole database file.
    EXPECT_EQ(databaseFileProblem(today), "");
    EXPECT_EQ(
        QDir(data + "backup").entryList({"*.db"}, QDir::Files),
        QStringList({"calllog_2026-10-01.db", "calllog_auto_2026-11-03.db", "calllog_auto_2026-12-13.db"}));

    // At 15:01 the same day the backup has already run, so no second one starts.
    clock.advance(60'000);
    EXPECT_FALSE(scheduler.isBackingUp()) << "once a day";
    // A backup that succeeds never calls notify.
    EXPECT_TRUE(notices.isEmpty());
}

TEST(MaintenanceSchedule, RecordingsPastTheirTimeAreDeletedWhenTheOwnerAskedForIt)
{
    RecordingShop shop;
    shop.addRecordedCall(1, "wavefile/1.wav", 100);
    shop.addRecordedCall(2, "wavefile/2.wav", 100);
    // Counted back from 2026-12-13, call 1 is 103 days old (30+31+30+12) and call 2 is 12 days
    // old, so a 90-day limit removes only call 1's recording.
    shop.folder.exec("update call_info set start_time='2026-09-01 10:00:00' where call_id=1");
    shop.folder.exec("update call_info set start_time='2026-12-01 10:00:00' where call_id=2");
    VirtualClock clock(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
    MaintenanceSettings settings;
    // With autoBackup off, check() only applies retention, which is why no liveFile hook is set
    // here.
    settings.autoBackup = false;
    MaintenanceScheduler::Hooks hooks;
    const QString data = shop.folder.path();
    hooks.dataFolder = [data] { return data; };
    hooks.settings = [&] { return settings; };
    MaintenanceScheduler scheduler(shop.folder.db(), clock, hooks);

    // check() is called directly: no start() and no clock movement are needed for retention.
    scheduler.check();
    EXPECT_TRUE(QFileInfo::exists(shop.file("wavefile/1.wav"))) << "off by default";
    settings.deleteAfterDays = 90;
    scheduler.check();
    EXPECT_FALSE(QFileInfo::exists(shop.file("wavefile/1.wav")));
    // The call row stays but no longer claims a recording.
    EXPECT_EQ(shop.folder.scalar("select if_record from call_info where call_id=1").toInt(), 0);
    EXPECT_TRUE(QFileInfo::exists(shop.file("wavefile/2.wav")));
    EXPECT_EQ(shop.folder.scalar("select if_record from call_info where call_id=2").toInt(), 1);
}

TEST(MaintenanceSchedule, DiskForecastDividesTheFreeSpaceByTheRecordingsOfADay)
{
    RecordingShop shop;
    const QDateTime now(QDate(2026, 12, 13), QTime(9, 0));
    // With no recording rows there is nothing to divide by, so the forecast is an empty text.
    EXPECT_EQ(RecordingRetention::diskForecast(shop.folder.db(), now, 1000), "")
        << "no recordings: no forecast";
    // 60 MB over the last 30 days: 2 MB a day; an older recording does not count.
    shop.folder.exec("insert into call_info(call_id, start_time, if_record, FILE_SIZE) values"
                     "(1, '2026-12-01 10:00:00', 1, 40), (2, '2026-12-12 10:00:00', 1, 20),"
                     "(3, '2026-10-01 10:00:00', 1, 500)");
    // Calls 1 and 2 fall within the last 30 days (40+20 = 60), call 3 does not; 60/30 = 2 a day,
    // and 1000 free divided by 2 gives the 500 days in the expected text.
    EXPECT_EQ(RecordingRetention::diskForecast(shop.folder.db(), now, 1000),
              "按目前的录音量，磁盘空间还能使用约 500 天");
}

} // namespace
