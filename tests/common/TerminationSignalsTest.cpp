// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/TerminationSignals.h"

#include <QSignalSpy>
#include <csignal>
#include <gtest/gtest.h>

TEST(TerminationSignals, TermAndIntComeInThroughTheEventLoop)
{
    for (const int signalNumber : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signalNumber);
        TerminationSignals termination;
        QSignalSpy spy(&termination, &TerminationSignals::received);
        EXPECT_FALSE(termination.wasReceived());
        ASSERT_EQ(std::raise(signalNumber), 0); // the program goes on: the handler only notes it
        ASSERT_TRUE(spy.wait(5000));
        EXPECT_EQ(spy.first().first().toInt(), signalNumber);
        EXPECT_TRUE(termination.wasReceived());
    }
    // The earlier handlers are back.
    struct sigaction current
    {
    };
    sigaction(SIGTERM, nullptr, &current);
    EXPECT_EQ(current.sa_handler, SIG_DFL);
}
