// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/AmountLimits.h"

namespace AmountLimits {

QString priceRefusal(const QString& field, Money price)
{
    // Money() is zero, so a zero price passes, and both bounds are inclusive: exactly MaxPrice is
    // accepted.
    if (price < Money())
        return QStringLiteral("“%1”不能为负数").arg(field);
    if (price > MaxPrice)
        return QStringLiteral("“%1”不能大于%2").arg(field, MaxPrice.format());
    return {};
}

QString quantityRefusal(const QString& field, qint64 quantity)
{
    // Limits are 1 to MaxQuantity inclusive; the upper bound in the message is written as text, so
    // it must follow any change to MaxQuantity.
    if (quantity < 1 || quantity > MaxQuantity)
        return QStringLiteral("“%1”必须在1到%2之间").arg(field, QStringLiteral("9,999"));
    return {};
}

} // namespace AmountLimits
