// SPDX-License-Identifier: GPL-3.0-or-later
// The recording clean-up window: the date rule, the sizes, and deletion that only ever touches
// the recordings folder.
#include "maintenance/RecordingCleanup.h"
#include "MaintenanceRig.h"
#include "common/ui/Prompter.h"
#include "maintenance/ui/TFrmClrFiles.h"
#include "telephony/RecordingPaths.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Gives the window no database handle here, because the window takes its database as its first
// constructor argument. The data folder comes from the shop, and "now" is fixed at 2007-04-20
// 09:00, so the date box has a known starting day.
MaintenanceServices servicesFor(const RecordingShop& shop)
{
    MaintenanceServices services;
    services.database = nullptr;
    const QString data = shop.folder.path();
    // The lambda captures a copy of the path, so the path stays valid after this function returns.
    services.dataFolder = [data] { return data; };
    services.now = [] { return QDateTime(QDate(2007, 4, 20), QTime(9, 0)); };
    return services;
}

// Total size is 1.25 + 0.5 + 0.25 + 2.0 + 3.0 = 7.00 MB. Choosing 12 April ticks the first three
// rows, every call that started up to 00:00:00 on that day.
TEST(RecordingCleanup, ADateTicksTheOldestRecordingsUpToThatDayAtMidnight)
{
    RecordingShop shop;
    const struct
    {
        const char* start;
        double size;
        // Whether the row is ticked once the date box is set to 12 April.
        bool tickedFor12April;
    } calls[] = {
        {"2007-04-10 08:00:00", 1.25, true}, {"2007-04-11 23:59:59", 0.5, true},
        {"2007-04-12 00:00:00", 0.25, true}, // at 00:00 on the day still counts
        {"2007-04-12 00:00:01", 2.0, false}, {"2007-04-13 10:00:00", 3.0, false},
    };
    // Ids run 1 to 5 in start-time order, and each call's recording is wavefile/<id>.wav.
    int id = 1;
    for (const auto& c : calls) {
        shop.folder.exec(
            "insert into call_info(call_id, start_time, cust_name, call_tel, if_record, rec_file, "
            "FILE_SIZE) values(?, ?, '张三', '13900000000', 1, ?, ?)",
            {id, c.start, QString("wavefile/%1.wav").arg(id), c.size});
        ++id;
    }
    // if_record is 0 here, so this row is left out of the window even though it is the oldest
    // call.
    shop.folder.exec("insert into call_info(call_id, start_time, if_record, rec_file) "
                     "values(99, '2007-04-01 00:00:00', 0, 'wavefile/99.wav')"); // no recording: not listed

    ScopedScriptedPrompter prompter;
    TFrmClrFiles window(shop.folder.db(), servicesFor(shop));
    ASSERT_EQ(window.rows().size(), 5);
    EXPECT_EQ(window.totalText(), "所有文件大小合计(MB)：       7.00");
    // With nothing selected, the selected-size text has a different format from the padded one
    // shown after ticking.
    EXPECT_EQ(window.selectedText(), "选中文件大小(MB)：0.0");
    EXPECT_EQ(window.dateBox()->date(), QDate(2007, 4, 20));
    // The date box stays disabled until its check box is ticked.
    EXPECT_FALSE(window.dateBox()->isEnabled());

    window.dateCheck()->setChecked(true);
    window.dateBox()->setDate(QDate(2007, 4, 12));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(window.rows().at(i).ticked, calls[i].tickedFor12April) << calls[i].start;
    // The ticked rows give 1.25 + 0.5 + 0.25 = 2.00 MB.
    EXPECT_EQ(window.selectedText(), "选中文件大小(MB)：       2.00");

    // The marking stops at the first later row, even if an earlier one follows it.
    QList<RecordingCleanup::Row> rows = window.rows();
    // After the swap the order is 10 Apr, 12 Apr 00:00:01, 12 Apr 00:00:00, 11 Apr. tickBefore
    // ticks row 0 and stops at row 1, so row 2 stays unticked although its day qualifies.
    rows.swapItemsAt(1, 3);
    RecordingCleanup::tickBefore(rows, QDate(2007, 4, 12));
    EXPECT_EQ(QList<bool>({rows[0].ticked, rows[1].ticked, rows[2].ticked}),
              QList<bool>({true, false, false}));

    // Ticking everything gives the full 7.00 MB. Clearing and then ticking only row 4 (13 April,
    // 3.0 MB) gives 3.00.
    window.tickAll(true);
    EXPECT_EQ(window.selectedText(), "选中文件大小(MB)：       7.00");
    window.tickAll(false);
    window.setTicked(4, true);
    EXPECT_EQ(window.selectedText(), "选中文件大小(MB)：       3.00");
}

// Rows 1 to 3 are inside wavefile and get cleared. Row 4 is an absolute path elsewhere and row 5
// climbs out with "..", so both are refused and their files are kept.
TEST(RecordingCleanup, DeletesOnlyInsideTheRecordingsFolder)
{
    RecordingShop shop;
    shop.addRecordedCall(1, "wavefile/1.wav", 100);
    // Size 0 with an mp3 and a leftover wav of the same name; deleting the row must remove both
    // files.
    shop.addRecordedCall(2, "wavefile/2.mp3", 0);
    shop.writeBytes("wavefile/2.mp3", "mp3");
    shop.writeWave("wavefile/2.wav", 100); // left beside its mp3 by a cut-off conversion
    // The row has no file on disk, yet it is still cleared like the others.
    shop.addCallRow(3, "wavefile/3.wav");  // its file is gone already
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath("keep.wav");
    QFile(outside).open(QIODevice::WriteOnly);
    shop.addCallRow(4, outside);
    shop.addCallRow(5, "wavefile/../data/calllog2.db");

    ScopedScriptedPrompter prompter;
    TFrmClrFiles window(shop.folder.db(), servicesFor(shop));
    window.tickAll(true);
    window.btDeleteClick();

    // Cleared rows have if_record reset to 0.
    for (int id : {1, 2, 3})
        EXPECT_EQ(shop.folder.scalar("select if_record from call_info where call_id=?", {id}).toInt(), 0)
            << id;
    // Refused rows keep if_record 1.
    for (int id : {4, 5})
        EXPECT_EQ(shop.folder.scalar("select if_record from call_info where call_id=?", {id}).toInt(), 1)
            << id;
    for (const char* gone : {"wavefile/1.wav", "wavefile/2.mp3", "wavefile/2.wav"})
        EXPECT_FALSE(QFileInfo::exists(shop.file(gone))) << gone;
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_TRUE(QFileInfo::exists(shop.file("data/calllog2.db")));
    ASSERT_EQ(window.rows().size(), 2) << "refused rows stay, still ticked";
    EXPECT_TRUE(window.rows().at(0).ticked);
    // Both refused rows are reported in a single message.
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_TRUE(prompter.shown.at(0).contains("不在录音文件夹中"));
}

// A path counts only if it resolves inside data + "wavefile". The folder itself, a "wavefilex"
// prefix, "..", a symlink out and an empty path all fail. A file that does not exist yet still
// counts.
TEST(RecordingPaths, OnlyPathsThatResolveIntoTheRecordingsFolderAreInIt)
{
    RecordingShop shop;
    const QString data = shop.folder.path();
    QTemporaryDir elsewhere;
    // A symlink inside wavefile that points elsewhere; a path through it resolves outside the
    // folder.
    QFile::link(elsewhere.path(), shop.file("wavefile/link"));
    const struct
    {
        QString path;
        bool inside;
    } cases[] = {
        {data + "wavefile/1.wav", true},
        {data + "wavefile/missing.wav", true},
        {data + "wavefile", false},
        {data + "wavefile/../data/calllog2.db", false},
        {data + "wavefile/link/x.wav", false},
        {data + "wavefilex/1.wav", false},
        {"/etc/passwd", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RecordingPaths::isInsideRecordings(data, c.path), c.inside) << c.path.toStdString();
}

} // namespace
