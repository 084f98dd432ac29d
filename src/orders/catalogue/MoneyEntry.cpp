// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/catalogue/MoneyEntry.h"

namespace MoneyEntry {

std::optional<Money> parse(const QString& text)
{
    const QString t = text.trimmed();
    const qsizetype point = t.indexOf(u'.');
    // Counts the characters after the first point. "1.23456" has five and is refused; text without
    // a point goes straight to Money::fromText.
    if (point >= 0 && t.size() - point - 1 > MaxDecimals)
        return std::nullopt;
    return Money::fromText(t);
}

QString editText(Money amount)
{
    const qint64 raw = amount.raw();
    // The magnitude is taken in unsigned arithmetic so negating the most negative raw value cannot
    // overflow.
    const quint64 magnitude = raw < 0 ? 0 - quint64(raw) : quint64(raw);
    QString decimals = QStringLiteral("%1").arg(magnitude % Money::Scale, 4, 10, QLatin1Char('0'));
    // Trailing zeros are dropped down to two decimals: "5000" becomes "50", "1230" becomes "123",
    // and "1234" stays whole.
    while (decimals.size() > 2 && decimals.endsWith(u'0'))
        decimals.chop(1);
    return (raw < 0 ? QStringLiteral("-") : QString()) + QString::number(magnitude / Money::Scale) + u'.' +
           decimals;
}

QString refusal(const QString& text)
{
    return QStringLiteral("“%1”不是有效的金额，请输入数字，最多4位小数").arg(text.trimmed());
}

} // namespace MoneyEntry
