// SPDX-License-Identifier: GPL-3.0-or-later
// "短信查询": the query over a half-open range of days with literal searches, and the row actions.
#include "common/ui/HistoryComboBox.h"
#include "common/ui/Prompter.h"
#include "sms/SmsRecordLog.h"
#include "sms/SmsRecordModel.h"
#include "sms/ui/SmsCustomerPage.h"
#include "sms/ui/TfrmQrySms.h"
#include "support/TempDataFolder.h"

#include <QAction>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

struct SmsRecordsFixture
{
    SmsRecordsFixture()
    {
        // Rows 4 and 2 sit one second before and one second after the days of 3 and 4 January,
        // which rows 1 and 3 fall inside. The names with a quote, "%" and "_" check that searches
        // treat them as plain text.
        folder.exec("delete from SmsRecordTable");
        const struct
        {
            int index;
            const char* time;
            const char* name;
            const char* number;
            const char* content;
        } rows[] = {
            {1, "2026-01-04 23:59:59", "O'Neil", "13800138000", "明天~见"},
            {2, "2026-01-05 00:00:00", "100%_张", "13900139000", "到了"},
            {3, "2026-01-03 12:00:00", "李四", "13800138000", "好"},
            {4, "2026-01-02 23:59:59", "王五", "13700137000", "早了一秒"},
        };
        // Bound parameters store the quote and the "%" exactly as written.
        for (const auto& r : rows)
            folder.exec(
                "insert into SmsRecordTable(SmsIndex,SmsTime,Name,PhoneNumber,SmsContent,Status,CommName) "
                "values(?,?,?,?,?,'接收','/dev/ttyUSB0')",
                {r.index, QString::fromUtf8(r.time), QString::fromUtf8(r.name), QString::fromUtf8(r.number),
                 QString::fromUtf8(r.content)});
    }
    TempDataFolder folder;
    ScopedScriptedPrompter prompter;
};

// Returns the SmsIndex of each model row in display order, so expectations can be plain lists of
// numbers.
QList<qint64> indexes(const SmsRecordModel& model)
{
    QList<qint64> list;
    for (int i = 0; i < model.rowCount(); ++i)
        list << model.rowAt(i)->SmsIndex;
    return list;
}

TEST(SmsRecordsView, DaysAreHalfOpenAndTextsAreLiteral)
{
    SmsRecordsFixture f;
    SmsRecordModel model(f.folder.db());
    struct Case
    {
        QString name, number;
        QList<qint64> expected;
    };
    // The range is always 3 to 4 January. With both texts empty, rows 1 and 3 remain; row 4 falls
    // one second before the range and row 2 on the first second after it.
    const QList<Case> cases = {
        {"", "", {1, 3}}, // 3 to 4 January: the first second of the 5th is outside
        {"o'n", "", {1}}, // a quote is searched as itself, ASCII letters in any case
        {"", "1380", {1, 3}},    {"李", "13800138000", {3}},
        {"%", "", {}}, // "%" matches itself, not everything
        {"' or '1'='1", "", {}},
    };
    for (const Case& c : cases) {
        SmsRecordCriteria criteria{QDate(2026, 1, 3), QDate(2026, 1, 4), c.name, c.number};
        ASSERT_TRUE(model.setCriteria(criteria));
        EXPECT_EQ(indexes(model), c.expected) << c.name.toStdString() << "/" << c.number.toStdString();
        // The total count follows the filter, not the whole table.
        EXPECT_EQ(model.totalRows(), c.expected.size());
    }
    // On 5 January only row 2's name starts with "100%_", and the "%" and "_" match only
    // themselves.
    ASSERT_TRUE(model.setCriteria({QDate(2026, 1, 5), QDate(2026, 1, 5), "100%_", ""}));
    EXPECT_EQ(indexes(model), QList<qint64>{2});
}

TEST(SmsRecordsView, ActionsFollowTheRowAndTheUser)
{
    SmsRecordsFixture f;
    // The hook reads administrator at each call, so changing the flag later in the test changes
    // what the view allows.
    bool administrator = false;
    QStringList composed;
    SmsRecordHooks hooks;
    // With today fixed at 5 January, the start date defaults to seven days earlier, 29 December
    // 2025.
    hooks.today = [] { return QDate(2026, 1, 5); };
    hooks.isAdministrator = [&administrator] { return administrator; };
    hooks.sendAgain = [&composed](QWidget*, const QString& number, const QString& text) {
        composed << number + "|" + text;
    };
    TfrmQrySms view(f.folder.db(), hooks);
    EXPECT_EQ(view.startDate()->date(), QDate(2025, 12, 29));
    EXPECT_EQ(view.printTitle(), "2025-12-29至2026-01-05 的短信记录");
    // Searching by number counts rows 1 and 3, and the search text goes to the top of the number
    // history.
    view.numberBox()->setEditText("1380");
    view.btFindClick();
    EXPECT_EQ(view.footerText(), "短信总条数:2");
    EXPECT_EQ(view.numberBox()->itemText(0), "1380");

    // The current row is row 1, as the composed text below shows.
    view.grid()->setCurrentIndex(view.model()->index(0, 0));
    view.prepareContextMenu();
    EXPECT_TRUE(view.menuEntry("acSendAgain")->isEnabled());
    EXPECT_FALSE(view.menuEntry("acDial")->isEnabled()); // no dialling handed in
    EXPECT_FALSE(view.menuEntry("acDelete")->isEnabled());
    view.menuEntry("acSendAgain")->trigger();
    view.menuEntry("acReply")->trigger();
    // The stored "~" goes back into the composer as the line break it was.
    EXPECT_EQ(composed, QStringList({"13800138000|明天\n见", "13800138000|"}));

    // Not the administrator: nothing is deleted even when asked directly.
    f.prompter.answers = {true};
    // A Yes answer is prepared, yet without administrator rights all 4 rows remain.
    view.deleteRecords();
    EXPECT_EQ(f.folder.scalar("select count(*) from SmsRecordTable").toInt(), 4);

    administrator = true;
    view.prepareContextMenu();
    EXPECT_TRUE(view.menuEntry("acDelete")->isEnabled());
    view.grid()->selectAll();
    // As administrator, a No answer still deletes nothing.
    f.prompter.answers = {false};
    view.deleteRecords();
    EXPECT_EQ(f.folder.scalar("select count(*) from SmsRecordTable").toInt(), 4);
    f.prompter.answers = {true};
    // Yes deletes the two found rows, 4 - 2 = 2 remain, and the refreshed view shows none.
    view.deleteRecords();
    EXPECT_EQ(f.folder.scalar("select count(*) from SmsRecordTable").toInt(), 2);
    EXPECT_EQ(view.footerText(), "短信总条数:0");
}

TEST(SmsRecordsView, ACustomersMessagesBothWaysNewestFirst)
{
    SmsRecordsFixture f;
    // Row 5 is an outgoing message to 13800138000 and the newest row of all.
    f.folder.exec("insert into SmsRecordTable(SmsIndex,SmsTime,Name,PhoneNumber,SmsContent,Status,CommName) "
                  "values(5,'2026-01-06 08:00:00','','13800138000','已送达','发送成功','/dev/ttyUSB0')");
    // The padded number is trimmed and the repeated one adds no rows. Ordered newest first this
    // gives 5 (6 Jan), 1 (4 Jan), 3 (3 Jan), 4 (2 Jan); row 2 belongs to another number.
    const QList<SmsRecordRow> rows =
        SmsRecordLog::forNumbers(f.folder.db(), {"13800138000", " 13700137000 ", "13800138000"}, 10);
    QList<qint64> order;
    for (const SmsRecordRow& r : rows)
        order << r.SmsIndex;
    EXPECT_EQ(order, QList<qint64>({5, 1, 3, 4}));
    // The last argument caps the number of rows returned.
    EXPECT_EQ(SmsRecordLog::forNumbers(f.folder.db(), {"13800138000"}, 2).size(), 2);
    EXPECT_TRUE(SmsRecordLog::forNumbers(f.folder.db(), {}, 10).isEmpty());
}

} // namespace

namespace {

TEST(SmsCustomerPage, ListsTheMessagesOfEveryNumberOfTheCustomer)
{
    SmsRecordsFixture f;
    f.folder.exec("delete from cust_phone");
    // Customer 7 has a mobile and a number of type -1, and both are searched, giving rows 1 and 3
    // for the mobile and row 4 for the other.
    f.folder.exec(
        "insert into cust_phone(Tel, type, cust_id) values('13800138000', 1, 7), ('13700137000', -1, 7)");
    QWidget parent;
    auto* page = qobject_cast<QTableWidget*>(smsCustomerPage(f.folder.db(), &parent, 7));
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->rowCount(), 3);
    EXPECT_EQ(page->item(0, 0)->text(), "2026-01-04 23:59:59");
    EXPECT_EQ(page->item(2, 1)->text(), "13700137000");
    // The page shows the content as stored, with "~" left unchanged.
    EXPECT_EQ(page->item(0, 3)->text(), "明天~见");
    // A caller who is no customer.
    EXPECT_EQ(qobject_cast<QTableWidget*>(smsCustomerPage(f.folder.db(), &parent, -999))->rowCount(), 0);
}

} // namespace
