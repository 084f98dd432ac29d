// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/catalogue/SpecialRequirementPicker.h"
#include "orders/catalogue/MoneyEntry.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

namespace {

// Builds a requirement that is not chargeable and has no amount; the leading field is left at 0
// and only the name and the checked mark vary.
SpecialRequirementChoice free(const char* name, bool selected)
{
    return {0, QString::fromUtf8(name), false, std::nullopt, selected};
}
// Builds a chargeable requirement whose amount may be missing, so cases can cover both a priced
// and an unpriced extra.
SpecialRequirementChoice charged(const char* name, std::optional<Money> amount, bool selected)
{
    return {0, QString::fromUtf8(name), true, amount, selected};
}

// One case for pickRequirements: the rows as the list holds them, the text and surcharge expected
// back, and `what` to name the case when it fails.
struct PickCase
{
    const char* what;
    QList<SpecialRequirementChoice> rows;
    const char* text;
    Money surcharge;
};

TEST(PickRequirements, TextAndSurchargeRules)
{
    // Checked names are joined by single commas in list order. The surcharge adds only the amounts
    // of checked chargeable rows, so 15000 + 1 raw gives 15001 raw. A missing amount adds nothing,
    // and an amount on a free row is ignored.
    const PickCase cases[] = {
        {"two free ones, in list order, one comma, no surcharge",
         {free("不要辣", true), free("少盐", false), free("加葱", true)},
         "不要辣,加葱",
         Money()},
        {"nothing checked", {free("不要辣", false), charged("加饭", Money(2), false)}, "", Money()},
        {"chargeable row with its amount changed to 2", {charged("加饭", Money(2), true)}, "加饭", Money(2)},
        {"chargeable rows add up exactly",
         {charged("加饭", Money::fromRaw(15000), true), charged("加蛋", Money::fromRaw(1), true)},
         "加饭,加蛋",
         Money::fromRaw(15001)},
        {"a chargeable row without an amount adds nothing",
         {charged("加饭", std::nullopt, true)},
         "加饭",
         Money()},
        {"an amount left on a free row never counts", {{0, "打包", false, Money(5), true}}, "打包", Money()},
        {"a one-character name keeps its text once the comma goes", {free("辣", true)}, "辣", Money()},
        {"a single unnamed requirement is one character and keeps its comma", {free("", true)}, ",", Money()},
    };
    // Every case runs even after a failure, because EXPECT is used; `what` tells which case broke.
    for (const PickCase& c : cases) {
        const PickedRequirements picked = pickRequirements(c.rows);
        EXPECT_EQ(picked.text, QString::fromUtf8(c.text)) << c.what;
        EXPECT_EQ(picked.surcharge, c.surcharge) << c.what;
    }
}

// Seeds three requirements: a free one with a stored price, a chargeable one at 15000 raw, and a
// chargeable one with a NULL price. reload() must succeed before any row is read.
class Picker : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder.exec("insert into product_special(product_special_name, special_type, price) values"
                    "('不要辣',0,30000),('加饭',1,15000),('加蛋',1,NULL)");
        // ASSERT inside SetUp stops the test, so later checks never index rows that were not
        // loaded.
        ASSERT_TRUE(picker.reload());
        ASSERT_EQ(picker.rowCount(), 3);
    }
    // Toggles the mark through setData with CheckStateRole on the select column, the same path a
    // view's checkbox takes.
    void check(int row, bool on)
    {
        picker.setData(picker.index(row, SpecialRequirementPicker::SelectColumn),
                       on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    }
    QModelIndex amount(int row) const { return picker.index(row, SpecialRequirementPicker::AmountColumn); }

    TempDataFolder folder;
    SpecialRequirementPicker picker{folder.db()};
};

// 15000 raw shows as "1.50" and a NULL price as "0.00". The free row shows no amount, and only
// chargeable rows accept edits.
TEST_F(Picker, ListShowsAmountsOnlyOnChargeableRows)
{
    EXPECT_EQ(amount(0).data().toString(), "");
    EXPECT_EQ(amount(1).data().toString(), "1.50");
    EXPECT_EQ(amount(2).data().toString(), "0.00");
    EXPECT_FALSE(picker.flags(amount(0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(picker.flags(amount(1)) & Qt::ItemIsEditable);
}

// confirm() keeps the text and surcharge of the checked rows. beginChoice() clears the marks but
// leaves typed amounts and the last confirmed result until confirm() runs again.
TEST_F(Picker, ConfirmKeepsResultUntilNextConfirmAndShowClearsMarks)
{
    // Typing "2" stores two whole units, shown afterwards as "2.00".
    ASSERT_TRUE(picker.setData(amount(1), "2", Qt::EditRole));
    check(0, true);
    check(1, true);
    picker.confirm();
    EXPECT_EQ(picker.requirementText(), "不要辣,加饭");
    EXPECT_EQ(picker.surcharge(), Money(2));

    // Showing again clears the marks but keeps the typed amount and the last result.
    picker.beginChoice();
    EXPECT_EQ(pickRequirements(picker.choices()).text, "");
    EXPECT_EQ(amount(1).data().toString(), "2.00");
    EXPECT_EQ(picker.requirementText(), "不要辣,加饭");

    // Confirming with nothing checked replaces the earlier result with empty text and a zero
    // surcharge.
    picker.confirm();
    EXPECT_EQ(picker.requirementText(), "");
    EXPECT_EQ(picker.surcharge(), Money());
}

// Each rejected edit emits refused once and returns false, so four bad inputs give four messages.
// The third and fourth messages carry the upper bound and the sign rule.
TEST_F(Picker, AmountThatIsNotMoneyIsRefusedAndKeepsTheOldOne)
{
    QStringList refusals;
    QObject::connect(&picker, &SpecialRequirementPicker::refused,
                     [&](const QString& message) { refusals << message; });
    EXPECT_FALSE(picker.setData(amount(1), "两块", Qt::EditRole));
    // Five decimals are refused rather than rounded.
    EXPECT_FALSE(picker.setData(amount(1), "1.23456", Qt::EditRole));
    EXPECT_FALSE(picker.setData(amount(1), "1000000.01", Qt::EditRole));
    EXPECT_FALSE(picker.setData(amount(1), "-2", Qt::EditRole));
    EXPECT_EQ(refusals.size(), 4);
    EXPECT_EQ(refusals.value(2), "“金额”不能大于1,000,000.00");
    EXPECT_EQ(refusals.value(3), "“金额”不能为负数");
    // After every refusal the row still holds its loaded 1.50.
    EXPECT_EQ(amount(1).data().toString(), "1.50");
    EXPECT_FALSE(picker.setData(amount(0), "3", Qt::EditRole)) << "free rows take no amount";
}

TEST_F(Picker, ReloadReadsTheTableAgainAndFindsByName)
{
    folder.exec(
        "insert into product_special(product_special_name, special_type, price) values('多放醋',0,0)");
    ASSERT_TRUE(picker.reload());
    EXPECT_EQ(picker.rowCount(), 4);
    // "醋" matches only part of the fourth name and still returns its row, 3; a name found nowhere
    // gives -1.
    EXPECT_EQ(picker.findByName("醋"), 3);
    EXPECT_EQ(picker.findByName("没有"), -1);
}

// Raw values are in 1/10000 units, so "12" is 120000. Surrounding spaces and well-placed thousands
// separators are accepted, while misplaced grouping, trailing units and more than four decimals
// give no value.
TEST(MoneyEntryParse, AtMostFourDecimalsAndNeverAGuess)
{
    const struct
    {
        const char* text;
        std::optional<qint64> raw;
    } cases[] = {
        {"12", 120000},  {" 1,234.5 ", 12345000},
        {"0.0001", 1},   {"-3.25", -32500},
        {"1.23456", {}}, {"", {}},
        {"abc", {}},     {"12元", {}},
        {"1,23.5", {}},
    };
    for (const auto& c : cases) {
        const auto parsed = MoneyEntry::parse(QString::fromUtf8(c.text));
        // Presence must match first; the raw value is compared only when both sides have one.
        ASSERT_EQ(parsed.has_value(), c.raw.has_value()) << c.text;
        if (parsed) {
            EXPECT_EQ(parsed->raw(), *c.raw) << c.text;
        }
    }
}

} // namespace
