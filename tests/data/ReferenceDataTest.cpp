// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/ReferenceData.h"
#include "support/TempDataFolder.h"

#include <QSqlQuery>
#include <gtest/gtest.h>
#include <memory>

namespace {

// One database loaded once for the whole suite: the tables hold tens of thousands of rows and
// every test only reads them.
class ReferenceDataTest : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite. The rows are deleted first, and then loaded
    // inside one transaction so that all inserts are committed together. The commit is asserted
    // before `loaded` is checked, so the transaction is closed even when loading reported an
    // error. The error text is then printed with the failure.
    static void SetUpTestSuite()
    {
        // The folder is held in a static so every test of the suite reads the same database.
        // TearDownTestSuite releases it after the last test.
        s_folder = std::make_unique<TempDataFolder>();
        QSqlDatabase db = s_folder->db();
        // Start from empty tables whether or not database creation already loaded them.
        for (const char* table : {"citytable", "area_code", "common_phone"})
            s_folder->exec(QStringLiteral("delete from %1").arg(QLatin1String(table)));
        ASSERT_TRUE(db.transaction());
        QString error;
        const bool loaded = loadReferenceData(db, &error);
        ASSERT_TRUE(db.commit());
        ASSERT_TRUE(loaded) << error.toStdString();
    }
    static void TearDownTestSuite() { s_folder.reset(); }

    // Forwards to the folder's scalar query, binding `values` to the `?` placeholders in order.
    static QVariant scalar(const QString& sql, const QVariantList& values = {})
    {
        return s_folder->scalar(sql, values);
    }

    static std::unique_ptr<TempDataFolder> s_folder;
};

std::unique_ptr<TempDataFolder> ReferenceDataTest::s_folder;

// Expected location row for a seven-digit mobile number prefix, with text fields compared as
// UTF-8.
struct MobileCase
{
    int prefix;
    const char* province;
    const char* city;
    const char* areaCode;
    const char* carrier;
};

TEST_F(ReferenceDataTest, MobilePrefixesAreLocatedByTheirRange)
{
    const MobileCase cases[] = {
        {1391234, "江苏", "常州", "0519", "中国移动"},
        {1380013, "北京", "北京", "010", "中国移动"},
        {1860591, "福建", "福州", "0591", "中国联通"},
        {1330591, "福建", "福州", "0591", "中国电信"},
    };
    for (const MobileCase& c : cases) {
        SCOPED_TRACE(c.prefix);
        // The lookup the caller-location routine runs.
        QSqlQuery q(s_folder->db());
        // A row covers a prefix when na <= prefix <= nb. For example, a row with na=1391000 and
        // nb=1391999 matches 1391234.
        q.prepare(QStringLiteral("select sf,cs,qh,lx from citytable where na<=? and nb>=?"));
        q.addBindValue(c.prefix);
        q.addBindValue(c.prefix);
        ASSERT_TRUE(q.exec());
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QString::fromUtf8(c.province));
        EXPECT_EQ(q.value(1).toString(), QString::fromUtf8(c.city));
        EXPECT_EQ(q.value(2).toString(), QString::fromUtf8(c.areaCode));
        EXPECT_EQ(q.value(3).toString(), QString::fromUtf8(c.carrier));
        // A second row for the same prefix means two ranges overlap, so exactly one row must come
        // back.
        EXPECT_FALSE(q.next()) << "prefix lies in more than one range";
    }
}

TEST_F(ReferenceDataTest, NoPrefixLiesInTwoRanges)
{
    // A range whose start is above its end could never match, so it is counted as a fault.
    EXPECT_EQ(scalar("select count(*) from citytable where na>nb").toInt(), 0);
    // Counts pairs where range b starts strictly after a's start but no later than a's end. For
    // example, a=[100,199] with b=[150,250] counts 1. Ranges that share a start are not caught
    // here, which is why the next query exists.
    EXPECT_EQ(scalar("select count(*) from citytable a join citytable b "
                     "on b.na>a.na and b.na<=a.nb")
                  .toInt(),
              0);
    // Catches two ranges that begin at the same na, which the strict `>` of the overlap query lets
    // through.
    EXPECT_EQ(scalar("select count(*) from (select na from citytable group by na having count(*)>1)").toInt(),
              0);
}

TEST_F(ReferenceDataTest, EveryMobileAreaCodeIsAFixedLineCodeOfTheSameProvince)
{
    // Correlated check: each citytable row's area code qh must appear in area_code under the same
    // province sf.
    EXPECT_EQ(scalar("select count(*) from citytable c where not exists "
                     "(select 1 from area_code a where a.area_code=c.qh and a.province=c.sf)")
                  .toInt(),
              0);
}

TEST_F(ReferenceDataTest, EveryProvinceIsCovered)
{
    // The 31 province-level divisions of the mainland: a sample would miss some.
    EXPECT_EQ(scalar("select count(distinct sf) from citytable").toInt(), 31);
    // Both tables must name the same number of distinct provinces. More than 300 area codes shows
    // the fixed-line list is not a small sample.
    EXPECT_EQ(scalar("select count(distinct province) from area_code").toInt(), 31);
    EXPECT_GT(scalar("select count(*) from area_code").toInt(), 300);
}

TEST_F(ReferenceDataTest, TextsFitTheColumnsTheScreensShow)
{
    // SQLite's length() on text counts characters, not UTF-8 bytes, so a two-character Chinese
    // province name measures 2 against the limit of 6.
    EXPECT_LE(scalar("select max(length(sf)) from citytable").toInt(), 6);
    EXPECT_LE(scalar("select max(length(cs)) from citytable").toInt(), 10);
    EXPECT_LE(scalar("select max(length(qh)) from citytable").toInt(), 4);
    EXPECT_LE(scalar("select max(length(lx)) from citytable").toInt(), 18);
    EXPECT_LE(scalar("select max(length(acc_nbr)) from common_phone").toInt(), 30);
    EXPECT_LE(scalar("select max(length(remark)) from common_phone").toInt(), 200);
}

TEST_F(ReferenceDataTest, AreaCodesNameTheirCity)
{
    // 0754, 0755 and 0756 share their first three characters; each keeps its own city.
    const struct
    {
        const char* code;
        const char* name;
        const char* province;
    } cases[] = {
        {"010", "北京", "北京"},  {"020", "广州", "广东"},  {"0591", "福州", "福建"},
        {"0519", "常州", "江苏"}, {"0754", "汕头", "广东"}, {"0755", "深圳", "广东"},
        {"0756", "珠海", "广东"},
    };
    // Each code is matched by exact equality, so 0755 can never return the row of 0754. The second
    // next() catches a code listed twice.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        QSqlQuery q(s_folder->db());
        q.prepare(QStringLiteral("select name,province from area_code where area_code=?"));
        q.addBindValue(QString::fromLatin1(c.code));
        ASSERT_TRUE(q.exec());
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QString::fromUtf8(c.name));
        EXPECT_EQ(q.value(1).toString(), QString::fromUtf8(c.province));
        EXPECT_FALSE(q.next()) << "area code listed twice";
    }
}

TEST_F(ReferenceDataTest, AreaCodesAreUnambiguousForALongestFirstScan)
{
    // Codes are 010/02x or four characters 03xx..09xx, all with the leading 0. No three-character
    // code is the start of a four-character one, so a number matches one code at most.
    EXPECT_EQ(scalar("select count(*) from area_code where area_code not glob '0[1-9]*' "
                     "or length(area_code) not in (3,4)")
                  .toInt(),
              0);
    // Pairs each three-character code with each four-character code that starts with it. For
    // example, 075 alongside 0755 would count 1, making a number ambiguous.
    EXPECT_EQ(scalar("select count(*) from area_code a join area_code b "
                     "on length(a.area_code)=3 and length(b.area_code)=4 "
                     "and substr(b.area_code,1,3)=a.area_code")
                  .toInt(),
              0);
}

TEST_F(ReferenceDataTest, DirectoryHoldsThePublicServiceNumbers)
{
    const struct
    {
        const char* number;
        const char* word;
    } cases[] = {{"110", "报警"}, {"119", "火警"}, {"120", "急救"}, {"12315", "消费者"}, {"12345", "政务"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        // A number missing from the directory gives a null value and so an empty remark.
        // contains() then fails and the remark is printed with the failure.
        const QString remark =
            scalar("select remark from common_phone where acc_nbr=?", {QString::fromLatin1(c.number)})
                .toString();
        EXPECT_TRUE(remark.contains(QString::fromUtf8(c.word))) << remark.toStdString();
    }
    // Counts numbers that appear in more than one directory row.
    EXPECT_EQ(scalar("select count(*) from (select acc_nbr from common_phone group by acc_nbr "
                     "having count(*)>1)")
                  .toInt(),
              0);
}

// Plain test with its own folder, since it must drop a table the shared suite reads. The load must
// fail, and its error text must name the missing table.
TEST(ReferenceDataLoad, ReportsAMissingTable)
{
    TempDataFolder folder;
    folder.exec(QStringLiteral("drop table common_phone"));
    QSqlDatabase db = folder.db();
    ASSERT_TRUE(db.transaction());
    QString error;
    EXPECT_FALSE(loadReferenceData(db, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("common_phone"))) << error.toStdString();
    // Ends the open transaction without keeping anything written before the failure.
    db.rollback();
}

} // namespace
