// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/Money.h"

#include <QString>

// The bounds of what a shop sells: no price or surcharge is negative or above 1,000,000.00, and
// no line orders more than 9,999 of a dish. Within them an order's sums cannot leave the range
// of Money, and a slip of the keyboard (a price typed with extra zeros) is caught where it is
// typed or imported. Each check gives the message to show, naming the field; empty when fine.
namespace AmountLimits {

inline constexpr Money MaxPrice = Money::fromUnits(1000000);
inline constexpr int MaxQuantity = 9999;

QString priceRefusal(const QString& field, Money price);
QString quantityRefusal(const QString& field, qint64 quantity);

} // namespace AmountLimits
