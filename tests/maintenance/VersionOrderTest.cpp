// SPDX-License-Identifier: GPL-3.0-or-later
#include "maintenance/VersionOrder.h"

#include <gtest/gtest.h>

namespace {

// compare returns -1, 0 or 1. It compares part by part as numbers, ignoring trailing zero parts,
// leading zeros, letter case and surrounding spaces, and handles numbers too long for 64 bits.
TEST(VersionOrder, ComparesAsVersionsNotAsText)
{
    const struct
    {
        const char* a;
        const char* b;
        int order;
    } cases[] = {
        {"1.10", "1.9", 1},
        {"1.2.10", "1.2.9", 1},
        {"2.0", "10.0", -1},
        {"1.2", "1.2.0", 0},
        {"1.2.0.1", "1.2", 1},
        {"1.0.0001", "1.0.1", 0},
        {"1.2.0-RC1", "1.2.0-rc1", 0},
        {"1.2a", "1.2b", -1},
        {"1.2.0 ", " 1.2.0", 0},
        {"98765432109876543210.1", "98765432109876543209.9", 1}, // beyond 64-bit integers
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VersionOrder::compare(c.a, c.b), c.order) << c.a << " vs " << c.b;
        // Swapping the arguments must negate the result.
        EXPECT_EQ(VersionOrder::compare(c.b, c.a), -c.order) << c.b << " vs " << c.a;
    }
}

// isNewer holds only for a strictly higher version; equal versions, an empty string or HTML text
// are never newer.
TEST(VersionOrder, OnlyAHigherVersionIsNewer)
{
    EXPECT_TRUE(VersionOrder::isNewer("0.2.0", "0.1.9"));
    EXPECT_FALSE(VersionOrder::isNewer("0.1.9", "0.2.0"));
    EXPECT_FALSE(VersionOrder::isNewer("0.2.0", "0.2.0"));
    // A page of the web server or an empty file is no version.
    EXPECT_FALSE(VersionOrder::isNewer("", "0.1.0"));
    EXPECT_FALSE(VersionOrder::isNewer("<html>", "0.1.0"));
}

} // namespace
