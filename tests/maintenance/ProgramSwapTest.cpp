// SPDX-License-Identifier: GPL-3.0-or-later
// The program file is replaced in a way that leaves a program that starts, whatever moment the
// process is killed at: child processes swap program files and are killed with SIGKILL.
#include "maintenance/ProgramSwap.h"
#include "maintenance/DownloadFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

const char* const kProgramVariable = "QUORVEL_SWAP_PROGRAM";
const char* const kKillAtVariable = "QUORVEL_SWAP_KILL_AT";

QByteArray script(const QByteArray& says)
{
    return "#!/bin/sh\necho " + says + "\n";
}

// Writes the new program beside `program` the way a download does.
void writeNew(const ProgramSwap& swap, const QByteArray& bytes)
{
    DownloadFile file(swap.newPath());
    QString error;
    ASSERT_TRUE(file.open(&error)) << error.toStdString();
    ASSERT_TRUE(file.append(bytes));
    ASSERT_TRUE(file.finish(true, &error)) << error.toStdString();
}

void writeProgram(const QString& path, const QByteArray& says)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(script(says));
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// What the program at `path` says when started; empty when it does not start.
QString startAndRead(const QString& path)
{
    QProcess program;
    program.start(path, {});
    if (!program.waitForFinished(10'000) || program.exitStatus() != QProcess::NormalExit ||
        program.exitCode() != 0)
        return {};
    return QString::fromLatin1(program.readAllStandardOutput()).trimmed();
}

QProcess* startChild(const QString& program, const QString& killAt, QObject* parent)
{
    auto* child = new QProcess(parent);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kProgramVariable, program);
    env.insert(kKillAtVariable, killAt);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    child->setProcessEnvironment(env);
    child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child->start(QCoreApplication::applicationFilePath(),
                 {"--gtest_also_run_disabled_tests", "--gtest_filter=ProgramSwapChild.DISABLED_Swap"});
    return child;
}

// A program saying "old" in a folder of its own, with a new one saying "new" waiting beside it.
struct SwapFolder
{
    QTemporaryDir dir;
    const QString program = dir.filePath("quorvel");
    ProgramSwap swap{program};

    SwapFolder()
    {
        writeProgram(program, "old");
        writeNew(swap, script("new"));
    }
};

TEST(ProgramSwap, PutsTheNewProgramInPlaceAndKeepsTheOldOne)
{
    SwapFolder folder;
    const QString& program = folder.program;
    ProgramSwap& swap = folder.swap;
    QString error;
    ASSERT_EQ(swap.swap(&error), ProgramSwap::Outcome::Swapped) << error.toStdString();
    EXPECT_EQ(startAndRead(program), "new");
    EXPECT_EQ(startAndRead(swap.previousPath()), "old");
    EXPECT_FALSE(QFile::exists(swap.newPath()));
}

TEST(ProgramSwap, ASwapThatFailsLeavesTheOldProgram)
{
    SwapFolder folder;
    const QString& program = folder.program;
    ProgramSwap& swap = folder.swap;
    // The new file goes missing between keeping the old program and the rename.
    swap.setStepHook([&](ProgramSwap::Step step) {
        if (step == ProgramSwap::Step::OldKept)
            QFile::remove(swap.newPath());
    });
    QString error;
    EXPECT_EQ(swap.swap(&error), ProgramSwap::Outcome::Unchanged);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(startAndRead(program), "old");
}

// The child: started by the tests below with a program path. With a step named it swaps once and
// kills itself right after that step; without, it swaps two versions in turn until killed.
TEST(ProgramSwapChild, DISABLED_Swap)
{
    const QString program = qEnvironmentVariable(kProgramVariable);
    if (program.isEmpty())
        GTEST_SKIP() << "started by the ProgramSwap kill tests only";
    const QString killAt = qEnvironmentVariable(kKillAtVariable);
    ProgramSwap swap(program);
    swap.setStepHook([&](ProgramSwap::Step step) {
        if (killAt == QString::number(int(step)))
            ::kill(::getpid(), SIGKILL);
    });
    for (int n = 0;; ++n) {
        writeNew(swap, script(n % 2 ? "A" : "B"));
        QString error;
        ASSERT_EQ(swap.swap(&error), ProgramSwap::Outcome::Swapped) << error.toStdString();
    }
}

TEST(ProgramSwap, AKillBetweenTheStepsLeavesAProgramThatStarts)
{
    const struct
    {
        ProgramSwap::Step step;
        const char* starts;
    } cases[] = {
        {ProgramSwap::Step::OldKept, "old"},
        {ProgramSwap::Step::NewInPlace, "B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.step));
        QTemporaryDir dir;
        const QString program = dir.filePath("quorvel");
        writeProgram(program, "old");
        std::unique_ptr<QProcess> child(startChild(program, QString::number(int(c.step)), nullptr));
        ASSERT_TRUE(child->waitForFinished(30'000));
        ASSERT_EQ(child->exitStatus(), QProcess::CrashExit) << "the child did not reach the step";
        EXPECT_EQ(startAndRead(program), c.starts);
        EXPECT_EQ(startAndRead(program + ".old"), "old");
    }
}

TEST(ProgramSwap, KilledAtAnyMomentLeavesAProgramThatStarts)
{
    QTemporaryDir dir;
    const QString program = dir.filePath("quorvel");
    writeProgram(program, "old");
    QRandomGenerator random(20261214);
    for (int round = 0; round < 12; ++round) {
        std::unique_ptr<QProcess> child(startChild(program, {}, nullptr));
        ASSERT_TRUE(child->waitForStarted());
        QThread::msleep(150 + random.bounded(300)); // start-up, then somewhere inside the loop
        child->kill();
        ASSERT_TRUE(child->waitForFinished());
        ASSERT_EQ(child->exitStatus(), QProcess::CrashExit)
            << "the swapping loop ended by itself in round " << round;
        const QString says = startAndRead(program);
        EXPECT_TRUE(says == "old" || says == "A" || says == "B")
            << "round " << round << ": " << says.toStdString();
    }
    EXPECT_NE(startAndRead(program), "old") << "the children never got to swap";
}

} // namespace
