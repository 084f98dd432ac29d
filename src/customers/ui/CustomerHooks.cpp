// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/ui/CustomerHooks.h"

// Tooltip for controls whose hook is left empty.
QString laterReleaseHint()
{
    return QStringLiteral("此功能将在后续版本提供");
}
