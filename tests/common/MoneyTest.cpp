// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/Money.h"

#include <gtest/gtest.h>
#include <limits>

// Lets gtest print a failing Money by its raw count instead of as a byte dump.
void PrintTo(const Money& m, std::ostream* os)
{
    *os << "Money(raw " << m.raw() << ")";
}

// raw counts ten-thousandths of a unit: 12.5 is 125000 and 0.0001 is 1.
TEST(Money, ParsesTextExactly)
{
    struct Case
    {
        const char* text;
        qint64 raw;
    };
    // clang-format off
    const Case cases[] = {
        {"12.5", 125000},
        {"-3", -30000},
        {"1,234.56", 12345600},
        {"  7  ", 70000},
        {"+0.0001", 1},
        {".5", 5000},
        {"5.", 50000},
        {"-.25", -2500},
        {"1,234,567", 12345670000},
        {"0.00005", 1},     // fifth decimal rounds half away from zero
        {"-0.00005", -1},
        {"0.00004999", 0},
        {"2.99995", 30000}, // the carry reaches the whole units
        {"922337203685477.5807", std::numeric_limits<qint64>::max()},
        {"-922337203685477.5808", std::numeric_limits<qint64>::min()},
    };
    // clang-format on
    for (const Case& c : cases) {
        // fromText returns an empty optional when it refuses the text, so has_value tells a parse
        // failure apart from a zero amount.
        const auto m = Money::fromText(QString::fromUtf8(c.text));
        ASSERT_TRUE(m.has_value()) << c.text;
        EXPECT_EQ(m->raw(), c.raw) << c.text;
    }
}

// Refused forms include commas that do not mark groups of three digits, spaces inside the number,
// exponents, full-width digits, and values one past the qint64 range or far beyond it.
TEST(Money, RefusesTextThatIsNotAnAmount)
{
    // clang-format off
    const char* bad[] = {"", "   ", "-", ".", "abc", "12a", "1e3", "1.2.3", "--1", "1 000", "1,23.5",
                         ",123", "123,", "1,,234", "12,3456", "1,234.5,6", "１２", "922337203685477.5808",
                         "99999999999999999999999"};
    // clang-format on
    for (const char* text : bad)
        EXPECT_FALSE(Money::fromText(QString::fromUtf8(text)).has_value()) << text;
}

// format shows two decimals with commas every three digits and rounds away the last two raw digits
// half away from zero. 12350 is 1.2350 and shows as 1.24, while 12349 shows as 1.23.
TEST(Money, FormatsWithGroupingAndRoundsHalfAwayFromZero)
{
    struct Case
    {
        qint64 raw;
        const char* shown;
    };
    // clang-format off
    const Case cases[] = {
        {0, "0.00"},
        {12345000, "1,234.50"},
        {-5000, "-0.50"},
        {12345, "1.23"},
        {12350, "1.24"},
        {-12350, "-1.24"},
        {12349, "1.23"},
        {49, "0.00"},
        {50, "0.01"},
        {-49, "0.00"}, // a negative amount that rounds to nothing has no sign
        {-50, "-0.01"},
        {9999950, "1,000.00"},
        {1000000000, "100,000.00"},
        {10000000000, "1,000,000.00"},
        {std::numeric_limits<qint64>::min(), "-922,337,203,685,477.58"},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(Money::fromRaw(c.raw).format(), QString::fromUtf8(c.shown)) << c.raw;
}

// TwoDecimals rounds as format() does but without commas. Shortest prints the exact value with
// trailing zeros dropped, so 20000 is "2" and 50 is "0.005".
TEST(Money, OtherStylesShowTheSameRoundingWithoutSeparatorsOrExactly)
{
    const struct
    {
        qint64 raw;
        const char* twoDecimals;
        const char* shortest;
    } cases[] = {
        {0, "0.00", "0"},
        {50, "0.01", "0.005"},
        {49, "0.00", "0.0049"},
        {-49, "0.00", "-0.0049"},
        {-5000, "-0.50", "-0.5"},
        {-12345, "-1.23", "-1.2345"},
        {125000, "12.50", "12.5"},
        {20000, "2.00", "2"},
        {33333, "3.33", "3.3333"},
        {12345000, "1234.50", "1234.5"},
        {123456789012, "12345678.90", "12345678.9012"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Money::fromRaw(c.raw).format(Money::Style::TwoDecimals), c.twoDecimals) << c.raw;
        EXPECT_EQ(Money::fromRaw(c.raw).format(Money::Style::Shortest), c.shortest) << c.raw;
    }
}

TEST(Money, ArithmeticIsExact)
{
    // 0.1 + 0.2 is exactly 0.3 here, as it never is in binary floating point.
    EXPECT_EQ(*Money::fromText("0.1") + *Money::fromText("0.2"), *Money::fromText("0.3"));
    EXPECT_EQ(*Money::fromText("12.3456") * 3, Money::fromRaw(370368));
    EXPECT_EQ(3 * Money(5), Money(15));
    EXPECT_EQ(Money(5) - Money(7), Money(-2));
    EXPECT_EQ(-Money(2), Money(-2));
    // fromUnits takes whole units and multiplies by 10000; 3000000000 would not fit a 32-bit int
    // but works here.
    EXPECT_EQ(Money::fromUnits(3000000000LL).raw(), 30000000000000LL);

    // A default Money is zero. A thousand steps of 0.0001 add up to exactly raw 1000, with no
    // drift.
    Money total;
    for (int i = 0; i < 1000; ++i)
        total += *Money::fromText("0.0001");
    EXPECT_EQ(total, Money::fromRaw(1000));
    total -= Money::fromRaw(1);
    EXPECT_EQ(total.raw(), 999);

    EXPECT_LT(Money(-1), Money());
    EXPECT_GT(*Money::fromText("0.0001"), Money());
    EXPECT_LE(Money(2), Money(2));
    EXPECT_NE(Money(2), Money(3));
}

TEST(Money, ArithmeticBeyondTheRangeIsReportedAndNeverWraps)
{
    // Both values sit five raw steps from the ends of the qint64 range.
    const Money big = Money::fromRaw(std::numeric_limits<qint64>::max() - 5);
    const Money low = Money::fromRaw(std::numeric_limits<qint64>::min() + 5);
    // The checked forms report it.
    EXPECT_EQ(Money::checkedSum(big, Money::fromRaw(5)), Money::fromRaw(std::numeric_limits<qint64>::max()));
    EXPECT_FALSE(Money::checkedSum(big, Money::fromRaw(6)));
    EXPECT_FALSE(Money::checkedSum(low, Money::fromRaw(-6)));
    // 1,000,000.00 × 100,000,000 is still held; × 1,000,000,000 is not.
    const Money million = Money::fromUnits(1000000);
    ASSERT_TRUE(million.times(100000000));
    EXPECT_EQ(million.times(100000000)->raw(), 1000000000000000000LL);
    EXPECT_FALSE(million.times(1000000000));
    EXPECT_FALSE(Money(-3).times(std::numeric_limits<qint64>::max()));
    EXPECT_EQ(Money(3).times(-2), Money(-6));
    // The operators keep the sign of what overflowed.
    EXPECT_GT(big + big, Money());
    EXPECT_LT(low + low, Money());
    EXPECT_LT(low - big, Money());
    EXPECT_GT(big - low, Money());
    EXPECT_GT(big * 3, Money());
    EXPECT_LT(big * -3, Money());
    EXPECT_GT(-low * 2, Money());
    // Each += past the top clamps at the largest value, so three additions of big leave total at
    // the maximum instead of wrapping negative.
    Money total;
    for (int i = 0; i < 3; ++i)
        total += big;
    EXPECT_EQ(total.raw(), std::numeric_limits<qint64>::max());
}

// multipliedBy rounds the product to whole ten-thousandths, half away from zero, working on the
// decimal value. Raw 90 times 0.35 is exactly 31.5, so it gives 32 even though the binary product
// falls just short.
TEST(Money, DiscountFactorRoundsToTenThousandths)
{
    struct Case
    {
        const char* amount;
        double factor;
        const char* expected;
    };
    // clang-format off
    const Case cases[] = {
        {"12.3456", 0.85, "10.4938"}, // 10.49376
        {"10", 0.15, "1.5"},
        {"0.0001", 0.5, "0.0001"},    // exactly half a ten-thousandth: away from zero
        {"-0.0001", 0.5, "-0.0001"},
        {"0.0001", 0.15, "0"},        // 0.000015: 0.15 must not turn into 0.1499999...
        {"0.001", 0.15, "0.0002"},    // 0.00015: exactly half
        {"0.009", 0.35, "0.0032"},    // 31.5 ten-thousandths; 90 * 0.35 in binary is 31.4999...
        {"100", 1.0, "100"},
        {"99.99", 0.0, "0"},
        {"3", -1.0, "-3"},
        {"88", 8.5 / 10, "74.8"},
        {"1", 1e-30, "0"},
        {"1", 1e6, "1000000"},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(Money::fromText(c.amount)->multipliedBy(c.factor), *Money::fromText(c.expected))
            << c.amount << " x " << c.factor;

    // A NaN factor gives zero, and a product beyond the range clamps to the largest value.
    EXPECT_EQ(Money(1).multipliedBy(std::numeric_limits<double>::quiet_NaN()), Money());
    EXPECT_EQ(Money(1).multipliedBy(1e300).raw(), std::numeric_limits<qint64>::max());
}

TEST(Money, ReadsDatabaseValues)
{
    bool ok = false;
    // fromDb reads integers and numeric strings as raw counts, not units, so "250" is raw 250,
    // which is 0.025. A double is rounded to the nearest raw count, so 249.6 becomes 250.
    EXPECT_EQ(Money::fromDb(QVariant(qlonglong(125000)), &ok), *Money::fromText("12.5"));
    EXPECT_TRUE(ok);
    EXPECT_EQ(Money::fromDb(QVariant(), &ok), Money());
    EXPECT_TRUE(ok) << "an empty cell is zero, not an error";
    EXPECT_EQ(Money::fromDb(QVariant(QMetaType(QMetaType::LongLong)), &ok), Money());
    EXPECT_TRUE(ok);
    EXPECT_EQ(Money::fromDb(QVariant(QStringLiteral("250")), &ok), Money::fromRaw(250));
    EXPECT_TRUE(ok);
    EXPECT_EQ(Money::fromDb(QVariant(249.6), &ok), Money::fromRaw(250));
    EXPECT_TRUE(ok);
    // Text that is not a number gives zero with ok set to false, which tells it apart from an
    // empty cell.
    EXPECT_EQ(Money::fromDb(QVariant(QStringLiteral("12.5 yuan")), &ok), Money());
    EXPECT_FALSE(ok);

    const Money m = *Money::fromText("-1,234.5678");
    // toDb and fromDb round-trip a negative amount with all four decimals intact.
    EXPECT_EQ(Money::fromDb(QVariant(m.toDb())), m);
}
