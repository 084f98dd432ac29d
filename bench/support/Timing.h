// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What every benchmark measures with: wall time of a piece of work, the processor time of the
// measuring thread, and the median of the samples. On a machine shared with other work the wall
// time mostly shows waiting for a processor; the thread's processor time is what the same
// single-threaded work costs on an idle computer, so benchmarks report both where it matters.

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

namespace Timing {

using Clock = std::chrono::steady_clock;

inline double elapsedMs(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Milliseconds `work` took on the wall clock.
template <typename Work> double wallMs(Work&& work)
{
    const Clock::time_point start = Clock::now();
    work();
    return elapsedMs(start);
}

inline double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The middle sample (the mean of the two middle ones for an even count); 0 without samples.
inline double median(std::vector<double> samples)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const size_t n = samples.size();
    return n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
}

// The wall and processor times of one benchmark's iterations, with their medians.
struct Samples
{
    std::vector<double> wall;
    std::vector<double> cpu;

    // Runs `work` once and keeps both of its times; gives its wall time.
    template <typename Work> double add(Work&& work)
    {
        const double cpuStart = threadCpuMs();
        const double took = wallMs(work);
        cpu.push_back(threadCpuMs() - cpuStart);
        wall.push_back(took);
        return took;
    }
    double wallMedian() const { return median(wall); }
    double cpuMedian() const { return median(cpu); }
};

} // namespace Timing
