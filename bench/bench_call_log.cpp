// SPDX-License-Identifier: GPL-3.0-or-later
// The call log on a shop with 100,000 customers and 1,000,000 calls over two years (about 1,370
// a day), plus 500 calls added to its last day, "today" (which then holds about 1,000 calls, the
// generated ones up to 09:00 and the added ones from 08:00 on):
// - today's list: the statement and every row, as the today list holds them;
// - a 30-day query without texts (about 41,000 rows) and by a 4-digit number fragment: what the
//   history page waits for, its first screen (the count for the footer and the first batch of
//   the lazy grid);
// - the statistics over 30 days: the four statements together.
// Each next to the literal statements (dates formatted into the text, every row read, the way
// a list without lazy reading loads them) on the same data in the same run.
//
// QUORVEL_BENCH_SMALL=1 builds 100,000 calls instead (about 137 a day; the 30-day window then
// holds about 4,100 rows).
#include "support/BenchProgram.h"
#include "support/BenchSql.h"
#include "support/RatioTable.h"
#include "support/ShopGenerator.h"
#include "support/Timing.h"
#include "telephony/CallLogModel.h"
#include "telephony/CallStatistics.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <random>

namespace {

constexpr int TodayCalls = 500;

struct Fixture
{
    std::unique_ptr<GeneratedShop> shop;
    QDate today;
    QStringList fragments; // 4-digit pieces of numbers that called in the window
};

RatioTable g_table;

using BenchSql::readAll;
using BenchSql::run;

QString dayText(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

Fixture* build()
{
    const bool small = BenchProgram::smallShopsOnly();
    ShopSpec spec;
    spec.customers = 100'000;
    spec.calls = small ? 100'000 : 1'000'000;
    spec.sampleEvery = 1000;
    std::fprintf(stderr, "building %d customers, %d calls...\n", spec.customers, spec.calls);
    auto* f = new Fixture;
    f->shop = ShopGenerator::build(spec);
    f->today = spec.firstDay.addDays(spec.days);
    const QSqlDatabase db = f->shop->database->connection();
    // Today: 500 calls from 08:00 on, every fifth one missed.
    run(db, QStringLiteral("begin"));
    std::mt19937 rng(7);
    QSqlQuery insert(db);
    insert.prepare(
        QStringLiteral("insert into call_info(call_id, start_time, end_time, call_dur, call_tel, cust_name, "
                       "cust_id, call_type, status, if_record, rec_file, line_no) "
                       "values(?, ?, ?, ?, ?, '', -999, ?, ?, 0, '', 1)"));
    for (int i = 0; i < TodayCalls; ++i) {
        const QDateTime start(f->today, QTime(8, 0).addSecs(i * 100));
        insert.addBindValue(spec.calls + 10 + i);
        insert.addBindValue(start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        insert.addBindValue(start.addSecs(40).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        insert.addBindValue(40);
        insert.addBindValue(QStringLiteral("139%1").arg(rng() % 100000000, 8, 10, QLatin1Char('0')));
        insert.addBindValue(i % 3 == 0 ? 1 : 0);
        insert.addBindValue(i % 5 == 0 ? 0 : 1);
        if (!insert.exec()) {
            std::fprintf(stderr, "%s\n", qPrintable(insert.lastError().text()));
            std::exit(1);
        }
    }
    run(db, QStringLiteral("commit"));
    QSqlQuery tels(db);
    tels.exec(
        QStringLiteral("select call_tel from call_info where start_time>='%1' order by call_id limit 40000")
            .arg(dayText(f->today.addDays(-30))));
    int n = 0;
    while (tels.next())
        if (n++ % 400 == 0)
            f->fragments << tels.value(0).toString().mid(4, 4);
    return f;
}

CallLogCriteria window30(const Fixture* f, const QString& number = {})
{
    return {f->today.addDays(-30), f->today.addDays(-1), QString(), number};
}

// The literal statement of a call log query, dates and text formatted into it.
QString literalQuery(const CallLogCriteria& c)
{
    QString sql = QStringLiteral("Select  * From call_info Where ([start_time]>='%1' and [start_time]<'%2')")
                      .arg(dayText(c.start), dayText(c.end.addDays(1)));
    if (!c.number.isEmpty())
        sql += QStringLiteral(" and call_tel like '%%1%'").arg(c.number);
    return sql + QStringLiteral(" order by start_time desc");
}

void todayList(benchmark::State& state, Fixture* f, bool literal)
{
    const QSqlDatabase db = f->shop->database->connection();
    Timing::Samples samples;
    int rows = 0;
    for (auto _ : state) {
        samples.add([&] {
            if (literal) {
                rows = readAll(db, literalQuery({f->today, f->today.addDays(1), {}, {}}));
            } else {
                CallLogModel model(db);
                model.setCriteria({f->today, f->today.addDays(1), {}, {}}, nullptr, true);
                rows = model.rowCount();
            }
        });
    }
    g_table.record(state, literal ? "today/literal" : "today/model", samples, rows);
}

void window(benchmark::State& state, Fixture* f, bool byNumber, bool literal)
{
    const QSqlDatabase db = f->shop->database->connection();
    Timing::Samples samples;
    qsizetype next = 0;
    double rows = 0;
    for (auto _ : state) {
        const CallLogCriteria c =
            window30(f, byNumber ? f->fragments.at(next++ % f->fragments.size()) : QString());
        int n = 0;
        samples.add([&] {
            if (literal) {
                n = readAll(db, literalQuery(c));
            } else {
                CallLogModel model(db);
                model.setCriteria(c);
                n = model.totalRows();
                benchmark::DoNotOptimize(model.rowCount());
            }
        });
        rows += n;
    }
    const std::string key =
        std::string(byNumber ? "30days_number" : "30days") + (literal ? "/literal" : "/model");
    g_table.record(state, key, samples, rows / double(std::max<size_t>(1, samples.wall.size())));
}

void statistics(benchmark::State& state, Fixture* f, bool literal)
{
    const QSqlDatabase db = f->shop->database->connection();
    const CallLogCriteria c = window30(f);
    const QString from = dayText(c.start), to = dayText(c.end.addDays(1));
    Timing::Samples samples;
    for (auto _ : state) {
        samples.add([&] {
            if (literal) {
                const QString range =
                    QStringLiteral(" From call_info Where [start_time]>='%1' and [start_time]<'%2' ")
                        .arg(from, to);
                readAll(db, QStringLiteral(
                                "select substr(start_time,1,10) as start_time,call_type,status,line_no,"
                                "count(*) as call_times,sum(call_dur) as call_dur ,sum(call_dur)/count(*) "
                                "as avg_dur") +
                                range +
                                QStringLiteral("group by substr(start_time,1,10),call_type,status,line_no "
                                               "order by substr(start_time,1,10) desc"));
                readAll(db, QStringLiteral("select call_type,sum(call_dur) as call_dur") + range +
                                QStringLiteral("group by call_type"));
                readAll(db, QStringLiteral("select status,sum(call_dur) as call_dur") + range +
                                QStringLiteral("group by status"));
                readAll(db, QStringLiteral("select line_no,sum(call_dur) as call_dur") + range +
                                QStringLiteral("group by line_no"));
            } else {
                benchmark::DoNotOptimize(CallStatistics::collect(db, c.start, c.end));
            }
        });
    }
    g_table.record(state, literal ? "stats/literal" : "stats/ours", samples, 0);
}

void printSummary()
{
    g_table.print({{"today's list (~1,000 calls)", "today/model", "today/literal", 20},
                 {"30 days, first screen", "30days/model", "30days/literal", 50},
                 {"30 days by number, first screen", "30days_number/model", "30days_number/literal", 50},
                 {"statistics, 30 days (4 statements)", "stats/ours", "stats/literal", 50}});
}

} // namespace

int main(int argc, char** argv)
{
    BenchProgram program(argc, argv);
    if (!program.argumentsAccepted())
        return 1;
    Fixture* f = build();
    for (bool literal : {false, true}) {
        const char* way = literal ? "literal" : "ours";
        benchmark::RegisterBenchmark((std::string("today_list/") + way).c_str(),
                                     [=](benchmark::State& s) { todayList(s, f, literal); })
            ->Iterations(30)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("30_days/") + way).c_str(),
                                     [=](benchmark::State& s) { window(s, f, false, literal); })
            ->Iterations(literal ? 10 : 30)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("30_days_by_number/") + way).c_str(),
                                     [=](benchmark::State& s) { window(s, f, true, literal); })
            ->Iterations(literal ? 10 : 30)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("statistics_30_days/") + way).c_str(),
                                     [=](benchmark::State& s) { statistics(s, f, literal); })
            ->Iterations(20)
            ->Unit(benchmark::kMillisecond);
    }
    program.run();
    printSummary();
    delete f;
    return 0;
}
