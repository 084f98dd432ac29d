// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Version texts ordered as versions: fields split at ".", "-", "_", "+" and blanks, each field
// read as runs of digits (compared as numbers, so 1.10 is above 1.9) and runs of other characters
// (compared without regard to letter case). A missing field counts as 0, so "1.2" equals "1.2.0".
namespace VersionOrder {

// Negative when `a` is the lower version, 0 when they are the same, positive when `a` is higher.
int compare(const QString& a, const QString& b);

// True when `published` is a higher version than `own`. A text without any digit is no version
// and never higher.
bool isNewer(const QString& published, const QString& own);

} // namespace VersionOrder
