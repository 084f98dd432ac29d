// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What every benchmark program's main() does around its own shops and benchmarks:
//
//     int main(int argc, char** argv)
//     {
//         BenchProgram program(argc, argv);      // BenchProgram::Widgets for screens
//         if (!program.argumentsAccepted())
//             return 1;
//         ... build shops, register benchmarks ...
//         program.run();
//         ... print the summary ...
//         return 0;
//     }
//
// Programs whose benchmarks are all registered by BENCHMARK() need only
// `return BenchProgram::runRegistered(argc, argv);`.

#include <QCoreApplication>
#include <memory>

class BenchProgram
{
public:
    enum Kind
    {
        Core,
        Widgets
    };

    // The Qt application (a widget one on the offscreen platform unless QT_QPA_PLATFORM names
    // another) and the benchmark library's own arguments.
    BenchProgram(int& argc, char** argv, Kind kind = Core);
    ~BenchProgram();
    BenchProgram(const BenchProgram&) = delete;
    BenchProgram& operator=(const BenchProgram&) = delete;

    // False, after the library named them, when arguments were left that it does not know.
    bool argumentsAccepted() const { return m_accepted; }
    // Runs the benchmarks the command line selects.
    void run();

    static int runRegistered(int argc, char** argv);

    // The orders of a shop that holds `full` orders, unless QUORVEL_BENCH_ORDERS asks for fewer on
    // a busy machine.
    static int orderCount(int full);
    // Whether QUORVEL_BENCH_SMALL asks for the smaller shops only.
    static bool smallShopsOnly();

private:
    std::unique_ptr<QCoreApplication> m_app;
    bool m_accepted = false;
};
