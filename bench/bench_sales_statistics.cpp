// SPDX-License-Identifier: GPL-3.0-or-later
// The sales reports on the shared shop (1,000,000 orders with 3 lines each over two years,
// 100,000 customers, 300 dishes): the dish ranking over 30 days and over a year, the trend of one
// dish over a year and of every dish over 30 days, and one customer's summary, each against the
// plain join of lines, orders and products on the same data in the same run.
//
// QUORVEL_BENCH_ORDERS=n builds a smaller shop (customers and lines scale with it) when the
// machine is too busy for the full one.
#include "orders/statistics/SalesStatistics.h"
#include "support/BenchProgram.h"
#include "support/PlainSalesStatements.h"
#include "support/ShopGenerator.h"
#include "support/Timing.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

struct Measure
{
    std::string name;
    double targetMs;
    int iterations;
    std::function<size_t(int i)> fast;  // rows read
    std::function<size_t(int i)> plain;
};

std::map<std::string, double> g_medians;

void run(benchmark::State& state, const std::string& key, int iterations, const std::function<size_t(int)>& work)
{
    std::vector<double> samples;
    int i = 0;
    for (auto _ : state) {
        samples.push_back(Timing::wallMs([&] { benchmark::DoNotOptimize(work(i++ % iterations)); }));
    }
    g_medians[key] = Timing::median(samples);
    state.counters["median_ms"] = g_medians[key];
}

} // namespace

int main(int argc, char** argv)
{
    BenchProgram program(argc, argv);
    if (!program.argumentsAccepted())
        return 1;

    ShopSpec spec;
    spec.orders = BenchProgram::orderCount(1'000'000);
    spec.customers = std::max(1000, spec.orders / 10);
    spec.linesPerOrder = 3;
    std::fprintf(stderr, "building %d orders, %d lines, %d customers...\n", spec.orders,
                 spec.orders * spec.linesPerOrder, spec.customers);
    const auto t0 = std::chrono::steady_clock::now();
    std::unique_ptr<GeneratedShop> shop = ShopGenerator::build(spec);
    std::fprintf(stderr, "built in %.0f s\n",
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    const QSqlDatabase db = shop->database->connection();

    // The last 30 days and the last year of the shop's two years; days moved along per iteration
    // so that no run reads a cached answer.
    const QDate end = spec.firstDay.addDays(spec.days - 1);
    auto month = [end](int i) { return std::pair(end.addDays(-29 - i), end.addDays(-i)); };
    auto year = [end](int i) { return std::pair(end.addDays(-364 - i), end.addDays(-i)); };
    const QStringList dishes = SalesStatistics::dishNames(db).value_or(QStringList());
    auto dish = [&dishes](int i) { return dishes.value((i * 37) % std::max<qsizetype>(1, dishes.size())); };

    const std::vector<Measure> measures = {
        {"ranking_30_days", 50, 30,
         [&](int i) { auto [f, l] = month(i); return size_t(SalesStatistics::ranking(db, f, l)->size()); },
         [&](int i) { auto [f, l] = month(i); return size_t(PlainSalesStatements::ranking(db, f, l).size()); }},
        {"ranking_year", 300, 10,
         [&](int i) { auto [f, l] = year(i); return size_t(SalesStatistics::ranking(db, f, l)->size()); },
         [&](int i) { auto [f, l] = year(i); return size_t(PlainSalesStatements::ranking(db, f, l).size()); }},
        {"trend_one_dish_year", 100, 30,
         [&](int i) { auto [f, l] = year(i); return size_t(SalesStatistics::trend(db, f, l, dish(i))->size()); },
         [&](int i) { auto [f, l] = year(i); return size_t(PlainSalesStatements::trend(db, f, l, dish(i)).size()); }},
        {"trend_all_30_days", 50, 30,
         [&](int i) { auto [f, l] = month(i); return size_t(SalesStatistics::trend(db, f, l, {})->size()); },
         [&](int i) { auto [f, l] = month(i); return size_t(PlainSalesStatements::trend(db, f, l, {}).size()); }},
        {"customer_summary", 5, 200,
         [&](int i) { return size_t(SalesStatistics::forCustomer(db, 1 + (i * 7919) % spec.customers)->size()); },
         [&](int i) { return size_t(PlainSalesStatements::forCustomer(db, 1 + (i * 7919) % spec.customers).size()); }},
    };
    for (const Measure& m : measures) {
        benchmark::RegisterBenchmark((m.name + "/summary").c_str(),
                                     [m](benchmark::State& s) { run(s, m.name + "/summary", m.iterations, m.fast); })
            ->Iterations(m.iterations)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((m.name + "/plain").c_str(),
                                     [m](benchmark::State& s) { run(s, m.name + "/plain", m.iterations, m.plain); })
            ->Iterations(std::max(3, m.iterations / 5))
            ->Unit(benchmark::kMillisecond);
    }
    program.run();

    std::printf("\n%d orders, %d lines          median ms:  report   plain   ratio  target\n", spec.orders,
                spec.orders * spec.linesPerOrder);
    for (const Measure& m : measures) {
        const double fast = g_medians[m.name + "/summary"];
        const double plain = g_medians[m.name + "/plain"];
        std::printf("  %-22s %22.2f %8.2f %6.1fx  < %.0f%s\n", m.name.c_str(), fast, plain,
                    fast > 0 ? plain / fast : 0.0, m.targetMs, fast > m.targetMs ? "  (over)" : "");
    }
    return 0;
}
