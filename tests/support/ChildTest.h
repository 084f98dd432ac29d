// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <cstdio>

#include <string>
#include <utility>
#include <vector>

// The kill tests start this test program again as a child that runs one disabled test (a loop of
// work) and kill it at random moments. The child's standard error goes into ours; its standard
// output stays with the parent, which may read it and which shows it when the child ended by itself
// (an assertion of the child's failed), so that the reason is in the log and not lost.
namespace ChildTest {

using Environment = std::vector<std::pair<QString, QString>>;

inline void start(QProcess& child, const QString& disabledTest, const Environment& environment)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : environment)
        env.insert(name, value);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_also_run_disabled_tests"),
                                                          QStringLiteral("--gtest_filter=") + disabledTest});
}

// The line a child prints (and flushes) after each finished round of its work.
inline void reportRoundDone()
{
    std::fputs("round done\n", stdout);
    std::fflush(stdout);
}

// Waits until the child has finished its first round, however slow the machine is today, so that a
// kill after that lands inside the work and never only in the start-up. Keeps what the child
// printed in *printed. False when the child ended or printed nothing for a minute.
inline bool waitForFirstRound(QProcess& child, QByteArray* printed)
{
    while (!printed->contains("round done\n")) {
        if (!child.waitForReadyRead(60000))
            return false;
        printed->append(child.readAllStandardOutput());
    }
    return true;
}

// What the child printed that the parent has not read yet.
inline std::string unreadOutput(QProcess& child)
{
    return child.readAllStandardOutput().toStdString();
}

} // namespace ChildTest
