// SPDX-License-Identifier: GPL-3.0-or-later
// Customer search on 100,000 and 1,000,000 customers (2 numbers each, Chinese names and
// addresses): BuildCustomerQuery by a 2-character name fragment, a 3-digit number fragment and a
// 2-character address fragment, against the plain "like '%x%'" statements on the same data in
// the same run; and the management window's list at 100,000 customers: opening, and each
// keystroke of its filter (model and query, not painting).
//
// "first page" is what a screen waits for: the statement run and the first batch of rows the
// lazy list shows (CustomerListModel::BatchSize); "all rows" reads the whole result.
#include "customers/CustomerListModel.h"
#include "customers/CustomerSearch.h"
#include "support/BenchProgram.h"
#include "support/ShopGenerator.h"
#include "support/Timing.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <random>

namespace {

constexpr int Searches = 200; // fragments per kind
constexpr double TargetMedianMs = 10.0;

enum class Kind { Name, Number, Address };
const char* kindName(Kind k)
{
    return k == Kind::Name ? "name2" : k == Kind::Number ? "number3" : "address2";
}

struct Fixture
{
    std::unique_ptr<GeneratedShop> shop;
    std::map<Kind, QStringList> fragments;
};

bool isHan(QChar c)
{
    return c.unicode() >= 0x4e00 && c.unicode() <= 0x9fff;
}

// Fragments as operators type them: two characters of a real name, three digits of a real
// number, two Chinese characters of a real address.
QString pickFragment(std::mt19937& rng, const QString& source, int length, bool han)
{
    for (int attempt = 0; attempt < 20 && source.size() >= length; ++attempt) {
        const int at = int(rng() % quint32(source.size() - length + 1));
        const QString f = source.mid(at, length);
        if (!han || std::all_of(f.begin(), f.end(), isHan))
            return f;
    }
    return source.left(length);
}

Fixture* build(int customers)
{
    std::fprintf(stderr, "building %d customers, %d numbers...\n", customers, customers * 2);
    ShopSpec spec;
    spec.customers = customers;
    spec.sampleEvery = customers / 1000;
    auto* f = new Fixture;
    f->shop = ShopGenerator::build(spec);
    std::mt19937 rng(11);
    for (int i = 0; i < Searches; ++i) {
        const int s = i % int(f->shop->sampleNames.size());
        f->fragments[Kind::Name] << pickFragment(rng, f->shop->sampleNames.at(s), 2, true);
        f->fragments[Kind::Number] << pickFragment(rng, f->shop->sampleMobiles.at(s), 3, false);
        f->fragments[Kind::Address] << pickFragment(rng, f->shop->sampleAddresses.at(s), 2, true);
    }
    return f;
}

CustomerCriteria criteriaFor(Kind kind, const QString& fragment)
{
    CustomerCriteria c;
    (kind == Kind::Name ? c.name : kind == Kind::Number ? c.number : c.address) = fragment;
    return c;
}

// The plain statements, with the fragment bound.
BoundQuery literalQuery(Kind kind, const QString& fragment)
{
    const QString p = u'%' + fragment + u'%';
    switch (kind) {
    case Kind::Name:
        return {QStringLiteral("select * from cust_info where 1=1 and (cust_name like ?) order by cust_id desc"), {p}};
    case Kind::Number:
        return {QStringLiteral("select * from cust_info where 1=1 and cust_id in (select cust_id from cust_phone "
                               "where tel like ?) order by cust_id desc"),
                {p}};
    case Kind::Address:
        return {QStringLiteral("select * from cust_info where 1=1 and (addr like ? or addr2 like ? or company_addr "
                               "like ? or nationality like ?) order by cust_id desc"),
                {p, p, p, p}};
    }
    return {};
}

// Runs a statement and reads `limit` rows (all when negative); the number of rows read.
int runQuery(const QSqlDatabase& db, const BoundQuery& query, int limit)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(query.sql);
    for (const QVariant& v : query.values)
        q.addBindValue(v);
    if (!q.exec()) {
        std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
        std::exit(1);
    }
    int rows = 0;
    while ((limit < 0 || rows < limit) && q.next()) {
        benchmark::DoNotOptimize(q.value(1));
        ++rows;
    }
    return rows;
}

std::map<std::string, double> g_medians; // "<size>/<kind>/<way>/<page|all>" -> ms

void measureSearch(benchmark::State& state, Fixture* f, Kind kind, bool indexed, bool allRows, const std::string& key)
{
    const QSqlDatabase db = f->shop->database->connection();
    const QStringList& fragments = f->fragments[kind];
    Timing::Samples samples;
    qsizetype next = 0;
    double rows = 0;
    for (auto _ : state) {
        const QString& fragment = fragments.at(next++ % fragments.size());
        const int limit = allRows ? -1 : CustomerListModel::BatchSize;
        int n = 0;
        samples.add([&] {
            const BoundQuery q = indexed ? BuildCustomerQuery(db, criteriaFor(kind, fragment), CustomerOrder::NewestFirst)
                                         : literalQuery(kind, fragment);
            n = runQuery(db, q, limit);
        });
        rows += n;
    }
    g_medians[key] = samples.wallMedian();
    g_medians[key + "/cpu"] = samples.cpuMedian();
    state.counters["median_ms"] = g_medians[key];
    state.counters["median_cpu_ms"] = g_medians[key + "/cpu"];
    state.counters["rows"] = rows / double(std::max<size_t>(1, samples.wall.size()));
}

// The management window at 100,000 customers: opening the list, then typing street and estate
// names one character at a time, each keystroke running the filter and reading the first batch.
void measureManagementList(benchmark::State& state, Fixture* f, bool open)
{
    const QSqlDatabase db = f->shop->database->connection();
    const QString columns = QStringLiteral("cust_id, cust_name, sex, addr, addr2, company_addr, nationality");
    QStringList typed;
    for (const QString& a : f->shop->sampleAddresses) {
        // the road name after the district: "…区五一路12号…" -> 五, 五一, 五一路
        const int at = int(a.indexOf(u'区')) + 1;
        for (int len = 1; len <= 3; ++len)
            typed << a.mid(at, len);
    }
    std::vector<double> samples;
    qsizetype next = 0;
    for (auto _ : state) {
        if (open) {
            samples.push_back(Timing::wallMs([&] {
                CustomerListModel model(db);
                model.setQuery([&db, &columns] { return BuildCustomerFilter(db, QString(), columns); });
                benchmark::DoNotOptimize(model.rowCount());
            }));
        } else {
            CustomerListModel model(db);
            model.setQuery([&db, &columns] { return BuildCustomerFilter(db, QString(), columns); });
            const QString text = typed.at(next++ % typed.size());
            samples.push_back(Timing::wallMs([&] {
                model.setQuery([&db, &columns, text] { return BuildCustomerFilter(db, text, columns); });
                benchmark::DoNotOptimize(model.rowCount());
            }));
        }
    }
    const std::string key = open ? "list/open" : "list/keystroke";
    g_medians[key] = Timing::median(samples);
    state.counters["median_ms"] = g_medians[key];
}

// A long text in the address box (a pasted address repeated, a key held down): the search's time
// for 16 to 1,024 characters, first page. It must not grow with the length times the index.
void measureLongFragment(benchmark::State& state, Fixture* f, bool repeatedKey)
{
    const QSqlDatabase db = f->shop->database->connection();
    const QString source = repeatedKey ? QString(2048, u'1') : f->shop->sampleAddresses.at(0).repeated(100);
    const QString fragment = source.left(int(state.range(0)));
    std::vector<double> samples;
    for (auto _ : state) {
        samples.push_back(Timing::wallMs([&] {
            CustomerListModel model(db);
            model.setQuery([&db, &fragment, repeatedKey] {
                return BuildCustomerQuery(db, repeatedKey ? CustomerCriteria{{}, fragment, {}}
                                                          : CustomerCriteria{{}, {}, fragment});
            });
            benchmark::DoNotOptimize(model.rowCount());
        }));
    }
    state.counters["median_ms"] = Timing::median(samples);
}

void registerSize(Fixture* f, const std::string& size)
{
    for (Kind kind : {Kind::Name, Kind::Number, Kind::Address})
        for (bool allRows : {false, true})
            for (bool indexed : {true, false}) {
                const std::string key = size + "/" + kindName(kind) + (indexed ? "/indexed" : "/literal_like") +
                                        (allRows ? "/all_rows" : "/first_page");
                benchmark::RegisterBenchmark(key.c_str(), [=](benchmark::State& s) {
                    measureSearch(s, f, kind, indexed, allRows, key);
                })
                    ->Iterations(indexed ? Searches : 20)
                    ->Unit(benchmark::kMillisecond);
            }
}

void printSummary(const std::string& size)
{
    // The processor time of the thread is what the search costs on an idle computer; the wall
    // time on a busy one mostly shows waiting for a processor.
    std::printf("\n%s customers     median ms, wall: indexed  literal  ratio | processor: indexed  literal  ratio\n",
                size.c_str());
    for (Kind kind : {Kind::Name, Kind::Number, Kind::Address})
        for (const char* way : {"first_page", "all_rows"}) {
            const std::string base = size + "/" + kindName(kind);
            const double indexed = g_medians[base + "/indexed/" + way];
            const double literal = g_medians[base + "/literal_like/" + way];
            const double indexedCpu = g_medians[base + "/indexed/" + way + "/cpu"];
            const double literalCpu = g_medians[base + "/literal_like/" + way + "/cpu"];
            std::printf("  %-9s %-11s %15.2f %8.2f %6.1fx | %18.2f %8.2f %6.1fx%s\n", kindName(kind), way, indexed,
                        literal, indexed > 0 ? literal / indexed : 0.0, indexedCpu, literalCpu,
                        indexedCpu > 0 ? literalCpu / indexedCpu : 0.0,
                        std::string(way) == "first_page" && indexedCpu > TargetMedianMs ? "  (over 10 ms)" : "");
        }
}

} // namespace

int main(int argc, char** argv)
{
    BenchProgram program(argc, argv);
    if (!program.argumentsAccepted())
        return 1;
    const bool small = BenchProgram::smallShopsOnly(); // 100,000 only

    // Every shop is built before the one run: the benchmark library runs once per process.
    std::unique_ptr<Fixture> hundredThousand(build(100'000));
    std::unique_ptr<Fixture> million(small ? nullptr : build(1'000'000));
    Fixture* f = hundredThousand.get();
    registerSize(f, "100k");
    benchmark::RegisterBenchmark("100k/management_list/open",
                                 [f](benchmark::State& s) { measureManagementList(s, f, true); })
        ->Iterations(20)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("100k/management_list/keystroke",
                                 [f](benchmark::State& s) { measureManagementList(s, f, false); })
        ->Iterations(150)
        ->Unit(benchmark::kMillisecond);
    for (bool repeatedKey : {false, true})
        benchmark::RegisterBenchmark(
            repeatedKey ? "100k/long_fragment/number_key_held" : "100k/long_fragment/address",
            [f, repeatedKey](benchmark::State& s) { measureLongFragment(s, f, repeatedKey); })
            ->RangeMultiplier(4)
            ->Range(16, 1024)
            ->Iterations(10)
            ->Unit(benchmark::kMillisecond);
    if (million)
        registerSize(million.get(), "1M");
    program.run();
    printSummary("100k");
    std::printf("  management list at 100k: open %.2f ms (target < 300), keystroke %.2f ms (target < 30)\n",
                g_medians["list/open"], g_medians["list/keystroke"]);
    if (million)
        printSummary("1M");
    return 0;
}
