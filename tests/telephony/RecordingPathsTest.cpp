// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/RecordingPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(RecordingPaths, StoredBelowTheDataFolderRelativeToIt)
{
    EXPECT_EQ(RecordingPaths::dataFolderOf("/srv/shop/wavefile/"), "/srv/shop/");
    EXPECT_EQ(RecordingPaths::toStored("/srv/shop/", "/srv/shop/wavefile/57.wav"), "wavefile/57.wav");
    EXPECT_EQ(RecordingPaths::toStored("/srv/shop", "/srv/shop/wavefile/57.wav"), "wavefile/57.wav");
    EXPECT_EQ(RecordingPaths::toStored("/srv/shop/", "/srv/shopping/wavefile/57.wav"),
              "/srv/shopping/wavefile/57.wav");
    EXPECT_EQ(RecordingPaths::toStored("/srv/shop/", "/mnt/big/57.wav"), "/mnt/big/57.wav");
}

// A data folder restored or moved to a new place finds its recordings there, whether its rows
// name them relative to it or (rows from before) by the full path of the old place.
TEST(RecordingPaths, MovedDataFolderFindsItsRecordings)
{
    QTemporaryDir oldPlace;
    QTemporaryDir newPlace;
    for (const QTemporaryDir* d : {&oldPlace, &newPlace}) {
        QDir(d->path()).mkpath("wavefile");
        QFile f(d->filePath("wavefile/29.wav"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QFile onlyOld(oldPlace.filePath("wavefile/30.wav"));
    ASSERT_TRUE(onlyOld.open(QIODevice::WriteOnly));
    const QString here = newPlace.path() + "/";

    struct Case
    {
        QString stored;
        QString expected;
    };
    const Case cases[] = {
        {"wavefile/29.wav", here + "wavefile/29.wav"},
        {oldPlace.filePath("wavefile/29.wav"), here + "wavefile/29.wav"},
        {"/gone/quorvel/wavefile/31.wav", here + "wavefile/31.wav"},
        {"D:\\Quorvel\\data\\wavefile\\29.wav", here + "wavefile/29.wav"},
        {oldPlace.filePath("wavefile/30.wav"), oldPlace.filePath("wavefile/30.wav")}, // not copied over
        {"/mnt/big/57.wav", "/mnt/big/57.wav"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        EXPECT_EQ(RecordingPaths::resolve(here, c.stored), c.expected);
    }
}
