// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVariant>
#include <compare>
#include <limits>
#include <optional>

// An amount of money held exactly as a count of 1/10000 currency units, the precision the
// database keeps. Order arithmetic (sums, price × quantity) is exact; rounding happens only
// where it is asked for: when a discount factor is applied (to 1/10000) and when the amount is
// shown (to 1/100).
class Money
{
public:
    static constexpr qint64 Scale = 10000;

    constexpr Money() = default;
    // Whole currency units: Money(12) is 12.00.
    constexpr explicit Money(int units) : m_raw(qint64(units) * Scale) {}

    static constexpr Money fromUnits(qint64 units) { return fromRaw(units * Scale); }
    // A count of 1/10000 units, as stored in the database.
    static constexpr Money fromRaw(qint64 tenThousandths)
    {
        Money m;
        m.m_raw = tenThousandths;
        return m;
    }
    // Decimal text as people type it: optional sign, digits with optional "," thousands
    // separators in groups of three, optional decimals ("12.5", "-3", "1,234.56", ".5").
    // Surrounding blanks are ignored. Digits beyond the fourth decimal are rounded half away
    // from zero. Anything else gives no value, never a silent 0.
    static std::optional<Money> fromText(const QString& text);
    // The value of an INTEGER money column. SQL NULL (an empty cell) is 0; a value that is not
    // a number gives 0 and sets *ok to false.
    static Money fromDb(const QVariant& value, bool* ok = nullptr);

    constexpr qint64 raw() const { return m_raw; }
    constexpr qint64 toDb() const { return m_raw; }
    // For charts and other displays that plot values; never for arithmetic.
    double toDouble() const { return double(m_raw) / Scale; }
    constexpr bool isZero() const { return m_raw == 0; }

    // How an amount is shown; the one place that turns money into text.
    enum class Style
    {
        Grouped,     // "#,0.00;-#,0.00": "1,234.50" (lists, totals, tickets)
        TwoDecimals, // "1234.50": summary texts
        Shortest,    // the exact amount without trailing zeros: "12", "12.5", "3.3333" (prices)
    };
    // The two-decimal styles round half away from zero and show an amount that rounds to zero
    // as "0.00", without a minus sign.
    QString format(Style style = Style::Grouped) const;

    // Applies a factor such as a discount (0.85, 8.5 / 10). The factor is taken as the decimal
    // number it was written as (15 significant digits, so 0.15 is 0.15 and not the nearest
    // binary fraction) and the product is rounded half away from zero to 1/10000. A factor that
    // is not finite gives 0.
    Money multipliedBy(double factor) const;

    // Sums and price × quantity that report an amount beyond what Money holds instead of
    // wrapping round to a wrong one: empty on overflow. Order arithmetic uses these.
    static std::optional<Money> checkedSum(Money a, Money b)
    {
        qint64 raw = 0;
        if (__builtin_add_overflow(a.m_raw, b.m_raw, &raw))
            return std::nullopt;
        return fromRaw(raw);
    }
    std::optional<Money> times(qint64 quantity) const
    {
        qint64 raw = 0;
        if (__builtin_mul_overflow(m_raw, quantity, &raw))
            return std::nullopt;
        return fromRaw(raw);
    }

    // The operators never wrap either: a result beyond the range stops at its end, so a sum
    // too large keeps its sign. Where that matters, use the checked forms above.
    constexpr Money operator-() const { return fromRaw(m_raw == Min ? Max : -m_raw); }
    constexpr Money& operator+=(Money other)
    {
        *this = *this + other;
        return *this;
    }
    constexpr Money& operator-=(Money other)
    {
        *this = *this - other;
        return *this;
    }
    friend constexpr Money operator+(Money a, Money b)
    {
        qint64 raw = 0;
        return fromRaw(__builtin_add_overflow(a.m_raw, b.m_raw, &raw) ? (b.m_raw > 0 ? Max : Min) : raw);
    }
    friend constexpr Money operator-(Money a, Money b)
    {
        qint64 raw = 0;
        return fromRaw(__builtin_sub_overflow(a.m_raw, b.m_raw, &raw) ? (b.m_raw < 0 ? Max : Min) : raw);
    }
    // Price × quantity: exact within the range.
    friend constexpr Money operator*(Money a, int quantity)
    {
        qint64 raw = 0;
        return fromRaw(__builtin_mul_overflow(a.m_raw, qint64(quantity), &raw)
                           ? ((a.m_raw < 0) != (quantity < 0) ? Min : Max)
                           : raw);
    }
    friend constexpr Money operator*(int quantity, Money a) { return a * quantity; }
    friend constexpr auto operator<=>(Money, Money) = default;
    friend constexpr bool operator==(Money, Money) = default;

private:
    static constexpr qint64 Max = std::numeric_limits<qint64>::max();
    static constexpr qint64 Min = std::numeric_limits<qint64>::min();
    qint64 m_raw = 0;
};
