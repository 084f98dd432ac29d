// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/Money.h"

#include <QString>
#include <optional>

// Amounts typed into the catalogue's grids (prices, surcharges). The database keeps four
// decimals; a fifth typed decimal would be silently rounded away, so it is refused instead.
namespace MoneyEntry {

inline constexpr int MaxDecimals = 4;

// The amount of `text` (blanks around it ignored, "1,234.5" accepted); empty when the text is
// not a number or has more than four decimals. An empty text is not an amount either.
std::optional<Money> parse(const QString& text);

// The text an editor starts from: every stored decimal, no thousands separators, at least two
// decimals ("12.50", "0.1234", "-3.00"), so that editing never loses precision.
QString editText(Money amount);

// What the grid tells the user when a typed amount is refused.
QString refusal(const QString& text);

} // namespace MoneyEntry
