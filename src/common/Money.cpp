// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/Money.h"

#include <cmath>
#include <limits>

namespace {

// A 128-bit intermediate holds products of two 64-bit values and digit accumulation before the
// range checks, so neither can wrap.
__extension__ typedef __int128 Int128;

constexpr Int128 MaxRaw = std::numeric_limits<qint64>::max();
constexpr Int128 MinRaw = std::numeric_limits<qint64>::min();

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The integer part "1,234,567" or "1234567": commas, when present, must separate groups of
// exactly three digits after a first group of one to three, so that a slip such as "1,23.5"
// is refused rather than read as 123.5.
bool validGrouping(QStringView digits)
{
    // Without commas, any number of digits is accepted, including an empty integer part as in
    // ".5". "1,23" fails on its second group and "1234,567" on its first.
    if (!digits.contains(u','))
        return true;
    const auto groups = digits.split(u',');
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const qsizetype n = groups[i].size();
        if (i == 0 ? (n < 1 || n > 3) : n != 3)
            return false;
    }
    return true;
}

// Rounds half away from zero by dividing the magnitude; divisor must be positive. 25 / 10 gives 3
// and -25 / 10 gives -3.
Int128 roundedDivide(Int128 value, Int128 divisor)
{
    const bool negative = value < 0;
    const Int128 magnitude = negative ? -value : value;
    Int128 q = magnitude / divisor;
    if ((magnitude % divisor) * 2 >= divisor)
        ++q;
    return negative ? -q : q;
}

qint64 saturate(Int128 value)
{
    return qint64(value > MaxRaw ? MaxRaw : value < MinRaw ? MinRaw : value);
}

} // namespace

// For "1,234.56", intPart is "1,234" and fracPart is "56", so raw is 1234 × 10000 + 5 × 1000 + 6 ×
// 100 = 12345600.
std::optional<Money> Money::fromText(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype pos = 0;
    bool negative = false;
    if (pos < t.size() && (t[pos] == u'-' || t[pos] == u'+')) {
        negative = t[pos] == u'-';
        ++pos;
    }
    const qsizetype intStart = pos;
    while (pos < t.size() && (isAsciiDigit(t[pos]) || t[pos] == u','))
        ++pos;
    const QStringView intPart = QStringView(t).mid(intStart, pos - intStart);
    QStringView fracPart;
    if (pos < t.size() && t[pos] == u'.') {
        const qsizetype fracStart = ++pos;
        while (pos < t.size() && isAsciiDigit(t[pos]))
            ++pos;
        fracPart = QStringView(t).mid(fracStart, pos - fracStart);
    }
    // Refuses trailing characters, a lone sign and a lone ".". "5." is accepted as 5.
    if (pos != t.size() || (intPart.isEmpty() && fracPart.isEmpty()) || !validGrouping(intPart))
        return std::nullopt;

    Int128 raw = 0;
    for (QChar c : intPart) {
        if (c == u',')
            continue;
        raw = raw * 10 + (c.unicode() - u'0');
        // Checking after every digit bounds raw regardless of input length. Allowing MaxRaw + 1
        // admits the magnitude of the most negative amount.
        if (raw * Scale > MaxRaw + 1)
            return std::nullopt;
    }
    raw *= Scale;
    Int128 place = Scale / 10;
    for (qsizetype i = 0; i < fracPart.size() && place > 0; ++i, place /= 10)
        raw += Int128(fracPart[i].unicode() - u'0') * place;
    // Only the fifth decimal decides rounding: "0.00004999" rounds down. The rounding happens
    // before negation, so "-0.00005" becomes -1.
    if (fracPart.size() > 4 && fracPart[4] >= u'5')
        ++raw;
    if (negative)
        raw = -raw;
    if (raw > MaxRaw || raw < MinRaw)
        return std::nullopt;
    return fromRaw(qint64(raw));
}

// A floating value counts as a raw count and is rounded to the nearest one; a non-finite value
// falls through to the failure path. Any other type is accepted when QVariant reports that the
// conversion to qint64 succeeded.
Money Money::fromDb(const QVariant& value, bool* ok)
{
    if (ok)
        *ok = true;
    if (value.isNull())
        return Money();
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double d = value.toDouble();
        if (std::isfinite(d))
            return fromRaw(std::llround(d));
    } else {
        bool converted = false;
        const qint64 raw = value.toLongLong(&converted);
        if (converted)
            return fromRaw(raw);
    }
    if (ok)
        *ok = false;
    return Money();
}

QString Money::format(Style style) const
{
    // Negating in unsigned arithmetic keeps the most negative raw value from overflowing.
    const quint64 magnitude = m_raw < 0 ? 0 - quint64(m_raw) : quint64(m_raw);
    QString out;
    if (style == Style::Shortest) {
        // Pads the fraction to four digits, then strips trailing zeros: raw 125000 gives "12.5"
        // and raw -33333 gives "-3.3333".
        QString fraction = QStringLiteral("%1").arg(magnitude % Scale, 4, 10, QLatin1Char('0'));
        while (fraction.endsWith(u'0'))
            fraction.chop(1);
        if (m_raw < 0)
            out += u'-';
        out += QString::number(magnitude / Scale);
        if (!fraction.isEmpty())
            out += u'.' + fraction;
        return out;
    }
    // Adding 50 before dividing rounds the magnitude half up, which is away from zero. Testing for
    // zero before writing the sign turns raw -49 into "0.00".
    const quint64 cents = (magnitude + 50) / 100;
    if (cents == 0)
        return QStringLiteral("0.00");
    const QString whole = QString::number(cents / 100);
    if (m_raw < 0)
        out += u'-';
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // A comma goes before each digit that has a multiple of three digits from it to the end:
        // "1234567" becomes "1,234,567".
        if (style == Style::Grouped && i > 0 && (whole.size() - i) % 3 == 0)
            out += u',';
        out += whole[i];
    }
    out += u'.';
    out += QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
    return out;
}

// For 0.85, text is "8.50000000000000e-01", so the mantissa is 850000000000000 and the exponent
// -15. With 12.00 (raw 120000), the product divided by 10^15 gives 102000, which is 10.20.
Money Money::multipliedBy(double factor) const
{
    if (!std::isfinite(factor))
        return Money();
    // "d.ddddde±x" with at most 15 significant digits: the shortest form that gives back the
    // decimal a person or a database cell wrote.
    const QString text = QString::number(factor, 'e', 14);
    const qsizetype ePos = text.indexOf(u'e');
    const QString digits = text.left(ePos).remove(u'-').remove(u'.');
    Int128 mantissa = digits.toLongLong();
    if (factor < 0)
        mantissa = -mantissa;
    // mantissa has 15 digits with the decimal point after the first one.
    int exponent = text.mid(ePos + 1).toInt() - 14;

    Int128 product = Int128(m_raw) * mantissa;
    if (product == 0)
        return Money();
    // Multiplying stops once the product leaves the qint64 range, since each further step only
    // makes it larger; the result then saturates.
    for (; exponent > 0; --exponent) {
        if (product > MaxRaw || product < MinRaw)
            break;
        product *= 10;
    }
    if (exponent > 0)
        return fromRaw(saturate(product));
    Int128 divisor = 1;
    for (; exponent < 0; ++exponent) {
        divisor *= 10;
        // |product| < 10^34, so beyond 10^35 the result is 0 whatever remains of the exponent.
        if (divisor > product * 10 && divisor > -product * 10)
            return Money();
    }
    return fromRaw(saturate(roundedDivide(product, divisor)));
}
