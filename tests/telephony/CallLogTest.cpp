// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/SqlUtil.h"
#include "support/TempDataFolder.h"
#include "telephony/CallLog.h"
#include "telephony/CallLogModel.h"
#include "telephony/CallLogRepository.h"
#include "telephony/CallRecordings.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A call_info row the way the line engine stores it.
struct Call
{
    // The defaults give a call of type 0, status 1, 30 seconds, not recorded, with customer id
    // -999. Positional initialisation lets a test override only the leading fields it needs.
    int id;
    QString start; // "yyyy-MM-dd HH:mm:ss"
    QString tel;
    QString name = {};
    int type = 0;
    int status = 1;
    // A QVariant, so a row can also be stored with a NULL duration.
    QVariant dur = 30;
    int record = 0;
    QString recFile = {};
    QVariant custId = -999;
};

// The start time doubles as end_time, line_no is always 1, and remark and GuiShuDi are empty
// strings. The values bind in the order of the column list.
void store(const TempDataFolder& folder, const Call& c)
{
    folder.exec("insert into call_info(call_id, start_time, end_time, call_tel, cust_name, call_type, status, "
                "call_dur, if_record, rec_file, cust_id, line_no, remark, GuiShuDi) "
                "values(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, '', '')",
                {c.id, c.start, c.start, c.tel, c.name, c.type, c.status, c.dur, c.record, c.recFile, c.custId});
}

// Runs the SQL and bound values of CallLog::query and returns call_id in result order, so cases
// compare the ordering as well. An SQL error fails the test, but whatever was read is still
// returned.
QList<int> idsOf(const CallLogCriteria& criteria, const TempDataFolder& folder)
{
    QString error;
    const BoundQuery q = CallLog::query(criteria);
    QSqlQuery rows = Sql::select(folder.db(), q.sql, q.values, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    QList<int> ids;
    while (rows.next())
        ids << CallLog::readRow(rows).call_id;
    return ids;
}

// Creates the missing parent folders, then a 4-byte file. If the open fails, the ASSERT ends this
// helper and fails the test.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("RIFF");
}

} // namespace

TEST(CallLogTexts, DurationsTypesAndStates)
{
    // Under a minute is plain seconds; from 60 up there are only minutes and seconds, no hours:
    // 3725 = 62*60 + 5. NULL and 0 both give the zero text.
    const QList<QPair<QVariant, QString>> durations = {
        {59, "59秒"}, {60, "1分0秒"}, {3725, "62分5秒"}, {QVariant(), "0秒"}, {0, "0秒"}, {61, "1分1秒"}};
    for (const auto& [seconds, text] : durations)
        EXPECT_EQ(CallLog::durationText(seconds), text) << seconds.toString().toStdString();

    // Type 1 shows the same status text whatever its status. Type 7 takes type 2's type text but
    // type 1's status text.
    const struct
    {
        int type, status;
        const char *typeText, *statusText;
    } rows[] = {{0, 0, "来电", "未接"}, {0, 1, "来电", "已接"}, {0, 2, "来电", "拒接"},
                {1, 0, "呼出", "呼出"}, {1, 1, "呼出", "呼出"}, {2, 0, "留言", "未收听"},
                {2, 1, "留言", "已收听"}, {7, 0, "留言", "呼出"}};
    for (const auto& r : rows) {
        EXPECT_EQ(CallLog::typeText(r.type), QString::fromUtf8(r.typeText)) << r.type;
        EXPECT_EQ(CallLog::statusText(r.type, r.status), QString::fromUtf8(r.statusText)) << r.type << r.status;
    }
}

TEST(CallLogQuery, RangesAndLiteralTextSearches)
{
    TempDataFolder folder;
    // Calls 1 and 5 sit one second before and exactly at the day's bounds, so the range covers
    // whole days and nothing beyond them.
    store(folder, {1, "2026-03-01 23:59:59", "13900000001", "张三"});
    store(folder, {2, "2026-03-02 00:00:00", "13900000002", "O'Brien"});
    store(folder, {3, "2026-03-02 12:00:00", "0591-100%", "李_四"});
    store(folder, {4, "2026-03-02 23:59:59", "13900000004", "li si"});
    store(folder, {5, "2026-03-03 00:00:00", "13900000005", "王五"});
    const QDate day(2026, 3, 2);
    const struct
    {
        CallLogCriteria criteria;
        QList<int> ids;
    } cases[] = {
        {{day, day, "", ""}, {4, 3, 2}},                         // one day, whole, newest first
        {{day.addDays(-1), day.addDays(1), "", ""}, {5, 4, 3, 2, 1}},
        {{day, day, "O'Brien", ""}, {2}},                        // a single quote is just a character
        {{day, day, "  o'b ", ""}, {2}},                         // trimmed, ASCII case ignored
        {{day, day, "", "100%"}, {3}},                           // "%" matches itself only
        {{day, day, "_", ""}, {3}},                              // so does "_"
        {{day, day, "LI", "0004"}, {4}},                         // both texts
        {{day, day, "张三", ""}, {}},                             // outside the range
        {{day, day.addDays(-1), "", ""}, {}},                    // end before start
    };
    // Each case is compared with order, and results come newest first.
    for (const auto& c : cases)
        EXPECT_EQ(idsOf(c.criteria, folder), c.ids)
            << c.criteria.name.toStdString() << "/" << c.criteria.number.toStdString();
}

TEST(CallLogModel, ReadsLazilyCountsAllAndTakesLoggedCallsInPlace)
{
    TempDataFolder folder;
    // Fifty more calls than one batch, so the first fetch must stop short and the total must still
    // count them all.
    const int calls = CallLogModel::BatchSize + 50;
    // Call i starts 8:00 plus 10*i seconds, so a higher id is newer, and row 0 holds id `calls`.
    for (int i = 1; i <= calls; ++i)
        store(folder, {i, QDateTime(QDate(2026, 3, 2), QTime(8, 0)).addSecs(i * 10).toString("yyyy-MM-dd HH:mm:ss"),
                       "1390000" + QString::number(i)});
    CallLogModel model(folder.db());
    ASSERT_TRUE(model.setCriteria({QDate(2026, 3, 2), QDate(2026, 3, 2), "", ""}));
    EXPECT_EQ(model.rowCount(), CallLogModel::BatchSize);
    EXPECT_EQ(model.totalRows(), calls);
    EXPECT_EQ(model.rowAt(0)->call_id, calls);
    model.fetchAll();
    EXPECT_EQ(model.rowCount(), calls);
    EXPECT_FALSE(model.canFetchMore({}));

    // A call logged by the engine: between the rows of its time, counted; one of another day is not.
    CallRecord record;
    record.call_id = 9999;
    // This start is 08:01:45. Ids 11 to `calls` start at 08:01:50 or later, which makes calls - 10
    // rows ahead of it, so it lands at index calls - 10.
    record.start_time = QDateTime(QDate(2026, 3, 2), QTime(8, 0)).addSecs(105);
    record.end_time = record.start_time.addSecs(5);
    record.call_tel = "13811112222";
    record.cust_id.reset(); // stored without a customer
    record.cust_name = "不该显示";
    ASSERT_TRUE(model.addCall(CallLogRow::fromRecord(record)));
    EXPECT_EQ(model.totalRows(), calls + 1);
    const int at = calls - 10; // after the rows that started at 08:01:50 or later
    EXPECT_EQ(model.rowAt(at)->call_id, 9999);
    // With cust_id unset, the row reads back -999 and an empty name, even though cust_name was
    // filled in.
    EXPECT_EQ(model.rowAt(at)->cust_id, -999);
    EXPECT_EQ(model.rowAt(at)->cust_name, "");
    // One day later falls outside the criteria: addCall refuses the row, and the total stays the
    // same.
    record.start_time = record.start_time.addDays(1);
    EXPECT_FALSE(model.addCall(CallLogRow::fromRecord(record)));
    EXPECT_EQ(model.totalRows(), calls + 1);

    // Missed calls are marked for the yellow rows; the record column is a check box.
    store(folder, {10000, "2026-03-02 20:00:00", "1", "", 0, 0, 0, 1, "wavefile/1.wav"});
    // After the refresh, call 10000 at 20:00 is the newest row, so it is row 0. Its type 0 and
    // status 0 give the missed role, and its if_record 1 gives Checked.
    ASSERT_TRUE(model.refresh());
    const QModelIndex top = model.index(0, CallLogModel::Name);
    EXPECT_TRUE(top.data(CallLogModel::MissedRole).toBool());
    EXPECT_EQ(model.index(0, CallLogModel::Record).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(model.index(0, CallLogModel::Status).data().toString(), "未接");
    // Row 1 is an ordinary call with status 1, so it is not marked missed.
    EXPECT_FALSE(model.index(1, 0).data(CallLogModel::MissedRole).toBool());
}

TEST(CallLogDelete, RowsGoInOneStepWithTheirRecordingsAndTellWhetherTodayChanged)
{
    TempDataFolder folder;
    store(folder, {1, "2026-03-01 10:00:00", "1", "", 0, 1, 30, 1, "wavefile/1.wav"});
    // The stored name has spaces around it, yet 2.mp3 still goes, so the name is trimmed before
    // use.
    store(folder, {2, "2026-03-02 10:00:00", "2", "", 0, 1, 30, 1, " wavefile/2.wav "});
    // A recording that does not exist does not make the delete fail.
    store(folder, {3, "2026-03-02 11:00:00", "3", "", 0, 1, 30, 1, "wavefile/3.wav"}); // file missing
    touch(folder.file("wavefile/1.wav"));
    touch(folder.file("wavefile/1.mp3")); // compressed copy of the same call
    touch(folder.file("wavefile/2.mp3"));
    touch(folder.file("wavefile/9.wav")); // another call's recording
    CallLogModel model(folder.db());
    ASSERT_TRUE(model.setCriteria({QDate(2026, 3, 1), QDate(2026, 3, 2), "", ""}));
    const auto row = [&](int id) {
        for (int r = 0; r < model.rowCount(); ++r)
            if (model.rowAt(r)->call_id == id)
                return *model.rowAt(r);
        return CallLogRow();
    };
    const QDate today(2026, 3, 2);
    QString error;
    // The result tells whether a row dated `today` went: call 1 is from the day before, so false;
    // calls 2 and 3 are from today, so true.
    EXPECT_EQ(CallLog::deleteCalls(folder.db(), folder.path(), {row(1)}, today, &error), std::optional<bool>(false));
    EXPECT_FALSE(QFile::exists(folder.file("wavefile/1.wav")));
    EXPECT_FALSE(QFile::exists(folder.file("wavefile/1.mp3")));
    EXPECT_EQ(CallLog::deleteCalls(folder.db(), folder.path(), {row(2), row(3)}, today, &error),
              std::optional<bool>(true));
    EXPECT_FALSE(QFile::exists(folder.file("wavefile/2.mp3")));
    // Only files named by the deleted rows go; another call's recording stays.
    EXPECT_TRUE(QFile::exists(folder.file("wavefile/9.wav")));
    EXPECT_EQ(folder.scalar("select count(*) from call_info").toInt(), 0);

    // A failing delete keeps the rows and their recordings.
    store(folder, {4, "2026-03-02 12:00:00", "4", "", 0, 1, 30, 1, "wavefile/4.wav"});
    touch(folder.file("wavefile/4.wav"));
    ASSERT_TRUE(model.refresh());
    const CallLogRow four = row(4);
    // The trigger aborts every delete. The call returns no value and the recording is still there,
    // so files are removed only after the rows are gone.
    folder.exec("create trigger no_delete before delete on call_info begin select raise(abort, 'locked'); end");
    EXPECT_FALSE(CallLog::deleteCalls(folder.db(), folder.path(), {four}, today, &error).has_value());
    EXPECT_TRUE(QFile::exists(folder.file("wavefile/4.wav")));
    EXPECT_EQ(folder.scalar("select count(*) from call_info").toInt(), 1);
}

// rec_file is text any tool may have written: deleting a call removes a file only inside the
// recordings folder, whatever the name says, and names every file it left.
TEST(CallLogDelete, RecordingsOutsideTheRecordingsFolderAreRefusedNeverDeleted)
{
    TempDataFolder folder;
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath("secret.wav");
    touch(outside);
    touch(folder.file("notes.wav"));
    touch(folder.file("wavefile/8.wav"));
    // A link inside the recordings folder that points to a file outside it.
    ASSERT_TRUE(QFile::link(outside, folder.file("wavefile/7.wav")));
    struct Case
    {
        QString recFile;
        QString file; // the file the row names, which must survive
    };
    // Each case names a file outside the recordings folder in a different way: climbing out with
    // "..", going in and back out, an absolute path, another folder of the program, or a link.
    const Case cases[] = {
        {QDir(folder.path()).relativeFilePath(outside), outside}, // "../…/secret.wav"
        {"wavefile/../notes.wav", folder.file("notes.wav")},
        {outside, outside},
        {"data/calllog2.db", folder.file("data/calllog2.db")},
        {"wavefile/../data/calllog2.db", folder.file("data/calllog2.db")},
        {"wavefile/7.wav", folder.file("wavefile/7.wav")}, // a link out of the folder
    };
    int id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recFile.toStdString());
        store(folder, {id, "2026-03-01 10:00:00", "1", "", 0, 1, 30, 1, c.recFile});
        CallLogRow row;
        row.call_id = id++;
        // The row is built by hand rather than read from the model, so rec_file reaches
        // deleteCalls exactly as stored.
        row.start_time = "2026-03-01 10:00:00";
        row.if_record = 1;
        row.rec_file = c.recFile;
        QString error;
        QStringList refused;
        // The delete itself still succeeds and the row goes; only the file is left, and it is
        // reported once in `refused`.
        ASSERT_TRUE(
            CallLog::deleteCalls(folder.db(), folder.path(), {row}, QDate(2026, 3, 2), &error, &refused));
        EXPECT_EQ(folder.scalar("select count(*) from call_info where call_id=?", {row.call_id}).toInt(), 0);
        // For the link case, exists() follows the link, so isSymLink() also checks that the link
        // itself survives.
        EXPECT_TRUE(QFileInfo(c.file).exists() || QFileInfo(c.file).isSymLink());
        EXPECT_EQ(refused.size(), 1) << refused.join(", ").toStdString();
    }
    EXPECT_TRUE(QFile::exists(outside));
    // A recording inside the folder still goes.
    CallLogRow inside;
    inside.call_id = 99;
    inside.if_record = 1;
    inside.rec_file = "wavefile/8.wav";
    QString error;
    QStringList refused;
    ASSERT_TRUE(
        CallLog::deleteCalls(folder.db(), folder.path(), {inside}, QDate(2026, 3, 2), &error, &refused));
    EXPECT_FALSE(QFile::exists(folder.file("wavefile/8.wav")));
    EXPECT_TRUE(refused.isEmpty());
}

TEST(CallLogSpecialList, ReplacesTheNumbersRowAndKeepsTheListOnFailure)
{
    TempDataFolder folder;
    folder.exec("insert into spec_phone(tel, cust_id, cust_name, type) values('139', 5, 'old', 0)");
    folder.exec("insert into spec_phone(tel, cust_id, cust_name, type) values('139', 5, 'old', 2)");
    QString error;
    // Only the type 0 row for "139" is replaced, now with customer -999; the type 2 row keeps
    // customer 5.
    ASSERT_TRUE(CallLog::addNumberToSpecialList(folder.db(), "139", -999, "", SpecialList::DoNotRecord, &error));
    EXPECT_EQ(folder.scalar("select group_concat(cust_id||'/'||type, ',') from spec_phone where tel='139' "
                            "order by type").toString(),
              "-999/0,5/2");
    // With inserts blocked, adding to the type 2 list fails, and the existing type 2 row is still
    // there: the old row goes only together with a successful insert.
    folder.exec("create trigger no_insert before insert on spec_phone begin select raise(abort, 'full'); end");
    EXPECT_FALSE(CallLog::addNumberToSpecialList(folder.db(), "139", 7, "x", SpecialList::Blacklist, &error));
    EXPECT_EQ(folder.scalar("select count(*) from spec_phone where tel='139' and type=2").toInt(), 1);
}

TEST(UnreturnedCalls, MissedCallsStayUntilTheNumberIsReached)
{
    TempDataFolder folder;
    const QDate today(2026, 3, 2);
    // Call 1 is from the day before.
    store(folder, {1, "2026-03-01 20:00:00", "111", "", 0, 0});              // yesterday
    store(folder, {2, "2026-03-02 09:00:00", "222", "", 0, 0});              // called back later
    store(folder, {3, "2026-03-02 09:30:00", "222", "", 1, 1});
    store(folder, {4, "2026-03-02 10:00:00", "333", "", 0, 0});              // called in again, answered
    store(folder, {5, "2026-03-02 10:05:00", "333", "", 0, 1});
    store(folder, {6, "2026-03-02 11:00:00", "444", "", 0, 0});              // still waiting
    store(folder, {7, "2026-03-02 10:00:00", "444", "", 1, 0});              // an earlier call doesn't count
    store(folder, {8, "2026-03-02 12:00:00", "555", "", 0, 0});              // rejected later: still waiting
    store(folder, {9, "2026-03-02 12:10:00", "555", "", 0, 2});
    store(folder, {10, "2026-03-02 13:00:00", "", "", 0, 0});                // no number: nobody to call
    store(folder, {11, "2026-03-02 14:00:00", "666", "", 2, 0});             // a voice message
    QString error;
    // Of today's missed calls, 2 is followed by an outgoing call and 4 by an answered incoming
    // one. Call 6 has only an earlier outgoing call, 8 only a rejected one, 10 has no number and
    // 11 is type 2. That leaves 8 and 6, newest first.
    EXPECT_EQ(CallLog::unreturnedCount(folder.db(), today, &error), std::optional<int>(2));
    QList<int> ids;
    for (const CallLogRow& r : CallLog::unreturnedCalls(folder.db(), today, &error))
        ids << r.call_id;
    EXPECT_EQ(ids, (QList<int>{8, 6}));
    // An outgoing call to 444 after call 6, even one with status 0, removes call 6 from the list.
    store(folder, {12, "2026-03-02 15:00:00", "444", "", 1, 0}); // dialled back (even unanswered)
    EXPECT_EQ(CallLog::unreturnedCount(folder.db(), today, &error), std::optional<int>(1));
}

TEST(CallRecordingFiles, Mp3BeforeWaveWhicheverIsStored)
{
    // A .mp3 with the same base name wins over the stored .wav, and vice versa, whatever extension
    // was stored. A missing .mp3 falls back to the .wav; an empty or unmatched name gives no
    // value. An absolute path is reduced to its file name under wavefile/ of the folder. Files
    // from earlier cases stay, but every case uses its own base name.
    TempDataFolder folder;
    const struct
    {
        const char* stored;
        QStringList present;
        const char* expected; // empty: none
    } cases[] = {
        {"wavefile/5.wav", {"wavefile/5.wav", "wavefile/5.mp3"}, "wavefile/5.mp3"},
        {"wavefile/6.mp3", {"wavefile/6.wav", "wavefile/6.mp3"}, "wavefile/6.mp3"},
        {"wavefile/7.mp3", {"wavefile/7.wav"}, "wavefile/7.wav"},
        {"wavefile/8.wav", {}, ""},
        {"", {}, ""},
        {"D:\\Quorvel\\wavefile\\9.wav", {"wavefile/9.wav"}, "wavefile/9.wav"}, // an old absolute path
    };
    for (const auto& c : cases) {
        for (const QString& f : c.present)
            touch(folder.file(f));
        const auto file = CallRecordings::playableFile(folder.path(), QString::fromUtf8(c.stored));
        if (*c.expected)
            EXPECT_EQ(file.value_or("none"), folder.file(QString::fromUtf8(c.expected))) << c.stored;
        else
            EXPECT_FALSE(file.has_value()) << c.stored;
    }

    // Call 20 resolves to 5.mp3, which the first case left behind. Call 21 stores the same name
    // but has if_record 0, and call 22 has no row; both give no value.
    store(folder, {20, "2026-03-02 10:00:00", "1", "", 0, 1, 30, 1, "wavefile/5.wav"});
    store(folder, {21, "2026-03-02 10:00:00", "1", "", 0, 1, 30, 0, "wavefile/5.wav"}); // not recorded
    EXPECT_EQ(recordingFileOfCall(folder.db(), folder.path(), 20).value_or(""), folder.file("wavefile/5.mp3"));
    EXPECT_FALSE(recordingFileOfCall(folder.db(), folder.path(), 21).has_value());
    EXPECT_FALSE(recordingFileOfCall(folder.db(), folder.path(), 22).has_value());
}
