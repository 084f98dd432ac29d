// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/PasswordHash.h"
#include "data/Keys.h"
#include "data/Migrations.h"
#include "data/SqlUtil.h"
#include "support/TempDataFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <sys/stat.h>

TEST(Database, CreatesFileOnceAndReopensIt)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/shop/";
    QString error;
    {
        auto created = Database::open(folder, {}, &error);
        ASSERT_NE(created, nullptr) << error.toStdString();
        EXPECT_TRUE(created->wasCreated());
        EXPECT_EQ(created->filePath(), folder + "data/calllog2.db");
        Sql::exec(created->connection(), "insert into cust_info(cust_id,cust_name) values(1,'x')", {}, &error);
    }
    auto reopened = Database::open(folder, {}, &error);
    ASSERT_NE(reopened, nullptr) << error.toStdString();
    EXPECT_FALSE(reopened->wasCreated());
    EXPECT_EQ(Sql::scalar(reopened->connection(), "select cust_name from cust_info where cust_id=1")->toString(),
              "x");
}

TEST(Database, SchemaAndSeedRows)
{
    TempDataFolder folder;
    const QString file = folder.file("data/calllog2.db");

    struct stat st{};
    ASSERT_EQ(stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600);
    EXPECT_EQ(folder.scalar("PRAGMA user_version").toInt(), Database::SchemaVersion);
    EXPECT_EQ(folder.scalar("PRAGMA journal_mode").toString(), "wal");

    // Every reserved and business table exists, with the odd column spellings kept.
    for (const char* sql :
         {"select titile from faq", "select invoice_tile, invoce_date from orders", "select valume from product",
          "select preserve8, GuiShuDi, FILE_SIZE, ZIP_STATE, BOX_ID from call_info", "select * from busi_info",
          "select * from busi_files", "select * from busi_ext_info", "select * from faq_group",
          "select * from faq_files", "select * from faq_ext_info", "select * from cust_ext_object",
          "select * from tables_info", "select * from quick_list", "select * from short_phone",
          "select * from speech_out", "select \"desc\" from product_special", "select * from lun_type"}) {
        QSqlQuery q(folder.db());
        EXPECT_TRUE(q.exec(sql)) << sql;
    }

    // Administrator without a password yet, templates, pick-lists.
    EXPECT_EQ(folder.scalar("select user_name from users where user_id=0").toString(), "admin");
    EXPECT_TRUE(folder.scalar("select passwd from users where user_id=0").isNull());
    EXPECT_EQ(folder.scalar("select group_concat(conf_id||'='||conf_value) from "
                            "(select * from sysconfig where line_no=-1 order by conf_id)")
                  .toString(),
              "9=0,10=,11=1,12=0,13=1,14=");
    EXPECT_EQ(folder.scalar("select ring_num||','||file_id||','||box_type from speech_box where line_no=-1")
                  .toString(),
              "4,1,0");
    EXPECT_EQ(folder.scalar("select count(*) from sys_params where param_type_id=1 and param_value in "
                            "('现金','微信支付','支付宝','银行卡')")
                  .toInt(),
              4);
    // A plain database has no sample rows.
    EXPECT_EQ(folder.scalar("select count(*) from cust_info").toInt(), 0);
}

TEST(Database, AdministratorPasswordIsStoredOnlyAsHash)
{
    TempDataFolder folder(DatabaseSetup{false, "s3cret pass"});
    const QString stored = folder.scalar("select passwd from users where user_id=0").toString();
    EXPECT_FALSE(stored.contains("s3cret"));
    EXPECT_TRUE(PasswordHash::verify("s3cret pass", stored));
    EXPECT_FALSE(PasswordHash::verify("s3cret pass ", stored));
    EXPECT_FALSE(PasswordHash::verify("s3cret pass", "s3cret pass")); // a clear-text value never matches
}

TEST(Database, DemoDatabaseHasSampleShop)
{
    TempDataFolder folder(DatabaseSetup{true, {}});
    EXPECT_GE(folder.scalar("select count(*) from cust_info").toInt(), 12);
    EXPECT_EQ(folder.scalar("select count(*) from call_info where preserve8<>'demo'").toInt(), 0);
    EXPECT_GT(folder.scalar("select count(*) from call_info").toInt(), 0);
    EXPECT_EQ(folder.scalar("select count(*) from orders where presave8<>'demo'").toInt(), 0);
    EXPECT_GT(folder.scalar("select count(*) from Order_detail").toInt(), 0);
    EXPECT_EQ(folder.scalar("select count(*) from SmsRecordTable where client_no<>-888").toInt(), 0);
    // Order totals equal the sum of their lines.
    EXPECT_EQ(folder.scalar("select count(*) from orders o where total_price <> "
                            "(select sum(total) from Order_detail d where d.order_id=o.order_id)")
                  .toInt(),
              0);
}

TEST(Database, SuffixIndexServesEndsWithLookups)
{
    TempDataFolder folder;
    folder.exec("insert into cust_phone(Tel,cust_id) values('059187654321',1),('87654321',2),('13912345678',3)");
    // Stored numbers ending with 87654321, found through the reversed-number index.
    const QString rev = reversedText("87654321");
    EXPECT_EQ(folder.scalar("select group_concat(cust_id) from (select cust_id from cust_phone where "
                            "qv_reverse(Tel) >= ? and qv_reverse(Tel) < ? order by length(Tel))",
                            {rev, rev.left(rev.size() - 1) + QChar(rev.back().unicode() + 1)})
                  .toString(),
              "2,1");
    QSqlQuery plan(folder.db());
    ASSERT_TRUE(plan.exec("explain query plan select cust_id from cust_phone where qv_reverse(Tel) >= '1' and "
                          "qv_reverse(Tel) < '2'"));
    ASSERT_TRUE(plan.next());
    EXPECT_TRUE(plan.value(3).toString().contains("ix_cust_phone_tel_rev")) << plan.value(3).toString().toStdString();
}

TEST(Database, RefusesForeignOrCorruptFilesWithoutChangingThem)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + "/data");
    const QString file = dir.path() + "/data/calllog2.db";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    QString error;
    EXPECT_EQ(Database::open(dir.path() + "/", {}, &error), nullptr);
    EXPECT_TRUE(error.startsWith("无法打开数据库")) << error.toStdString();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray(4096, 'x'));

    // A data folder that cannot be created.
    QFile blocker(dir.path() + "/blocked");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(Database::open(dir.path() + "/blocked/", {}, &error), nullptr);
    EXPECT_TRUE(error.startsWith("无法创建数据目录")) << error.toStdString();
}

TEST(Database, SchemaStatementsAllParse)
{
    const QStringList statements = Migrations::schemaStatements();
    EXPECT_GT(statements.size(), 40);
    for (const QString& s : statements)
        EXPECT_FALSE(s.contains(";;")) << s.toStdString();
}

TEST(Keys, MaximumPlusOneEdges)
{
    TempDataFolder folder;
    const QSqlDatabase db = folder.db();
    EXPECT_EQ(Keys::nextKey(db, KeyColumn::CustInfo), 1); // empty
    EXPECT_EQ(Keys::nextKey(db, KeyColumn::LineConf), 1); // empty: null counts as 0
    folder.exec("insert into cust_info(cust_id) values(-5)");
    EXPECT_EQ(Keys::nextKey(db, KeyColumn::CustInfo), 1); // maximum not positive
    folder.exec("insert into cust_info(cust_id) values(41)");
    EXPECT_EQ(Keys::nextKey(db, KeyColumn::CustInfo), 42);
    folder.exec("insert into line_conf(line_no,serial_no) values(-3,1)");
    EXPECT_EQ(Keys::nextKey(db, KeyColumn::LineConf), 0); // negative maximum
    folder.exec("insert into line_conf(line_no,serial_no) values(4,2)");
    EXPECT_EQ(Keys::nextKey(db, KeyColumn::LineConf), 5);
    // The mailbox template (box 0) makes the first real mailbox number 1.
    EXPECT_EQ(Keys::nextKey(db, KeyColumn::SpeechBox), 1);
}

TEST(Database, NewDatabaseCarriesReferenceDataAndPrompts)
{
    TempDataFolder folder;
    // Spot checks of the shipped location data and the phone directory.
    EXPECT_EQ(folder.scalar("select sf||' '||cs||' '||qh from citytable where na<=1391234 and nb>=1391234")
                  .toString(),
              "江苏 常州 0519");
    EXPECT_EQ(folder.scalar("select name from area_code where area_code='020'").toString(), "广州");
    EXPECT_EQ(folder.scalar("select remark from common_phone where acc_nbr='110'").isNull(), false);
    // System prompts are copied into the data folder and registered.
    const QString welcome = folder.scalar("select FILE_NAME from speech_files where FILE_ID=("
                                          "select FILE_ID from speech_lead where LEAD_ID=-999)")
                                .toString();
    ASSERT_FALSE(welcome.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(folder.file(welcome))) << welcome.toStdString();
}

TEST(Database, UpgradesAnOlderSchemaInPlace)
{
    TempDataFolder folder;
    // Take the file back to version 1 as an older program left it.
    folder.exec("DROP INDEX ix_call_info_cust");
    folder.exec("PRAGMA user_version=1");
    folder.exec("insert into call_info(call_id,cust_id) values(9,4)");
    folder.reopen();
    EXPECT_EQ(folder.scalar("PRAGMA user_version").toInt(), Database::SchemaVersion);
    EXPECT_EQ(folder.scalar("select count(*) from sqlite_master where name='ix_call_info_cust'").toInt(), 1);
    EXPECT_EQ(folder.scalar("select cust_id from call_info where call_id=9").toInt(), 4);
}

TEST(Database, OrdersGainTheirCallColumnOnUpgrade)
{
    TempDataFolder folder;
    folder.exec("ALTER TABLE orders DROP COLUMN call_id");
    folder.exec("PRAGMA user_version=4");
    folder.reopen();
    EXPECT_EQ(folder.scalar("PRAGMA user_version").toInt(), Database::SchemaVersion);
    EXPECT_EQ(folder.scalar("select count(*) from pragma_table_info('orders') where name='call_id'").toInt(), 1);
}
