// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The medians a benchmark program keeps per measurement and the table it prints at its end: our
// way next to the literal statements, wall and processor time, their ratios and the target.

#include "support/Timing.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

class RatioTable
{
public:
    // Keeps the medians under `key` and shows them (and `rows`) as the benchmark's counters.
    void record(benchmark::State& state, const std::string& key, const Timing::Samples& samples, double rows)
    {
        m_wall[key] = samples.wallMedian();
        m_cpu[key] = samples.cpuMedian();
        state.counters["median_ms"] = m_wall[key];
        state.counters["median_cpu_ms"] = m_cpu[key];
        state.counters["rows"] = rows;
    }

    struct Line
    {
        const char* name;
        const char* ours;
        const char* literal;
        double target; // ms of processor time
    };
    void print(const std::vector<Line>& lines)
    {
        std::printf("\n%-36s %9s %9s %7s %9s %9s %7s %7s\n", "median ms", "ours", "literal", "ratio",
                    "ours cpu", "lit. cpu", "ratio", "target");
        for (const Line& l : lines) {
            const double ours = m_wall[l.ours], literal = m_wall[l.literal];
            const double oursCpu = m_cpu[l.ours], literalCpu = m_cpu[l.literal];
            std::printf("%-36s %9.2f %9.2f %6.1fx %9.2f %9.2f %6.1fx %7.0f%s\n", l.name, ours, literal,
                        ours > 0 ? literal / ours : 0.0, oursCpu, literalCpu,
                        oursCpu > 0 ? literalCpu / oursCpu : 0.0, l.target,
                        oursCpu > l.target ? "  (over target)" : "");
        }
    }

private:
    std::map<std::string, double> m_wall;
    std::map<std::string, double> m_cpu;
};
