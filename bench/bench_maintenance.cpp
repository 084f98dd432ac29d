// SPDX-License-Identifier: GPL-3.0-or-later
// Maintenance on the large shop (1,000,000 customers, 1,000,000 orders with their lines and
// 1,000,000 calls):
// - backup/ours: the online backup into a new file while the main thread logs a call in the
//   middle of it; checks that the call is in the live file and not torn into the copy, next to
//   backup/plain_copy, a byte copy of the database file (the old way, which tears a file that
//   is being written and is only a speed reference here);
// - compress: wave recordings of one minute converted to mp3 by the compressor with the real
//   sox and lame, while a 200 ms timer (the line poll's period) runs on the same thread; reports
//   recordings per minute and the largest gap between two ticks.
//
// QUORVEL_BENCH_SMALL=1 builds 100,000 of each instead; QUORVEL_BENCH_RECORDINGS sets the number
// of recordings (default 100).
#include "common/ProcessRunner.h"
#include "maintenance/DatabaseMaintenance.h"
#include "maintenance/RecordingCompressor.h"
#include "support/ShopGenerator.h"
#include "support/Timing.h"
#include "common/WaveFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

struct Fixture
{
    std::unique_ptr<GeneratedShop> shop;
    QString live;
    QString folder;
    int nextCallId = 0;
};

Fixture* build()
{
    const bool small = qEnvironmentVariableIsSet("QUORVEL_BENCH_SMALL");
    ShopSpec spec;
    spec.customers = small ? 100'000 : 1'000'000;
    spec.orders = small ? 100'000 : 1'000'000;
    spec.calls = small ? 100'000 : 1'000'000;
    spec.sampleEvery = 10'000;
    auto* f = new Fixture;
    f->shop = ShopGenerator::build(spec);
    f->live = f->shop->database->filePath();
    f->folder = f->shop->folder.path() + QLatin1Char('/');
    QSqlQuery q(f->shop->database->connection());
    f->nextCallId = q.exec("select max(call_id) + 1 from call_info") && q.next() ? q.value(0).toInt() : 1;
    std::printf("database: %.0f MB\n", double(QFileInfo(f->live).size()) / 1024 / 1024);
    return f;
}

bool logCall(Fixture* f)
{
    QSqlQuery q(f->shop->database->connection());
    q.prepare("insert into call_info(call_id, start_time, call_tel, call_type, status, if_record) "
              "values(?, '2026-12-13 12:00:00', '13900000000', 0, 1, 0)");
    q.addBindValue(f->nextCallId++);
    return q.exec();
}

qint64 countIn(const QString& path, int callId)
{
    qint64 n = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bench-peek");
        db.setDatabaseName(path);
        QSqlQuery q(db);
        if (db.open() && q.exec(QString("select count(*) from call_info where call_id=%1").arg(callId)) &&
            q.next())
            n = q.value(0).toLongLong();
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase("bench-peek");
    return n;
}

void backup(benchmark::State& state, Fixture* f)
{
    const QString target = f->folder + "backup/bench.db";
    for (auto _ : state) {
        bool done = false;
        QString error;
        qint64 pagesAtCall = -1;
        std::atomic<qint64> pagesCopied{0};
        std::atomic<qint64> pagesTotal{0};
        const auto start = Timing::Clock::now();
        std::unique_ptr<QThread> worker(QThread::create([&] {
            done = backUpDatabase(
                f->live, target,
                [&](qint64 copied, qint64 total) {
                    pagesCopied = copied;
                    pagesTotal = total;
                },
                &error);
        }));
        worker->start();
        // The call comes in while about half the pages are copied.
        while (!worker->isFinished() && (pagesTotal == 0 || pagesCopied < pagesTotal / 2))
            QThread::msleep(5);
        const int callId = f->nextCallId;
        const bool logged = logCall(f);
        pagesAtCall = pagesCopied;
        worker->wait();
        const double seconds = Timing::elapsedMs(start) / 1000;
        if (!done || !logged) {
            state.SkipWithError((QStringLiteral("backup failed: ") + error).toUtf8().constData());
            return;
        }
        state.counters["seconds"] = seconds;
        state.counters["call_in_live"] = double(countIn(f->live, callId));
        state.counters["call_in_copy"] = double(countIn(target, callId));
        state.counters["pages_at_call"] = double(pagesAtCall);
        state.counters["MB"] = double(QFileInfo(target).size()) / 1024 / 1024;
    }
}

void plainCopy(benchmark::State& state, Fixture* f)
{
    const QString target = f->folder + "backup/plain.db";
    for (auto _ : state) {
        QFile::remove(target);
        const double ms = Timing::wallMs([&] { QFile::copy(f->live, target); });
        state.counters["seconds"] = ms / 1000;
    }
    QFile::remove(target);
}

void compress(benchmark::State& state, Fixture* f)
{
    const int count = qEnvironmentVariableIntValue("QUORVEL_BENCH_RECORDINGS") > 0
                          ? qEnvironmentVariableIntValue("QUORVEL_BENCH_RECORDINGS")
                          : 100;
    QDir().mkpath(f->folder + "wavefile");
    QProcessRunner runner;
    RecordingCompressor::Hooks hooks;
    hooks.dataFolder = [f] { return f->folder; };
    for (auto _ : state) {
        state.PauseTiming();
        QSqlDatabase db = f->shop->database->connection();
        db.transaction();
        for (int i = 0; i < count; ++i) {
            const int id = f->nextCallId++;
            const QString rec = QString("wavefile/%1.wav").arg(id);
            WaveWriter writer;
            writer.open(f->folder + rec);
            writer.appendTone(60 * WaveWriter::SampleRate);
            writer.close();
            QSqlQuery q(db);
            q.prepare("insert into call_info(call_id, start_time, call_tel, call_type, if_record, rec_file) "
                      "values(?, '2026-12-13 12:00:00', '13900000000', 0, 1, ?)");
            q.addBindValue(id);
            q.addBindValue(rec);
            q.exec();
        }
        db.commit();
        state.ResumeTiming();

        RecordingCompressor compressor(db, runner, hooks);
        QEventLoop loop;
        int converted = 0;
        QObject::connect(&compressor, &RecordingCompressor::passFinished, &loop, [&](int n) {
            converted = n;
            loop.quit();
        });
        QTimer poll;
        poll.setInterval(200);
        QElapsedTimer sinceTick;
        qint64 largestGap = 0;
        QObject::connect(&poll, &QTimer::timeout,
                         [&] { largestGap = std::max(largestGap, sinceTick.restart()); });
        const auto start = Timing::Clock::now();
        sinceTick.start();
        poll.start();
        compressor.runOnce();
        if (compressor.isBusy())
            loop.exec();
        const double seconds = Timing::elapsedMs(start) / 1000;
        state.counters["recordings"] = converted;
        state.counters["per_minute"] = seconds > 0 ? converted * 60.0 / seconds : 0;
        state.counters["largest_tick_gap_ms"] = double(largestGap);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Fixture* f = build();
    QDir().mkpath(f->folder + "backup");
    benchmark::RegisterBenchmark("backup/ours", [=](benchmark::State& s) { backup(s, f); })
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("backup/plain_copy", [=](benchmark::State& s) { plainCopy(s, f); })
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("compress", [=](benchmark::State& s) { compress(s, f); })
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    delete f;
    benchmark::Shutdown();
    return 0;
}
