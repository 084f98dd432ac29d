// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/BenchProgram.h"

#include <QApplication>
#include <benchmark/benchmark.h>

// Sets up the Qt application and the benchmark library for one benchmark program, runs the
// benchmarks the command line selects and shuts the library down on destruction; the environment
// can shrink the shops.
BenchProgram::BenchProgram(int& argc, char** argv, Kind kind)
{
    if (kind == Widgets) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        m_app = std::make_unique<QApplication>(argc, argv);
    } else {
        m_app = std::make_unique<QCoreApplication>(argc, argv);
    }
    // Initialize takes the flags it recognises out of argc and argv, so whatever is still left is
    // unknown to it.
    benchmark::Initialize(&argc, argv);
    m_accepted = !benchmark::ReportUnrecognizedArguments(argc, argv);
}

BenchProgram::~BenchProgram()
{
    benchmark::Shutdown();
}

void BenchProgram::run()
{
    benchmark::RunSpecifiedBenchmarks();
}

int BenchProgram::runRegistered(int argc, char** argv)
{
    BenchProgram program(argc, argv);
    if (!program.argumentsAccepted())
        return 1;
    program.run();
    return 0;
}

int BenchProgram::orderCount(int full)
{
    // A set value that does not parse as a number gives 0.
    return qEnvironmentVariableIsSet("QUORVEL_BENCH_ORDERS")
               ? qEnvironmentVariableIntValue("QUORVEL_BENCH_ORDERS")
               : full;
}

bool BenchProgram::smallShopsOnly()
{
    return qEnvironmentVariableIsSet("QUORVEL_BENCH_SMALL");
}
