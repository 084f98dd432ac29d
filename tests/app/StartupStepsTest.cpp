// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StartupSteps.h"
#include "support/TempDataFolder.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Returns an empty array when the file cannot be opened.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(StartupSteps, VersionFileIsRewrittenWithOneLine)
{
    TempDataFolder folder;
    QFile old(folder.file("version.txt"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // A stale second line checks that the file is replaced whole, not appended to, leaving just
    // the version and CRLF.
    old.write("0.0.1\r\nstale second line\r\n");
    old.close();
    ASSERT_TRUE(StartupSteps::writeVersionFile(folder.file("version.txt"), "1.2.3", nullptr));
    EXPECT_EQ(readAll(folder.file("version.txt")), "1.2.3\r\n");

    // A file that cannot be written is reported, not passed over.
    QString error;
    // The folder "missing" does not exist, so the write fails and the message comes back through
    // the error pointer.
    EXPECT_FALSE(StartupSteps::writeVersionFile(folder.file("missing/version.txt"), "1.2.3", &error));
    EXPECT_TRUE(error.startsWith("无法写入版本文件")) << error.toStdString();
}

TEST(StartupSteps, LeftoverUpdateIsRemoved)
{
    TempDataFolder folder;
    const QString exe = folder.file("quorvel");
    // The executable and its .old and .new siblings are created empty; only the siblings may go.
    for (const QString& name : {exe, exe + ".old", exe + ".new"}) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(StartupSteps::removeLeftoverUpdate(exe));
    EXPECT_FALSE(QFile::exists(exe + ".old"));
    EXPECT_FALSE(QFile::exists(exe + ".new"));
    EXPECT_TRUE(QFile::exists(exe));
    EXPECT_TRUE(StartupSteps::removeLeftoverUpdate(exe)); // nothing left: nothing to do
}

} // namespace
