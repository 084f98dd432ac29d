// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DialHistory.h"
#include "app/ProgramStart.h"
#include "app/StartupSteps.h"
#include "common/PrivateFiles.h"
#include "telephony/TelephoneSettings.h"
#include "data/SqlUtil.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <array>
#include <gtest/gtest.h>
#include <latch>
#include <sys/stat.h>

namespace {

// What one copy saw, taken down while the other copy still ran.
struct Seen
{
    ProgramStart::Outcome outcome = ProgramStart::Outcome::Failed;
    QString message;
    int exitCode = -1;
    QString administrator; // read through the copy's database, empty without one
};

// Two starts on one folder at the same moment, each on a thread of its own as two processes
// would race for the folder. Both hold what they got until both have started.
std::array<Seen, 2> startTwoAtOnce(const DataFolder& folder)
{
    std::array<Seen, 2> seen;
    std::latch bothStarted(2);
    std::array<QThread*, 2> threads{};
    for (int i = 0; i < 2; ++i) {
        threads[i] = QThread::create([&, i] {
            ProgramStart start = ProgramStart::begin(folder, false);
            bothStarted.arrive_and_wait();
            seen[i] = {start.outcome(), start.message(), start.exitCode(), {}};
            if (start.database)
                seen[i].administrator =
                    Sql::scalar(start.database->connection(), "select user_name from users where user_id=0")
                        .value_or(QVariant())
                        .toString();
        });
    }
    for (QThread* t : threads)
        t->start();
    for (QThread* t : threads) {
        t->wait();
        delete t;
    }
    return seen;
}

} // namespace

TEST(ProgramStart, OfTwoCopiesStartedTogetherOneRunsAndTheOtherIsTurnedAwayWithStatusOne)
{
    QTemporaryDir dir;
    const DataFolder folder(dir.path() + "/shop");
    // The first round creates the database while the other copy knocks; later rounds open it.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const auto seen = startTwoAtOnce(folder);
        ASSERT_NE(seen[0].outcome, ProgramStart::Outcome::Failed) << seen[0].message.toStdString();
        ASSERT_NE(seen[1].outcome, ProgramStart::Outcome::Failed) << seen[1].message.toStdString();
        ASSERT_NE(seen[0].outcome, seen[1].outcome);
        const bool firstRefused = seen[0].outcome == ProgramStart::Outcome::AlreadyRunning;
        const Seen& refused = seen[firstRefused ? 0 : 1];
        const Seen& running = seen[firstRefused ? 1 : 0];
        EXPECT_EQ(refused.message, "软件已经在运行,本实例将退出!");
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_TRUE(refused.administrator.isEmpty());
        EXPECT_EQ(running.exitCode, 0);
        EXPECT_EQ(running.administrator, "admin");
    }
}

TEST(ProgramStart, ADemoStartKilledHalfWayIsFinishedByTheNextStart)
{
    QTemporaryDir dir;
    const DataFolder folder(dir.path() + "/shop");
    ASSERT_TRUE(QDir().mkpath(folder.dataDir()));
    // What a start killed while building the database leaves: the configuration, written first,
    // and a half-built database under its temporary name.
    {
        IniFile conf(folder.confIni());
        ASSERT_TRUE(conf.writeString("other", "voicebox", "sim"));
        QFile halfBuilt(folder.databaseFile() + ".new");
        ASSERT_TRUE(halfBuilt.open(QIODevice::WriteOnly));
        halfBuilt.write("SQLite format 3");
    }
    ProgramStart start = ProgramStart::begin(folder, true);
    ASSERT_EQ(start.outcome(), ProgramStart::Outcome::Started) << start.message().toStdString();
    EXPECT_TRUE(start.database->wasCreated());
    EXPECT_GT(Sql::scalar(start.database->connection(), "select count(*) from cust_info")->toInt(), 0);
    EXPECT_EQ(start.conf->readString("other", "voicebox"), "sim");
    EXPECT_FALSE(QFile::exists(folder.databaseFile() + ".new"));

    // A demo start on an empty folder writes the lines before the database exists.
    QTemporaryDir other;
    ProgramStart fresh = ProgramStart::begin(DataFolder(other.path()), true);
    ASSERT_EQ(fresh.outcome(), ProgramStart::Outcome::Started) << fresh.message().toStdString();
    EXPECT_EQ(fresh.conf->readString("other", "voicebox"), "sim");
    EXPECT_EQ(fresh.conf->readInt("other", "simlines", 0), 2);
    // The telephone settings are complete, so they do not open by themselves after the login.
    TelephoneSettings settings;
    settings.load(*fresh.conf);
    EXPECT_EQ(settings.first, 0);
    EXPECT_EQ(fresh.conf->readString("other", "localhead"), "0591");
}

void checkEverythingIsPrivate(const QString& shop);

TEST(ProgramStart, EverythingTheProgramCreatesIsPrivateEvenUnderAnOpenUmask)
{
    QTemporaryDir dir;
    const DataFolder folder(dir.path() + "/shop/inner");
    const mode_t oldMask = ::umask(0);
    {
        ProgramStart start = ProgramStart::begin(folder, true);
        ASSERT_EQ(start.outcome(), ProgramStart::Outcome::Started) << start.message().toStdString();
        EXPECT_TRUE(start.warnings().isEmpty());
        QString error;
        EXPECT_TRUE(folder.ensureConfigDir(&error)) << error.toStdString();
        EXPECT_TRUE(TelephoneSettings::createSubFolders(folder.root(), &error)) << error.toStdString();
        EXPECT_TRUE(StartupSteps::writeVersionFile(folder.versionTxt(), "1.0", &error)) << error.toStdString();
        DialHistory history;
        history.use("88880000");
        EXPECT_TRUE(history.save(folder.quickTel(), &error)) << error.toStdString();
        EXPECT_TRUE(start.conf->writeString("print", "shop", "x"));
        ::umask(oldMask);
        // Checked while the program still holds its lock file.
        checkEverythingIsPrivate(dir.path() + "/shop");
        EXPECT_TRUE(QFile::exists(folder.root() + SingleInstance::lockFileName()));
        for (const QString& name : {folder.databaseFile(), folder.confIni(), folder.versionTxt(), folder.quickTel()})
            EXPECT_TRUE(QFile::exists(name)) << name.toStdString();
    }
}

void checkEverythingIsPrivate(const QString& shop)
{
    int files = 0;
    QDirIterator it(shop, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(shop).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    while (it.hasNext()) {
        const QString path = it.next();
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(st.st_mode & 07777, S_ISDIR(st.st_mode) ? 0700u : 0600u);
        files += S_ISREG(st.st_mode);
    }
    // The database, the configuration, the version file, the dial history, the lock, the prompts.
    EXPECT_GT(files, 6);
}

TEST(PrivateFiles, AFailedPermissionChangeIsReported)
{
    QString error;
    EXPECT_FALSE(PrivateFiles::restrictPath("/proc/self/no-such-file", &error));
    EXPECT_TRUE(error.startsWith("无法设置文件权限")) << error.toStdString();
    QTemporaryDir dir;
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    EXPECT_FALSE(PrivateFiles::makeFolder(dir.filePath("file/sub"), &error));
    EXPECT_TRUE(error.startsWith("无法创建目录")) << error.toStdString();
}
