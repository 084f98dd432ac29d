// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ProcessRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>

TEST(QProcessRunner, WaitingReturnsTheExitCode)
{
    struct Case
    {
        const char* what;
        QString program;
        QStringList arguments;
        int expected;
    };
    const Case cases[] = {
        {"success", "/bin/true", {}, 0},
        {"exit code", "/bin/sh", {"-c", "exit 3"}, 3},
        {"missing program", "/no/such/program", {}, -1},
        {"crash", "/bin/sh", {"-c", "kill -SEGV $$"}, -1},
        // Arguments arrive as given: no shell splits, expands or interprets them.
        {"arguments intact", "/usr/bin/test", {"a;b 'c' $HOME", "=", "a;b 'c' $HOME"}, 0},
        {"no expansion", "/usr/bin/test", {"$(echo x)", "=", "x"}, 1},
    };
    QProcessRunner runner;
    for (const Case& c : cases)
        EXPECT_EQ(runner.RunAndWait(c.program, c.arguments, true), c.expected) << c.what;
}

TEST(QProcessRunner, RunsInTheWorkingFolder)
{
    QTemporaryDir dir;
    QProcessRunner runner;
    EXPECT_EQ(runner.RunAndWait("/bin/sh", {"-c", "echo made > made.txt"}, true, dir.path()), 0);
    EXPECT_TRUE(QFile::exists(dir.filePath("made.txt")));
    EXPECT_EQ(runner.RunAndWait("/bin/true", {}, true, dir.filePath("missing")), -1);
}

// The child ends only once our event loop has run a queued callback: the runner must keep the
// loop turning while it waits. (The child gives up with 9 after a long while instead of hanging
// the test when the loop never runs.)
TEST(QProcessRunner, KeepsTheEventLoopRunningWhileWaiting)
{
    QTemporaryDir dir;
    bool callbackRan = false;
    QTimer::singleShot(0, [&] {
        callbackRan = true;
        QFile go(dir.filePath("go"));
        go.open(QIODevice::WriteOnly);
    });
    QProcessRunner runner;
    const int code = runner.RunAndWait(
        "/bin/sh",
        {"-c", "i=0; while [ ! -e go ]; do i=$((i+1)); [ $i -gt 6000 ] && exit 9; sleep 0.01; done"}, true,
        dir.path());
    EXPECT_TRUE(callbackRan);
    EXPECT_EQ(code, 0);
}

TEST(QProcessRunner, WithoutWaitingReturnsZeroBeforeTheProgramEnds)
{
    QTemporaryDir dir;
    QProcessRunner runner;
    // The child writes its marker only after five seconds; had the runner waited for it, the
    // marker would already be there. It lets go of our output at once, so that nothing reading
    // our output waits for it after the test.
    const QString script = "exec >/dev/null 2>&1; sleep 5; : > finished";
    EXPECT_EQ(runner.RunAndWait("/bin/sh", {"-c", script}, false, dir.path()), 0);
    EXPECT_FALSE(QFile::exists(dir.filePath("finished")));
    EXPECT_EQ(runner.RunAndWait("/no/such/program", {}, false), -1);
}

TEST(QProcessRunner, StartingReportsTheEndThroughTheEventLoop)
{
    QProcessRunner runner;
    QObject owner;
    QList<int> codes;
    QEventLoop loop;
    const auto report = [&](int code) {
        codes.append(code);
        if (codes.size() == 3)
            loop.quit();
    };
    runner.start(&owner, "/bin/sh", {"-c", "exit 4"}, QString(), report);
    runner.start(&owner, "/no/such/program", {}, QString(), report);
    runner.start(&owner, "/bin/sh", {"-c", "kill -SEGV $$"}, QString(), report);
    EXPECT_TRUE(codes.isEmpty()) << "nothing is waited for";
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, QList<int>({-1, -1, 4}));
}

// The owner (a compressor, say) is half destroyed when its programs are killed: it must not hear
// of their end.
TEST(QProcessRunner, AStartedProgramDiesWithItsOwnerUnreported)
{
    QProcessRunner runner;
    bool reported = false;
    {
        QObject owner;
        runner.start(&owner, "/bin/sleep", {"30"}, QString(), [&](int) { reported = true; });
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(reported);
}
