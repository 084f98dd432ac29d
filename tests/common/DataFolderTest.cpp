// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

TEST(DataFolder, PathsOfTheLayoutHangOffOneAbsoluteRootWithATrailingSlash)
{
    // Relative paths are made absolute against the current directory, as the last case shows.
    const QString cwd = QDir::currentPath();
    struct Case
    {
        QString given;
        QString root;
    };
    // Doubled slashes, ".." and "." are resolved and exactly one trailing slash is kept, whether
    // or not one was given.
    const Case cases[] = {
        {"/srv/quorvel", "/srv/quorvel/"},
        {"/srv/quorvel/", "/srv/quorvel/"},
        {"/srv//other/../quorvel/.", "/srv/quorvel/"},
        {"shop", cwd + "/shop/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DataFolder(c.given).root(), c.root) << c.given.toStdString();

    const DataFolder f("/srv/quorvel");
    EXPECT_EQ(f.confIni(), "/srv/quorvel/conf.ini");
    EXPECT_EQ(f.smsIni(), "/srv/quorvel/Quorvel.ini");
    EXPECT_EQ(f.configDir(), "/srv/quorvel/Config/");
    // The number goes straight before the name with no separator: 12 and orders give 12orders.ini.
    EXPECT_EQ(f.gridLayoutIni(0, "call"), "/srv/quorvel/Config/0call.ini");
    EXPECT_EQ(f.gridLayoutIni(12, "orders"), "/srv/quorvel/Config/12orders.ini");
    EXPECT_EQ(f.quickTel(), "/srv/quorvel/QuickTel.txt");
    EXPECT_EQ(f.versionTxt(), "/srv/quorvel/version.txt");
    EXPECT_EQ(f.databaseFile(), "/srv/quorvel/data/calllog2.db");
}

TEST(DataFolder, DefaultRootIsUnderXdgDataHome)
{
    QTemporaryDir home;
    // The variable is saved and afterwards restored or, if it was unset, removed again, so later
    // tests see the environment as before; failed EXPECTs do not skip this.
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    EXPECT_EQ(DataFolder().root(), home.path() + "/quorvel/");
    // A null path behaves as no path.
    EXPECT_EQ(DataFolder(QString()).databaseFile(), home.path() + "/quorvel/data/calllog2.db");
    if (saved.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", saved);
}

TEST(DataFolder, EnsureExistsCreatesTheFolderAndDataOnce)
{
    QTemporaryDir dir;
    // Both missing parents a and b must be created along the way.
    const DataFolder f(dir.filePath("a/b/quorvel"));
    QString error;
    ASSERT_TRUE(f.ensureExists(&error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(f.dataDir()).isDir());
    EXPECT_TRUE(f.ensureExists(&error)) << "an existing folder is fine";
    EXPECT_EQ(QDir(f.root()).entryList(QDir::Files | QDir::Hidden).size(), 0) << "the write probe is removed";

    ASSERT_TRUE(f.ensureConfigDir(&error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(f.configDir()).isDir());
}

TEST(DataFolder, FoldersThatCannotBeMadeAreReportedInChinese)
{
    QTemporaryDir dir;
    // A plain file named file stands where a folder would have to be made.
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const DataFolder underAFile(dir.filePath("file/quorvel"));
    QString error;
    EXPECT_FALSE(underAFile.ensureExists(&error));
    EXPECT_EQ(error, QStringLiteral(u"无法创建数据目录：") + underAFile.root());

    QFile configBlocker(dir.filePath("Config"));
    ASSERT_TRUE(configBlocker.open(QIODevice::WriteOnly));
    configBlocker.close();
    // The temporary folder itself, already holding a file named Config, is the root here, so
    // ensureConfigDir cannot make its Config folder.
    const DataFolder configIsAFile(dir.path());
    EXPECT_FALSE(configIsAFile.ensureConfigDir(&error));
    EXPECT_EQ(error, QStringLiteral(u"无法创建") + configIsAFile.configDir() + QStringLiteral(u"目录"));
}

TEST(DataFolder, ReadOnlyFolderIsReported)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root";
    QTemporaryDir dir;
    const DataFolder f(dir.filePath("ro"));
    ASSERT_TRUE(QDir().mkpath(f.dataDir()));
    // The owner may list and enter the root but not write to it; dataDir already exists, so only
    // the write check can fail.
    ASSERT_TRUE(QFile::setPermissions(f.root(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    QString error;
    EXPECT_FALSE(f.ensureExists(&error));
    EXPECT_EQ(error, QStringLiteral(u"数据目录不可写：") + f.root());
    // Write permission is given back so the temporary folder can be deleted when dir goes out of
    // scope.
    QFile::setPermissions(f.root(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
