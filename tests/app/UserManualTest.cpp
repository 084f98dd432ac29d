// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/UserManual.h"
#include "app/MainActions.h"
#include "app/ui/ManualLauncher.h"
#include "app/ui/TMainForm.h"
#include "common/ui/Prompter.h"
#include "core/AppContext.h"
#include "core/ProgramValues.h"
#include "support/TempDataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Creates the parent folders first so a manual can be written at a path that does not yet exist. A
// failed ASSERT here only returns from this helper, not from the calling test.
void writeFile(const QString& path)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<html></html>");
}

// Records the URLs handed to the desktop instead of opening them.
struct RecordingOpener
{
    // Routes every URL ManualLauncher would open into this object. The lambda captures this, so
    // the recorder must outlive each trigger of the manual action.
    RecordingOpener()
    {
        ManualLauncher::setUrlOpener([this](const QUrl& url) {
            opened << url;
            return answer;
        });
    }
    // Clears the hook on destruction, because the installed lambda holds a pointer to this object.
    ~RecordingOpener() { ManualLauncher::setUrlOpener({}); }
    QList<QUrl> opened;
    // Value the fake opener reports back; false acts as no program accepting the URL.
    bool answer = true;
};

} // namespace

TEST(UserManual, FoundBesideTheProgramThenInTheInstalledDataFolderThenInTheSources)
{
    QTemporaryDir prefix;
    const QString bin = prefix.filePath("bin");
    const QString installed = prefix.filePath("share/quorvel/manual/index.html");
    const QString beside = prefix.filePath("bin/manual/index.html");
    const QString sources = QString(QUORVEL_SOURCE_DIR) + "/docs/manual/index.html";

    // Order of search: beside the program, then the share folder of bin's parent prefix, then the
    // source tree.
    ASSERT_EQ(userManualCandidates(bin), (QStringList{beside, installed, sources}));
    EXPECT_EQ(findUserManual(bin), sources) << "the source tree's manual serves a program being developed";
    // Each file written earlier in the order takes precedence over every later candidate, so
    // writing installed and then beside changes the answer twice.
    writeFile(installed);
    EXPECT_EQ(findUserManual(bin), installed);
    writeFile(beside);
    EXPECT_EQ(findUserManual(bin), beside);
}

TEST(UserManual, TheShippedManualCoversTheOperatorsWork)
{
    QFile file(QString(QUORVEL_SOURCE_DIR) + "/docs/manual/index.html");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains("<meta charset=\"utf-8\">"));
    for (const char* heading : {"开始使用", "接听来电", "模拟电话", "电话设置"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(heading))) << heading;
}

TEST(UserManual, MenuEntryOpensTheManualInTheBrowserOrSaysItIsMissing)
{
    TempDataFolder folder;
    ProgramValues values;
    values.ProgramFolder = folder.path();
    AppContext context{&folder.database(), &values, nullptr, nullptr, nullptr};
    ScopedScriptedPrompter prompter;
    RecordingOpener opener;
    TMainForm main(context);

    // The first trigger opens, as a local file URL, whatever findUserManual picks beside the
    // running test binary, and shows no message.
    main.trigger(MainAction::Manual);
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_TRUE(opener.opened[0].isLocalFile());
    EXPECT_EQ(opener.opened[0].toLocalFile(), findUserManual(QCoreApplication::applicationDirPath()));
    EXPECT_TRUE(prompter.shown.isEmpty());

    opener.answer = false; // no browser takes it
    main.trigger(MainAction::Manual);
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_TRUE(prompter.shown[0].startsWith("无法打开使用手册")) << prompter.shown[0].toStdString();

    // A manual that does not exist is refused with its own message before the opener is reached,
    // so the opened count stays at 2.
    EXPECT_FALSE(ManualLauncher::open(&main, folder.file("gone/index.html")));
    EXPECT_EQ(prompter.shown.last(), "找不到使用手册，请重新安装本软件。");
    EXPECT_EQ(opener.opened.size(), 2);
}
