// SPDX-License-Identifier: GPL-3.0-or-later
// The SMS records view on a shop with 1,000,000 messages over two years (about 1,370 a day):
// - a 30-day query without texts (about 41,000 rows) and by a 4-digit number fragment: what the
//   view waits for, its first screen (the count for the footer and the first page of the lazy
//   grid);
// - one customer's messages both ways, newest first, as the customer pages list them.
// Each next to the literal statements (dates formatted into the text, every row read) on the
// same data in the same run.
//
// QUORVEL_BENCH_SMALL=1 builds 100,000 messages instead.
#include "sms/SmsRecordLog.h"
#include "sms/SmsRecordModel.h"
#include "support/BenchProgram.h"
#include "support/BenchSql.h"
#include "support/RatioTable.h"
#include "support/ShopGenerator.h"
#include "support/Timing.h"

#include <QSqlQuery>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace {

// Times the SMS records view and the customer message list against literal SQL on one generated
// shop. build() creates the shop once and fills the Fixture from the last 30 days. main registers
// each case twice, the model way and the literal way, with every benchmark sharing that Fixture.
// Each case times its work into Timing::Samples and files it in g_table under a key. printSummary
// pairs the model and literal keys only after program.run has finished them all.
struct Fixture
{
    std::unique_ptr<GeneratedShop> shop;
    QDate today;
    QStringList fragments; // 4-digit pieces of numbers in the window
    QStringList numbers;   // whole numbers in the window
};

RatioTable g_table;

using BenchSql::readAll;

QString dayText(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

Fixture* build()
{
    const bool small = BenchProgram::smallShopsOnly();
    ShopSpec spec;
    spec.customers = 10'000;
    spec.messages = small ? 100'000 : 1'000'000;
    spec.sampleEvery = 1000;
    std::fprintf(stderr, "building %d messages...\n", spec.messages);
    auto* f = new Fixture;
    f->shop = ShopGenerator::build(spec);
    // The 30-day window runs from today minus 30 days to today minus 1, so its last day is the day
    // before today.
    f->today = spec.firstDay.addDays(spec.days);
    QSqlQuery tels(f->shop->database->connection());
    // The limit caps the sample pool at 40,000 rows in SmsIndex order.
    tels.exec(QStringLiteral(
                  "select PhoneNumber from SmsRecordTable where SmsTime>='%1' order by SmsIndex limit 40000")
                  .arg(dayText(f->today.addDays(-30))));
    int n = 0;
    // Keeps rows 0, 400, 800 and so on, so a full 40,000 rows yield 100 fragments and 100 numbers.
    while (tels.next())
        if (n++ % 400 == 0) {
            // Characters 4 to 7 of the stored number become the fragment.
            f->fragments << tels.value(0).toString().mid(4, 4);
            f->numbers << tels.value(0).toString();
        }
    return f;
}

SmsRecordCriteria window30(const Fixture* f, const QString& number = {})
{
    return {f->today.addDays(-30), f->today.addDays(-1), QString(), number};
}

QString literalQuery(const SmsRecordCriteria& c)
{
    // The end bound is the day after c.end with a strict less-than, so every time on the end day
    // still matches.
    QString sql = QStringLiteral("Select * From SmsRecordTable Where ([SmsTime]>='%1' and [SmsTime]<'%2')")
                      .arg(dayText(c.start), dayText(c.end.addDays(1)));
    if (!c.number.isEmpty())
        sql += QStringLiteral(" and PhoneNumber like '%%1%'").arg(c.number);
    return sql + QStringLiteral(" order by SmsTime desc");
}

void window(benchmark::State& state, Fixture* f, bool byNumber, bool literal)
{
    const QSqlDatabase db = f->shop->database->connection();
    Timing::Samples samples;
    qsizetype next = 0;
    double rows = 0;
    for (auto _ : state) {
        // Each iteration takes the next fragment in turn, wrapping round the list.
        const SmsRecordCriteria c =
            window30(f, byNumber ? f->fragments.at(next++ % f->fragments.size()) : QString());
        int n = 0;
        samples.add([&] {
            if (literal) {
                n = readAll(db, literalQuery(c));
            } else {
                SmsRecordModel model(db);
                model.setCriteria(c);
                // The total count feeds the footer, and rowCount is the first page the lazy grid
                // would show.
                n = model.totalRows();
                benchmark::DoNotOptimize(model.rowCount());
            }
        });
        rows += n;
    }
    const std::string key =
        std::string(byNumber ? "30days_number" : "30days") + (literal ? "/literal" : "/model");
    // Divides the summed rows by the number of samples, which gives rows per run; the max keeps a
    // zero-sample run from dividing by zero.
    g_table.record(state, key, samples, rows / double(std::max<size_t>(1, samples.wall.size())));
}

void customerMessages(benchmark::State& state, Fixture* f, bool literal)
{
    const QSqlDatabase db = f->shop->database->connection();
    Timing::Samples samples;
    qsizetype next = 0;
    for (auto _ : state) {
        // Numbers cycle like the fragments, one customer per iteration.
        const QString number = f->numbers.at(next++ % f->numbers.size());
        samples.add([&] {
            if (literal)
                readAll(db, QStringLiteral(
                                "select * from SmsRecordTable where PhoneNumber='%1' order by SmsTime desc")
                                .arg(number));
            else
                benchmark::DoNotOptimize(SmsRecordLog::forNumbers(db, {number}, 200));
        });
    }
    // No row count is kept for this case, so 0 is recorded.
    g_table.record(state, literal ? "customer/literal" : "customer/ours", samples, 0);
}

void printSummary()
{
    g_table.print({{"30 days, first screen", "30days/model", "30days/literal", 50},
                   {"30 days by number, first screen", "30days_number/model", "30days_number/literal", 50},
                   {"one customer's messages", "customer/ours", "customer/literal", 50}});
}

} // namespace

int main(int argc, char** argv)
{
    BenchProgram program(argc, argv);
    if (!program.argumentsAccepted())
        return 1;
    // The lambdas capture only the pointer, so the Fixture must live until program.run returns; it
    // is deleted after the summary.
    Fixture* f = build();
    for (bool literal : {false, true}) {
        const char* way = literal ? "literal" : "ours";
        // The literal runs get 10 iterations, a third of the model runs' 30.
        benchmark::RegisterBenchmark((std::string("30_days/") + way).c_str(),
                                     [=](benchmark::State& s) { window(s, f, false, literal); })
            ->Iterations(literal ? 10 : 30)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("30_days_by_number/") + way).c_str(),
                                     [=](benchmark::State& s) { window(s, f, true, literal); })
            ->Iterations(literal ? 10 : 30)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("customer_messages/") + way).c_str(),
                                     [=](benchmark::State& s) { customerMessages(s, f, literal); })
            ->Iterations(30)
            ->Unit(benchmark::kMillisecond);
    }
    program.run();
    printSummary();
    delete f;
    return 0;
}
