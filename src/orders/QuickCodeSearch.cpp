// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/QuickCodeSearch.h"

#include <array>
#include <utility>

// An empty buffer matches nothing, so rows do not jump before anything is typed. With buffer "ab"
// and codes {"xa","zab","ab"}, the result is 1: the first code that contains the buffer, not the
// closest one.
int QuickCodeSearch::firstMatch(const QStringList& codes) const
{
    if (m_buffer.isEmpty())
        return -1;
    for (qsizetype i = 0; i < codes.size(); ++i)
        if (codes.at(i).contains(m_buffer, Qt::CaseSensitive))
            return int(i);
    return -1;
}

namespace {
// The list order is the display order of choices().
const std::array<std::pair<const char16_t*, int>, 6> kLimits = {{
    {u"15分钟内", 15},
    {u"30分钟内", 30},
    {u"45分钟内", 45},
    {u"1小时内", 60},
    {u"1.5小时内", 90},
    {u"2小时内", 120},
}};
} // namespace

QStringList DeliveryLimit::choices()
{
    QStringList list;
    for (const auto& [text, minutes] : kLimits)
        list << QString::fromUtf16(text);
    return list;
}

// Only an exact text match counts, so "30分钟内 " with a trailing space gives 0.
int DeliveryLimit::minutes(const QString& choice)
{
    for (const auto& [text, minutes] : kLimits)
        if (choice == QString::fromUtf16(text))
            return minutes;
    return 0;
}
