// SPDX-License-Identifier: GPL-3.0-or-later
// Pop-up latency of an incoming call: the caller lookup and the spending summary on a shop with
// 100,000 customers, 200,000 numbers, 1,000,000 orders and 3,000,000 order lines, against the
// plain "Tel like '%' || number" scan on the same data in the same run.
#include "support/BenchProgram.h"
#include "support/ShopGenerator.h"
#include "support/Timing.h"
#include "telephony/CallerLookup.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <random>

namespace {

constexpr int Customers = 100'000;
constexpr int NumbersPerCustomer = 2;
constexpr int Orders = 1'000'000;
constexpr int LinesPerOrder = 3;
constexpr int Products = 300;
constexpr int Callers = 1'000;
// Kept as text because the summary prints it with %s beside the medians, which are in microseconds
// while this target is in milliseconds.
constexpr const char* TargetMedianMs = "5";
constexpr double TargetRatio = 100.0;

struct Shop
{
    std::unique_ptr<GeneratedShop> generated;
    QStringList callers; // known numbers, local parts of numbers stored with an area code, strangers
};

Shop* buildShop()
{
    ShopSpec spec;
    spec.customers = Customers;
    spec.numbersPerCustomer = NumbersPerCustomer;
    spec.products = Products;
    spec.orders = Orders;
    spec.linesPerOrder = LinesPerOrder;
    // With these constants this is 100,000 / 1,000 * 2 = 200, in integer arithmetic.
    spec.sampleEvery = Customers / Callers * 2;
    auto* shop = new Shop;
    shop->generated = ShopGenerator::build(spec);

    // Callers in a fixed mix: 2 of every 5 known mobiles, 2 local parts, 1 stranger.
    QStringList sample = shop->generated->sampleMobiles + shop->generated->sampleLocalNumbers;
    // A fixed seed gives the same shuffle and the same stranger numbers on every run, so the two
    // lookups and separate runs see one caller list.
    std::mt19937_64 rng(20260105);
    std::shuffle(sample.begin(), sample.end(), rng);
    for (int i = 0; i < Callers; ++i) {
        // Every fifth caller (i = 4, 9, 14, ...) is a made-up eleven-digit number: "1", a digit
        // from 3 to 9, then nine zero-padded digits. The rest cycle through the shuffled sample
        // and repeat when it holds fewer than they need.
        if (i % 5 == 4)
            shop->callers << QStringLiteral("1%1%2").arg(3 + int(rng() % 7)).arg(qint64(rng() % 1'000'000'000), 9, 10,
                                                                                   QLatin1Char('0'));
        else
            shop->callers << sample.at(i % sample.size());
    }
    return shop;
}

Shop* g_shop = nullptr;
double g_medianIndexedUs = 0;
double g_medianLiteralUs = 0;

// The statement as first written: every stored number compared with the pattern.
const QString kLiteralSql = QStringLiteral(
    "select a.cust_id, a.cust_name, a.sex, a.company, a.company_addr, b.tel, a.addr, a.addr2, a.remark, "
    "a.nationality from cust_info a, cust_phone b where a.cust_id=b.cust_id and b.tel like :tel order by "
    "length(b.tel)");

// Times one lookup per iteration in microseconds (wall milliseconds times 1000) and writes the
// median through the pointer, so main can compare the two ways after the run.
template <typename Lookup> void measure(benchmark::State& state, Lookup lookup, double* median)
{
    const QSqlDatabase db = g_shop->generated->database->connection();
    std::vector<double> samples;
    qsizetype next = 0;
    int found = 0;
    for (auto _ : state) {
        // Callers are taken in turn; with 10,000 iterations each of the 1,000 is looked up ten
        // times, while the 60 iterations of the scan only reach the first 60.
        const QString& caller = g_shop->callers.at(next++ % g_shop->callers.size());
        samples.push_back(1000 * Timing::wallMs([&] { found += lookup(db, caller) ? 1 : 0; }));
    }
    *median = Timing::median(samples);
    state.counters["median_us"] = *median;
    // The max with 1 keeps the percentage defined when the benchmark ran no iterations.
    state.counters["found_pct"] = 100.0 * found / double(std::max<qsizetype>(1, qsizetype(samples.size())));
}

void BM_LookupCaller(benchmark::State& state)
{
    measure(
        state,
        [](const QSqlDatabase& db, const QString& caller) {
            const CallerLookup::CallerRecord r = CallerLookup::LookupCaller(db, caller);
            // Reading the summary's size keeps its construction from being skipped, so the timing
            // includes it.
            benchmark::DoNotOptimize(r.spending.size());
            return r.found();
        },
        &g_medianIndexedUs);
}

void BM_LiteralLikeLookup(benchmark::State& state)
{
    measure(
        state,
        [](const QSqlDatabase& db, const QString& caller) {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            q.prepare(kLiteralSql);
            // The leading wildcard matches every stored number that ends in the caller's digits,
            // so each stored number has to be compared.
            q.bindValue(":tel", "%" + caller);
            if (!q.exec()) {
                std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
                std::exit(1);
            }
            // A caller of two characters or fewer counts as not found even when a row matched; the
            // statement's time is still measured.
            if (!q.next() || caller.size() <= 2)
                return false;
            // The summary is built for the first row, which the ordering by length(b.tel) makes
            // the shortest matching number.
            const auto s =
                CallerLookup::buildSpendingSummary(CallerLookup::spendingRows(db, q.value(0).toInt()));
            benchmark::DoNotOptimize(s.text.size());
            return true;
        },
        &g_medianLiteralUs);
}

} // namespace

int main(int argc, char** argv)
{
    BenchProgram program(argc, argv);
    if (!program.argumentsAccepted())
        return 1;

    std::fprintf(stderr, "building %d customers, %d numbers, %d orders, %d order lines...\n", Customers,
                 Customers * NumbersPerCustomer, Orders, Orders * LinesPerOrder);
    g_shop = buildShop();

    benchmark::RegisterBenchmark("LookupCaller+summary/indexed", BM_LookupCaller)
        ->Iterations(Callers * 10)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("LookupCaller+summary/literal_like", BM_LiteralLikeLookup)
        ->Iterations(60)
        ->Unit(benchmark::kMillisecond);
    program.run();

    // When either median is still zero, no comparison is printed.
    if (g_medianIndexedUs > 0 && g_medianLiteralUs > 0) {
        // For example, a 40,000 us scan against a 250 us lookup gives 160x, above the 100x target.
        const double ratio = g_medianLiteralUs / g_medianIndexedUs;
        std::printf("\nmedian LookupCaller+summary: %.1f us (target < %s ms)\n"
                    "median literal like query:  %.1f us\n"
                    "ratio literal / indexed:    %.0fx (target >= %.0fx)\n",
                    g_medianIndexedUs, TargetMedianMs, g_medianLiteralUs, ratio, TargetRatio);
    }
    delete g_shop;
    return 0;
}
