// SPDX-License-Identifier: GPL-3.0-or-later
// One tick of each outbound timer on the realistic shop with 10,000 pending voice jobs (and
// 50,000 finished ones) on four simulated lines: the job timer reading the pending jobs while
// every line is in a call, the job timer placing four calls, and the notice timer placing four
// notice calls. The baseline is the job list read as its description words it: every row not in
// state 3 or 4, then one numbers statement per job, measured in the same run. Target: each tick
// under 20 ms.
#include "common/Clock.h"
#include "support/BenchProgram.h"
#include "support/FakeLineView.h"
#include "support/ShopGenerator.h"
#include "support/Timing.h"
#include "telephony/CallLogRepository.h"
#include "telephony/LineEngine.h"
#include "telephony/SimVoiceBox.h"
#include "voice/OutboundCalls.h"
#include "voice/VoiceLineServices.h"

#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int PendingJobs = 10'000;
constexpr int FinishedJobs = 50'000;
constexpr int Lines = 4;

struct Fixture
{
    std::unique_ptr<GeneratedShop> shop;
    QSqlDatabase db;
};

void fail(const QString& what)
{
    std::fprintf(stderr, "%s\n", qPrintable(what));
    std::exit(1);
}

void exec(QSqlQuery& q)
{
    if (!q.exec())
        fail(q.lastError().text());
}

Fixture* build()
{
    ShopSpec spec;
    spec.calls = BenchProgram::smallShopsOnly() ? 100'000 : 1'000'000;
    std::fprintf(stderr, "building %d customers, %d calls, %d jobs...\n", spec.customers, spec.calls,
                 PendingJobs + FinishedJobs);
    auto* f = new Fixture;
    f->shop = ShopGenerator::build(spec);
    f->db = f->shop->database->connection();
    f->db.transaction();
    QSqlQuery q(f->db);
    q.prepare(QStringLiteral(
        "insert into speech_out(cust_id,content,state,lines,start_time,end_time,acc_nbr) "
        "values(?,'/tmp/advert.wav',?,'1,2,3,4','2020-01-01 00:00:00','2099-01-01 00:00:00','')"));
    for (int i = 0; i < FinishedJobs + PendingJobs; ++i) {
        const bool finished = i < FinishedJobs;
        q.addBindValue(1 + i % spec.customers);
        q.addBindValue(finished ? 3 + i % 2 : 0);
        exec(q);
    }
    f->db.commit();
    return f;
}

Fixture* fixture()
{
    static Fixture* f = build();
    return f;
}

// Four lines of the simulated box on a virtual clock, with the real voice services.
struct Lines4
{
    explicit Lines4(QSqlDatabase db) : box(clock, Lines), log(db)
    {
        box.initialize();
        engine = std::make_unique<LineEngine>(&box, clock, db, log, voice, display, EngineSettings{});
        for (int i = 0; i < Lines; ++i)
            engine->addLine(i, i + 1, nullptr);
        engine->setDeviceOpen(true);
    }
    void setLines(LineStateCode state)
    {
        for (int i = 0; i < Lines; ++i) {
            engine->line(i).LineState = state;
            box.hangUp(i);
        }
    }

    VirtualClock clock;
    SimVoiceBox box;
    CallLogRepository log;
    VoiceLineServices voice;
    FakeEngineDisplay display;
    std::unique_ptr<LineEngine> engine;
};

double g_literalMs = 0;

void report(benchmark::State& state, Timing::Clock::time_point start)
{
    const double ms = state.iterations() > 0 ? Timing::elapsedMs(start) / double(state.iterations()) : 0;
    state.counters["ms_per_tick"] = ms;
    if (g_literalMs > 0)
        state.counters["x_literal"] = ms / g_literalMs;
}

void BM_JobListLiteral(benchmark::State& state)
{
    Fixture* f = fixture();
    const auto start = Timing::Clock::now();
    for (auto _ : state) {
        QSqlQuery jobs(f->db);
        jobs.exec(
            QStringLiteral("select speech_id,cust_id,content,state,lines,start_time,end_time from speech_out "
                           "where state not in (3,4) order by state,speech_id"));
        QSqlQuery numbers(f->db);
        numbers.prepare(QStringLiteral("select trim(tel) as tel from cust_phone where cust_id=:cust_id"));
        int rows = 0;
        while (jobs.next()) {
            numbers.bindValue(QStringLiteral(":cust_id"), jobs.value(1));
            numbers.exec();
            while (numbers.next())
                benchmark::DoNotOptimize(numbers.value(0).toString());
            ++rows;
        }
        if (rows != PendingJobs)
            state.SkipWithError("jobs missing");
    }
    g_literalMs =
        Timing::elapsedMs(start) / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["ms_per_tick"] = g_literalMs;
}

// Every allowed line is in a call: the tick reads the pending jobs and keeps every number.
void BM_JobTickAllLinesBusy(benchmark::State& state)
{
    Fixture* f = fixture();
    Lines4 rig(f->db);
    rig.setLines(LineStateCode::OutgoingTalk);
    const auto start = Timing::Clock::now();
    for (auto _ : state) {
        OutboundCalls calls; // an empty job list: the tick reads it
        calls.RunVoiceJobs(*rig.engine);
        if (int(calls.VoiceJobs().size()) != PendingJobs)
            state.SkipWithError("jobs missing");
    }
    report(state, start);
}

// Four free lines: the tick reads the jobs and places four calls.
void BM_JobTickFourCalls(benchmark::State& state)
{
    Fixture* f = fixture();
    Lines4 rig(f->db);
    const auto start = Timing::Clock::now();
    for (auto _ : state) {
        state.PauseTiming();
        rig.setLines(LineStateCode::Idle);
        state.ResumeTiming();
        OutboundCalls calls;
        calls.RunVoiceJobs(*rig.engine);
        for (int i = 0; i < Lines; ++i)
            if (rig.engine->line(i).LineState != LineStateCode::DiallingVoiceJob)
                state.SkipWithError("a free line placed no call");
    }
    report(state, start);
}

// Four free lines with two messages each waiting: the tick places four notice calls.
void BM_NoticeTickFourCalls(benchmark::State& state)
{
    Fixture* f = fixture();
    Lines4 rig(f->db);
    QSqlQuery q(f->db);
    q.prepare(
        QStringLiteral("insert into speech_box(box_id,box_name,part_no,ring_num,box_type,file_id,receive_nbr,"
                       "msg_flag,line_no) values(?,'bench',?,2,0,1,'13700000000',1,?)"));
    for (int i = 0; i < Lines; ++i) {
        q.addBindValue(9000 + i);
        q.addBindValue(QString::number(9000 + i));
        q.addBindValue(i + 1);
        exec(q);
    }
    OutboundCalls calls;
    const auto start = Timing::Clock::now();
    for (auto _ : state) {
        state.PauseTiming();
        rig.setLines(LineStateCode::Idle);
        for (int i = 0; i < Lines; ++i)
            rig.engine->line(i).PendingNotices = {
                TSpeechNotice{9000 + i, QStringLiteral("/tmp/a.wav"), 0, 0},
                TSpeechNotice{9000 + i, QStringLiteral("/tmp/b.wav"), 0, 0}};
        state.ResumeTiming();
        calls.NotifyMessages(*rig.engine);
        for (int i = 0; i < Lines; ++i)
            if (rig.engine->line(i).LineState != LineStateCode::DiallingNotice)
                state.SkipWithError("a line placed no notice call");
    }
    report(state, start);
}

} // namespace

BENCHMARK(BM_JobListLiteral)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JobTickAllLinesBusy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JobTickFourCalls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NoticeTickFourCalls)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return BenchProgram::runRegistered(argc, argv);
}
