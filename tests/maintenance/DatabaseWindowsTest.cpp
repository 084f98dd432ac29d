// SPDX-License-Identifier: GPL-3.0-or-later
// The backup, restore and compaction windows: their questions, messages and the end of the
// program after a restore or a compaction.
#include "maintenance/ui/DatabaseWindows.h"
#include "common/ui/Prompter.h"
#include "maintenance/DatabaseMaintenance.h"
#include "support/TempDataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <gtest/gtest.h>

namespace {

// One data folder, a prompter that records the messages shown and returns queued answers, and a
// count of endProgram calls.
struct WindowRig
{
    TempDataFolder folder;
    ScopedScriptedPrompter prompter;
    int ended = 0;

    // The fixed clock of 2026-12-13 23:30 makes the file names predictable:
    // backup/calllog_2026-12-13.db and before-restore-20261213-233000.db.
    MaintenanceServices services()
    {
        MaintenanceServices s;
        s.database = &folder.database();
        const QString data = folder.path();
        s.dataFolder = [data] { return data; };
        s.now = [] { return QDateTime(QDate(2026, 12, 13), QTime(23, 30)); };
        // Counts end requests instead of exiting, so the test can check whether a window ended the
        // program.
        s.endProgram = [this] { ++ended; };
        return s;
    }
};

TEST(DatabaseWindows, BackupAsksBeforeReplacingAFileAndSaysHowItWent)
{
    WindowRig rig;
    TFrmBackup window(rig.services());
    const QString target = rig.folder.file("backup/calllog_2026-12-13.db");
    // The box shows native separators, so its text is converted before it is compared with the
    // path.
    EXPECT_EQ(QDir::fromNativeSeparators(window.fileBox()->text()), target);

    QDir().mkpath(rig.folder.file("backup"));
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("older backup");
    }
    // Answering No to the overwrite question must keep the 12-byte "older backup" file.
    rig.prompter.answers = {false};
    window.btBackupClick();
    EXPECT_EQ(rig.prompter.shown, QStringList({"文件已经存在，是否覆盖？"}));
    EXPECT_EQ(QFileInfo(target).size(), 12) << "No leaves the old file";

    rig.prompter.answers = {true};
    window.btBackupClick();
    EXPECT_EQ(rig.prompter.shown.last(), "备份成功！");
    EXPECT_EQ(rig.prompter.captions.last(), "系统提示：");
    EXPECT_EQ(databaseFileProblem(target), "");

    // A failure is reported, never silent.
    window.fileBox()->setText(rig.folder.database().filePath());
    rig.prompter.answers = {true};
    window.btBackupClick();
    EXPECT_TRUE(rig.prompter.shown.last().startsWith("备份失败！"))
        << rig.prompter.shown.last().toStdString();
}

TEST(DatabaseWindows, RestoreRefusesAForeignFileAndEndsTheProgramAfterARestore)
{
    WindowRig rig;
    rig.folder.exec("insert into call_info(call_id) values(1)");
    QString error;
    ASSERT_TRUE(backUpDatabase(rig.folder.database().filePath(),
                               rig.folder.file("backup/calllog_2026-12-01.db"), {}, &error));
    rig.folder.exec("insert into call_info(call_id) values(2)");
    {
        QFile text(rig.folder.file("backup/notes.db"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("not a database");
    }
    TFrmRestore window(rig.services());
    // The list shows both files in the backup folder: row 0 is the real backup and row 1 is
    // notes.db.
    ASSERT_EQ(window.fileList()->count(), 2);

    // Pressing Restore with nothing selected only asks for a selection.
    window.btRestoreClick();
    EXPECT_EQ(rig.prompter.shown.last(), "请选择要恢复的备份文件！");

    window.fileList()->setCurrentRow(1); // notes.db
    window.btRestoreClick();
    EXPECT_TRUE(rig.prompter.shown.last().startsWith("恢复失败，请重新进行恢复操作！"));
    EXPECT_EQ(rig.ended, 0);
    // After the refused notes.db, the program is not ended and the database still holds both
    // calls.
    EXPECT_EQ(rig.folder.scalar("select count(*) from call_info").toInt(), 2);

    window.fileList()->setCurrentRow(0);
    window.btRestoreClick();
    EXPECT_EQ(rig.prompter.shown.last(), "恢复成功,程序将关闭, 请重新运行该程序！");
    EXPECT_EQ(rig.ended, 1);
    EXPECT_EQ(rig.folder.scalar("select count(*) from call_info").toInt(), 1);
    // Restoring row 0 ends the program once, leaves one call, and keeps the previous state under
    // the name from the fixed clock.
    EXPECT_TRUE(QFileInfo::exists(rig.folder.file("backup/before-restore-20261213-233000.db")));
}

TEST(DatabaseWindows, CompactionBacksUpFirstAndEndsTheProgram)
{
    WindowRig rig;
    rig.folder.exec("insert into call_info(call_id) values(1)");
    TFrmCompress window(rig.services());
    // No prompter answers are queued. Compaction writes the dated backup, keeps the call, and ends
    // the program.
    window.btCompressClick();
    EXPECT_EQ(rig.prompter.shown.last(), "整理数据成功, 程序将关闭, 请重新运行该程序!");
    EXPECT_EQ(rig.ended, 1);
    EXPECT_EQ(databaseFileProblem(rig.folder.file("backup/calllog_2026-12-13.db")), "");
    EXPECT_EQ(rig.folder.scalar("select count(*) from call_info").toInt(), 1);
}

} // namespace
