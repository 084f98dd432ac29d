// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/NumberLocation.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

namespace {
// A small fixture of its own, so the rules are tested apart from the shipped reference data.
struct LocationFixture
{
    TempDataFolder folder;
    AreaCodeCache codes;
    LocationFixture()
    {
        folder.exec("delete from citytable");
        folder.exec("delete from area_code");
        folder.exec("insert into citytable(sf,cs,qh,lx,na,nb) values"
                    "('江苏','常州','0519','中国移动',1391200,1391299),"
                    "('福建','福州','0591','中国电信',1890591,1890591),"
                    "('广东','深圳','0755','中国联通',1750000,1759999),"
                    "('北京','北京','010','中国移动',1980000,1989999)");
        folder.exec("insert into area_code(area_code,name,province) values"
                    "('031','示例','测试省'),('0310','邯郸','河北'),('020','广州','广东'),('0591','福州','福建')");
        codes = AreaCodeCache::load(folder.db());
    }
    QString locate(const QString& n) const { return LocateNumber(folder.db(), codes, n); }
};
} // namespace

TEST(NumberLocation, MobileAndFixedLineRules)
{
    LocationFixture f;
    const struct
    {
        const char* number;
        const char* expected;
    } cases[] = {
        {"13912345678", "江苏常州"},       // located by its first 7 digits
        {"+8613912345678", "江苏常州"},    // +86 removed
        {"8613912345678", "江苏常州"},     // 86 removed
        {"013912345678", "江苏常州"},      // dialled with a leading 0
        {"18905910000", "福建福州"},       // 18x is mobile too
        {"17512345678", "广东深圳"},       // 17x
        {"19812345678", "北京北京"},       // 19x
        {"13800000000", "未知区域"},       // mobile segment missing from the table
        {"1391234567", ""},                // 10 digits beginning with 13: a fixed line, no code matches
        {"12", "未知区域"},                // too short
        {" 1 ", "未知区域"},               // trimmed first
        {"03101234567", "河北邯郸"},       // the 4-character code wins over the 3-character one
        {"03121234567", "测试省示例"},     // only the 3-character code matches
        {"02088776655", "广东广州"},
        {"13a12345678", "未知区域"},       // a mobile-looking number with a non-digit prefix
        {"12345678901", ""},               // 12x is not a mobile range
    };
    for (const auto& c : cases)
        EXPECT_EQ(f.locate(c.number), QString::fromUtf8(c.expected)) << c.number;
}

TEST(NumberLocation, AreaCodeCacheKeepsLongestCodesFirst)
{
    const AreaCodeCache cache({{"020", "广州", "广东"}, {"0755", "深圳", "广东"}, {"010", "北京", "北京"}});
    ASSERT_EQ(cache.codes().size(), 3);
    EXPECT_EQ(cache.codes().front().area_code, "0755");
}
