// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SingleInstance.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(SingleInstance, SecondCopyIsRefusedAndTheFirstKeepsTheFolder)
{
    QTemporaryDir dir;
    QTemporaryDir other;
    {
        SingleInstance first(dir.path());
        ASSERT_TRUE(first.acquire());

        SingleInstance second(dir.path());
        EXPECT_FALSE(second.acquire());
        EXPECT_TRUE(first.isHeld());
        EXPECT_TRUE(first.acquire()); // asking again does not lose it

        // Another data folder is another program.
        SingleInstance elsewhere(other.path());
        EXPECT_TRUE(elsewhere.acquire());
    }
    // Once the first copy has ended, the next start gets the folder.
    SingleInstance later(dir.path());
    EXPECT_TRUE(later.acquire());
    EXPECT_EQ(SingleInstance::alreadyRunningMessage(), "软件已经在运行,本实例将退出!");
}
