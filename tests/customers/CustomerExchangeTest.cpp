// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/Clock.h"
#include "customers/exchange/CustomerExport.h"
#include "customers/exchange/CustomerGroups.h"
#include "customers/exchange/CustomerImport.h"
#include "support/TempDataFolder.h"
#include "support/TestWorkbooks.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Each Shop empties the customer tables and creates one top-level group, 老客户. Its id is where
// every import below stores customers. The optional from create is dereferenced without a check.
struct Shop
{
    TempDataFolder folder;
    VirtualClock clock;
    int group = 0;
    Shop()
    {
        folder.exec("delete from cust_phone");
        folder.exec("delete from cust_info");
        folder.exec("delete from cust_group");
        group = *CustomerGroups::create(folder.db(), QStringLiteral("老客户"), CustomerGroups::TopLevel, nullptr);
    }
    QSqlDatabase db() const { return folder.db(); }
    int count(const QString& sql) const { return folder.scalar(sql).toInt(); }
    // "name|sex|addr|tel/type,tel/type" of every customer, in id order.
    QStringList customers() const
    {
        // Each customer becomes one line: name, sex ('-' when null), address, and its numbers as
        // Tel/type in insertion order.
        QStringList list;
        QSqlQuery q(folder.db());
        q.exec("select cust_id, cust_name, coalesce(sex,'-'), addr, (select group_concat(Tel||'/'||type, ',') from "
               "(select Tel, type from cust_phone p where p.cust_id=c.cust_id order by rowid)) from cust_info c "
               "order by cust_id");
        while (q.next())
            list << QStringList{q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                                q.value(4).toString()}
                        .join(u'|');
        return list;
    }
    // Reading and storing are separate steps. When read fails, store is not called, and the error
    // holds read's message. Numbers already owned by a customer are skipped unless the caller asks
    // otherwise.
    std::optional<CustomerImport::Result> import(const QString& path, QString* error,
                                                 CustomerImport::TakenNumbers taken = CustomerImport::TakenNumbers::Skip)
    {
        const auto rows = CustomerImport::read(path, error);
        if (!rows)
            return std::nullopt;
        return CustomerImport::store(db(), clock, *rows, group, taken, error);
    }
};

// Builds one sheet with the exchange layout's headings. Every cell is a string, as a user-edited
// workbook would hold it.
Workbook::Sheet sheetOf(const QList<QStringList>& rows)
{
    Workbook::Sheet sheet;
    sheet.name = QStringLiteral("客户");
    sheet.headings = ExchangeLayout::headings();
    for (const QStringList& r : rows) {
        QVariantList cells;
        for (const QString& c : r)
            cells << c;
        sheet.rows << cells;
    }
    return sheet;
}

// The four cells after the address are left empty, so phone numbers start at the eighth column.
// The import reads that layout by position.
QStringList row(const QString& name, const QString& sex, const QStringList& phones, const QString& addr = "五一路1号")
{
    QStringList cells{name, sex, addr, "", "", "", ""};
    cells << phones;
    return cells;
}

} // namespace

TEST(CustomerImport, ReadsTheLayoutByPositionIntoTheChosenGroup)
{
    // The expected results show these rules: names are trimmed; 女 maps to 1, 男 to 0, and 先生 to
    // null; numbers keep only their digits and get type -1. A row with a name but no number is
    // stored without numbers. A row with neither is discarded and counted. Each stored number must
    // have if_ext 0 and tel_rev set.
    Shop shop;
    const QString path = shop.folder.file("in.xlsx");
    ASSERT_TRUE(TestWorkbooks::writeXlsx(
        path, {sheetOf({row(" 王芳 ", "女", {"", "", "138-0000-0001"}),    // only the third mobile column
                        row("李雷", "先生", {"0591 8765 4321", "", "", "139 0000 0002"}),
                        row("张三", "男", {}),                              // no numbers: none stored
                        row("", "", {}, "只有地址")})}));                  // no name, no number: discarded
    QString error;
    const auto result = shop.import(path, &error);
    ASSERT_TRUE(result) << error.toStdString();
    EXPECT_EQ(result->stored, 3);
    EXPECT_EQ(result->discardedCount(), 1);
    EXPECT_EQ(shop.customers(), (QStringList{"王芳|1|五一路1号|13800000001/-1",
                                             "李雷|-|五一路1号|059187654321/-1,13900000002/-1", "张三|0|五一路1号|"}));
    EXPECT_EQ(shop.count(QStringLiteral("select count(*) from cust_info where group_id=%1").arg(shop.group)), 3);
    EXPECT_EQ(shop.count("select count(*) from cust_phone where if_ext=0 and tel_rev is not null"), 3);
    EXPECT_TRUE(CustomerImport::summary(*result, "老客户").startsWith("成功导入3条数据,存放在老客户 分组下!\r丢弃1条数据"));
}

TEST(CustomerImport, NumbersThatAlreadyBelongToACustomerAreSkippedOrImportedOnRequest)
{
    Shop shop;
    const QString path = shop.folder.file("in.csv");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("客户名称,性别,送餐地址,送餐地址2,附近街道,地图方位,备注一,电话一\n"
            "甲,男,A,,,,,13800000001\n"
            "乙,男,B,,,,,13800000001\n" // the same number as the row before
            "丙,女,C,,,,,13900000009\n");
    f.close();
    shop.folder.exec("insert into cust_info(cust_id, cust_name) values(50, '老王')");
    shop.folder.exec("insert into cust_phone(cust_id, Tel, tel_rev) values(50, '13900000009', '90000000931')");

    const auto rows = CustomerImport::read(path, nullptr);
    ASSERT_TRUE(rows);
    const auto taken = CustomerImport::takenNumbers(shop.db(), *rows, nullptr);
    ASSERT_EQ(taken.size(), 2);
    EXPECT_EQ(taken.at(0).row, 1);
    EXPECT_EQ(taken.at(1).owner, "老王");
    EXPECT_TRUE(CustomerImport::takenSummary(*rows, taken).contains("第3行"));

    const auto skipped = CustomerImport::store(shop.db(), shop.clock, *rows, shop.group,
                                               CustomerImport::TakenNumbers::Skip, nullptr);
    ASSERT_TRUE(skipped);
    EXPECT_EQ(skipped->stored, 1);
    EXPECT_EQ(skipped->skipped, 2);
    // These deletes remove what the Skip run stored, keeping only 老王. The ImportAnyway run then
    // stores all three rows, even though 丙's number still belongs to 老王 and 乙 repeats 甲's number.
    shop.folder.exec("delete from cust_info where cust_id<>50");
    shop.folder.exec("delete from cust_phone where cust_id<>50");
    const auto all = CustomerImport::store(shop.db(), shop.clock, *rows, shop.group,
                                           CustomerImport::TakenNumbers::ImportAnyway, nullptr);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->stored, 3);
}

TEST(CustomerImport, ABrokenFileOrAFailingStoreLeavesTheCustomersAsTheyWere)
{
    Shop shop;
    shop.folder.exec("insert into cust_info(cust_id, cust_name) values(7, '老王')");
    QString error;
    const QString broken = shop.folder.file("broken.xlsx");
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file starts with a zip signature, but the rest is not a workbook, so read must fail with
    // a message.
    f.write("PK\x03\x04 not really a workbook");
    f.close();
    EXPECT_FALSE(shop.import(broken, &error));
    EXPECT_FALSE(error.isEmpty());

    const QString path = shop.folder.file("in.xlsx");
    ASSERT_TRUE(TestWorkbooks::writeXlsx(path, {sheetOf({row("甲", "男", {"1"}), row("乙", "男", {"13800000002"})})}));
    // The second customer's number cannot be stored, as on a full disk.
    shop.folder.exec("CREATE TEMP TRIGGER fail BEFORE INSERT ON cust_phone WHEN new.Tel='13800000002' "
                     "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    // The trigger aborts the second customer's number. Expecting only 老王 afterwards means that 甲,
    // stored before the failure, is undone as well, so a failed store changes nothing.
    EXPECT_FALSE(shop.import(path, &error));
    EXPECT_EQ(shop.customers(), QStringList{"老王|-||"});

    const QString empty = shop.folder.file("empty.xlsx");
    ASSERT_TRUE(TestWorkbooks::writeXlsx(empty, {sheetOf({})}));
    EXPECT_FALSE(shop.import(empty, &error));
    EXPECT_TRUE(error.contains("没有可以导入的客户")) << error.toStdString();
}

TEST(CustomerExport, EveryFormatWritesTheLayoutAndTheFirstNineNumbersWithoutChangingTheDatabase)
{
    Shop shop;
    const int sub = *CustomerGroups::create(shop.db(), "分店", shop.group, nullptr);
    const int other = *CustomerGroups::create(shop.db(), "其他", CustomerGroups::TopLevel, nullptr);
    // Customer 1 is in the chosen group and customer 2 in its sub-group, so both are exported.
    // Customer 3 is in an unrelated top-level group and is left out, which gives the count of 2.
    // mp1 is snapshotted to show that the export writes nothing back to cust_info.
    shop.folder.exec(QStringLiteral("insert into cust_info(cust_id, cust_name, sex, addr, group_id, mp1) values"
                                    "(1, '王<芳>', 1, '五一路1号', %1, 'old copy'), (2, '李雷', null, 'A\tB', %2, ''),"
                                    "(3, '外人', 0, '', %3, '')")
                         .arg(shop.group)
                         .arg(sub)
                         .arg(other));
    // The arg call pads i to four digits, giving 13800000001 to 13800000011. Only the first nine
    // of these eleven numbers reach the file.
    for (int i = 1; i <= 11; ++i)
        shop.folder.exec(QStringLiteral("insert into cust_phone(cust_id, Tel) values(1, '1380000%1')").arg(i, 4, 10, QChar('0')));
    shop.folder.exec("insert into cust_phone(cust_id, Tel) values(2, '059187654321')");
    const QString before = shop.folder.scalar("select group_concat(mp1, ',') from cust_info").toString();

    CustomerExport::Scope scope;
    scope.all = false;
    scope.group = shop.group;
    const QString xlsx = shop.folder.file("out.xlsx");
    ASSERT_EQ(CustomerExport::run(shop.db(), scope, CustomerExport::Format::Excel, xlsx, nullptr), 2);
    EXPECT_EQ(QFileInfo(xlsx).permissions() & 0x0077, 0); // private: no group or other bits
    // Each line read back is sheet name, zero-based row index, then the cells joined by '|'. Row 0
    // holds the headings. Sex 1 is written as 女 and null as 未知, and the four empty cells sit
    // between the address and the first number.
    const QStringList read = TestWorkbooks::readAll(xlsx);
    ASSERT_EQ(read.size(), 3);
    EXPECT_EQ(read.at(0), "客户资料|0|" + ExchangeLayout::headings().join('|'));
    EXPECT_TRUE(read.at(1).startsWith("客户资料|1|王<芳>|女|五一路1号|||||13800000001|"));
    EXPECT_TRUE(read.at(1).endsWith("|13800000009")); // the tenth and eleventh are left out
    EXPECT_TRUE(read.at(2).startsWith("客户资料|2|李雷|未知|A\tB|"));
    EXPECT_EQ(shop.folder.scalar("select group_concat(mp1, ',') from cust_info").toString(), before);

    const QString txt = shop.folder.file("out.txt");
    ASSERT_EQ(CustomerExport::run(shop.db(), {}, CustomerExport::Format::Text, txt, nullptr), 3);
    QFile t(txt);
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    const QByteArray text = t.readAll();
    // The text format starts with a UTF-8 byte order mark and separates columns with tabs, so a
    // tab inside an address is written as a space.
    EXPECT_TRUE(text.startsWith("\xEF\xBB\xBF客户名称\t性别"));
    EXPECT_TRUE(text.contains("李雷\t未知\tA B\t")); // a tab inside a cell never moves the columns

    const QString html = shop.folder.file("out.html");
    ASSERT_TRUE(CustomerExport::run(shop.db(), {}, CustomerExport::Format::Html, html, nullptr));
    QFile h(html);
    ASSERT_TRUE(h.open(QIODevice::ReadOnly));
    EXPECT_TRUE(h.readAll().contains("<td>王&lt;芳&gt;</td>"));

    const QString xml = shop.folder.file("out.xml");
    ASSERT_TRUE(CustomerExport::run(shop.db(), {}, CustomerExport::Format::Xml, xml, nullptr));
    QFile x(xml);
    ASSERT_TRUE(x.open(QIODevice::ReadOnly));
    const QByteArray xmlText = x.readAll();
    // Either form is accepted because '>' may appear escaped or unescaped in XML text, while '<'
    // must be escaped.
    EXPECT_TRUE(xmlText.contains("<客户名称>王&lt;芳></客户名称>") || xmlText.contains("<客户名称>王&lt;芳&gt;</客户名称>"));
}

TEST(CustomerExport, ExportedFilesImportBackAsTheSameCustomers)
{
    Shop shop;
    shop.folder.exec(QStringLiteral("insert into cust_info(cust_id, cust_name, sex, addr, group_id) values"
                                    "(1, '王芳', 1, '五一路1号', %1), (2, '李雷', 0, '八一路', %1)")
                         .arg(shop.group));
    shop.folder.exec("insert into cust_phone(cust_id, Tel, type) values(1, '13800000001', -1), (1, '059187654321', -1),"
                     "(2, '13900000002', -1)");
    const QStringList original = shop.customers();
    // Each format is written, the customers are emptied, and the file is imported back. The names,
    // sexes, addresses, numbers and the -1 type must all come back unchanged.
    for (CustomerExport::Format format : {CustomerExport::Format::Excel, CustomerExport::Format::Text}) {
        const QString path = shop.folder.file("round." + CustomerExport::suffix(format));
        ASSERT_TRUE(CustomerExport::run(shop.db(), {}, format, path, nullptr));
        shop.folder.exec("delete from cust_phone");
        shop.folder.exec("delete from cust_info");
        QString error;
        ASSERT_TRUE(shop.import(path, &error)) << error.toStdString();
        EXPECT_EQ(shop.customers(), original) << CustomerExport::suffix(format).toStdString();
    }
}

TEST(CustomerExport, AFileThatCannotBeWrittenIsReportedAndTheOldOneKept)
{
    Shop shop;
    shop.folder.exec("insert into cust_info(cust_id, cust_name) values(1, '王芳')");
    QString error;
    EXPECT_FALSE(CustomerExport::run(shop.db(), {}, CustomerExport::Format::Text,
                                     shop.folder.file("no/such/folder/out.txt"), &error));
    EXPECT_TRUE(error.startsWith("无法写入文件")) << error.toStdString();

    const QString path = shop.folder.file("kept.xlsx");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // The cancel flag is already set when the run starts, so the Excel export must fail. The file
    // that was already there must still hold its old bytes afterwards.
    std::atomic<bool> cancel{true};
    Workbook::Control control;
    control.cancel = &cancel;
    EXPECT_FALSE(CustomerExport::run(shop.db(), {}, CustomerExport::Format::Excel, path, &error, control));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old");
}

TEST(CustomerGroups, PathsAreCreatedOnceAndNamesCheckedAmongSiblings)
{
    Shop shop;
    // ensurePath creates the missing levels under 老客户 once, and a second call returns the same id.
    // path lists the names from the top down. subtree of 老客户 counts the group itself plus VIP and
    // 月结, which makes 3.
    const auto a = CustomerGroups::ensurePath(shop.db(), {"老客户", "VIP", "月结"}, nullptr);
    ASSERT_TRUE(a);
    EXPECT_EQ(CustomerGroups::ensurePath(shop.db(), {"老客户", "VIP", "月结"}, nullptr), a);
    EXPECT_EQ(CustomerGroups::path(shop.db(), *a), (QStringList{"老客户", "VIP", "月结"}));
    EXPECT_EQ(CustomerGroups::subtree(shop.db(), shop.group).size(), 3);
    QString error;
    // Names are compared after trimming among siblings: " 老客户 " clashes with the existing
    // top-level 老客户, and a blank name is refused.
    EXPECT_FALSE(CustomerGroups::create(shop.db(), " 老客户 ", CustomerGroups::TopLevel, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(CustomerGroups::create(shop.db(), "  ", CustomerGroups::TopLevel, &error));
    // A loop written by another tool never hangs the walk.
    shop.folder.exec(QStringLiteral("update cust_group set parent_group=%1 where group_id=%2").arg(*a).arg(shop.group));
    // Making 老客户's parent its own grandchild creates a cycle. Both walks must still end, bounded
    // by the group count or MaxDepth.
    EXPECT_LE(CustomerGroups::subtree(shop.db(), shop.group).size(), 3);
    EXPECT_LE(CustomerGroups::path(shop.db(), *a).size(), CustomerGroups::MaxDepth);
}
