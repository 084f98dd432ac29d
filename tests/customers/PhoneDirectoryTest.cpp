// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/PhoneDirectory.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

namespace {

struct DirectoryFixture
{
    TempDataFolder folder;
    DirectoryFixture()
    {
        folder.exec("delete from citytable");
        folder.exec("delete from area_code");
        folder.exec("delete from common_phone");
        folder.exec("insert into citytable(sf,cs,qh,lx,na,nb) "
                    "values('江苏','常州','0519','中国移动',1391200,1391299)");
        folder.exec(
            "insert into area_code(area_code,name,province) values"
            "('0591','福州','福建'),('0595','泉州','福建'),('059','示例','测试'),('0755','深圳','广东'),"
            "('0999','O''Neil镇','广东')");
        folder.exec("insert into common_phone(acc_nbr,remark) values"
                    "('110','报警电话'),('119','火警电话'),('12315','消费者投诉'),('95588','工商银行客服'),"
                    "('88888888','Joe''s 快餐')");
    }
    QStringList rows(QSqlQuery&& q) const
    {
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
};

} // namespace

TEST(PhoneDirectory, MobileLookupByTypedNumber)
{
    DirectoryFixture f;
    const struct
    {
        const char* typed;
        const char* city; // empty: not found
    } cases[] = {
        {"13912345678", "常州"},
        {"  13912345678 ", "常州"}, // trimmed
        {"1391234", "常州"},        // seven characters are enough
        {"1391", ""},               // a shorter number names no segment
        {"13812345678", ""},        // segment not in the table
        {"+8613912345678", ""},     // must begin with 1
        {"013912345678", ""},
        {"139a2345678", ""}, // not digits: no result rather than an error
        {"", ""},
    };
    for (const auto& c : cases) {
        const auto segment = PhoneDirectory::findMobile(f.folder.db(), QString::fromUtf8(c.typed));
        EXPECT_EQ(segment ? segment->cs : QString(), QString::fromUtf8(c.city)) << c.typed;
    }
    EXPECT_EQ(PhoneDirectory::mobileNotFoundMessage(" 13812345678 "), "对不起，找不到13812345678所属区域");
}

TEST(PhoneDirectory, AreaCodeFilterIsDecidedByTheFirstFilledBox)
{
    DirectoryFixture f;
    const struct
    {
        const char *code, *city, *province;
        QStringList expected;
    } cases[] = {
        {"0591", "深圳", "广东", {"0591"}}, // the code wins over the other boxes
        {"059", "", "", {"059"}},           // the code matches exactly, not as a prefix
        {" 0755 ", "", "", {"0755"}},
        {"", "州", "广东", {"0591", "0595"}}, // the city is searched inside the name
        {"", "", "福", {"0591", "0595"}},
        {"", " ", "广东", {"0755", "0999"}}, // a blank city does not count
        {"", "O'Neil", "", {"0999"}},        // a quote is searched for as typed
        {"", "", "", {"0591", "0595", "059", "0755", "0999"}},
        {"", "无此城", "", {}},
    };
    for (const auto& c : cases) {
        QString error;
        QSqlQuery q =
            PhoneDirectory::selectAreaCodes(f.folder.db(), QString::fromUtf8(c.code),
                                            QString::fromUtf8(c.city), QString::fromUtf8(c.province), &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(f.rows(std::move(q)), c.expected) << c.code << "/" << c.city << "/" << c.province;
    }
}

TEST(PhoneDirectory, CommonPhonesMatchNumberAndDescriptionInside)
{
    DirectoryFixture f;
    const struct
    {
        const char *number, *remark;
        QStringList expected;
    } cases[] = {
        {"11", "", {"110", "119"}}, {"", "电话", {"110", "119"}},
        {"1", "火警", {"119"}},                                  // both boxes must match
        {"12315", "报警", {}},      {"", "Joe's", {"88888888"}}, // a quote is searched for as typed
        {" 955 ", " ", {"95588"}},  {"", "", {"110", "119", "12315", "95588", "88888888"}},
    };
    for (const auto& c : cases) {
        QSqlQuery q = PhoneDirectory::selectCommonPhones(f.folder.db(), QString::fromUtf8(c.number),
                                                         QString::fromUtf8(c.remark));
        EXPECT_EQ(f.rows(std::move(q)), c.expected) << c.number << "/" << c.remark;
    }
}
