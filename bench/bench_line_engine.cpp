// SPDX-License-Identifier: GPL-3.0-or-later
// Whole calls through the line engine on eight simulated lines with the virtual clock: how many
// calls per second the engine finishes and logs, next to the cost of storing the same number of
// call_info rows alone (the baseline, measured in the same run).
#include "common/Clock.h"
#include "support/BenchProgram.h"
#include "support/TempDataFolder.h"
#include "telephony/CallLogRepository.h"
#include "telephony/LineEngine.h"
#include "telephony/LineView.h"
#include "telephony/SimVoiceBox.h"
#include "telephony/VoiceServices.h"

#include <QDir>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <vector>

namespace {

// Eight lines are used both by the simulated voice box and by the baseline's line_no spread, so
// the two benchmarks share calls over the same number of lines.
constexpr int Lines = 8;
constexpr int CallsPerLine = 10000;
// 8 × 10,000 = 80,000 calls per iteration: each benchmark checks for exactly this many call_info
// rows and divides its time by it.
constexpr int TotalCalls = Lines * CallsPerLine;

// Windows that do nothing, so the benchmark measures the engine and the database.
class QuietLineView : public LineView
{
public:
    // m_visible is the only state kept, so isVisible answers consistently after the engine shows,
    // hides or closes a line's window.
    void showInFront() override { m_visible = true; }
    void hideWindow() override { m_visible = false; }
    bool isVisible() const override { return m_visible; }
    void closeWindow() override { m_visible = false; }
    void setCaption(const QString&) override {}
    void showFirstPage() override {}
    void setButtonEnabled(CallButton, bool) override {}
    void setButtonVisible(CallButton, bool) override {}
    void LookupCaller() override {}
    QString LocateNumber(const QString&) override { return QString(); }
    // A fixed "未知" for name and location, the same text the baseline writes into cust_name and
    // GuiShuDi.
    QString customerName() const override { return QStringLiteral("未知"); }
    QString locationText() const override { return QStringLiteral("未知"); }
    void resetLastOrder() override {}
    void resetCustomer() override {}

private:
    bool m_visible = false;
};

class QuietDisplay : public EngineDisplay
{
public:
    void setLineButton(int, const QString&, int) override {}
    void setStatusText(const QString&) override {}
    void showNotice(const QString&) override {}
    void showLastingNotice(const QString&) override {}
    bool isApplicationActive() const override { return true; }
    void restoreApplication() override {}
};

// Each commit is made durable by the file system's own schedule rather than an fsync, so the
// numbers show the engine's cost and not the disk's.
void relaxDurability(TempDataFolder& data)
{
    QSqlQuery(data.db()).exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
}

// Returns the first column of the first row, or -1 when the statement fails or yields no row, so a
// failed check never matches an expected count.
int rowCount(const TempDataFolder& data, const QString& sql)
{
    QSqlQuery q(data.db());
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}

QString callerOf(int call)
{
    // The call number is zero-padded to eight digits after 139, e.g. call 42 gives "13900000042".
    // Every call in a run therefore has its own number, which the distinct call_tel check depends
    // on.
    return QStringLiteral("139%1").arg(call, 8, 10, QLatin1Char('0'));
}

// Written only by BM_CallLogAppendOnly. The engine benchmark reports its ratio only when this is
// above zero, so the baseline must run first.
double baselineSecondsPerCall = 0;

void BM_CallLogAppendOnly(benchmark::State& state)
{
    double seconds = 0;
    for (auto _ : state) {
        // Setup is left out of the timing. The steady_clock stamp taken just before resuming
        // measures the appends separately for the per-call baseline.
        state.PauseTiming();
        auto data = std::make_unique<TempDataFolder>();
        relaxDurability(*data);
        auto log = std::make_unique<CallLogRepository>(data->db());
        const QDateTime start = QDateTime::currentDateTime();
        const auto started = std::chrono::steady_clock::now();
        state.ResumeTiming();
        for (int call = 1; call <= TotalCalls; ++call) {
            CallRecord r;
            r.call_id = call;
            r.start_time = start;
            r.end_time = start.addSecs(1);
            r.call_tel = callerOf(call);
            r.cust_name = r.GuiShuDi = QStringLiteral("未知");
            r.status = 1;
            r.line_no = call % Lines + 1;
            r.call_dur = 1;
            log->append(r);
        }
        state.PauseTiming();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (rowCount(*data, QStringLiteral("select count(*) from call_info")) != TotalCalls)
            state.SkipWithError("rows missing");
        // The repository is destroyed before the folder whose connection it was given.
        log.reset();
        data.reset();
        state.ResumeTiming();
    }
    state.counters["calls_per_s"] = benchmark::Counter(double(TotalCalls), benchmark::Counter::kIsRate);
    // The mean wall seconds of one append, e.g. 4 s for 80,000 calls gives 50 µs.
    if (state.iterations() > 0)
        baselineSecondsPerCall = seconds / double(state.iterations()) / TotalCalls;
}

void BM_LineEngineEightLines(benchmark::State& state)
{
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto data = std::make_unique<TempDataFolder>();
        relaxDurability(*data);
        // The recording folder exists before RecordFolder points into it.
        QDir(data->path()).mkpath(QStringLiteral("wavefile"));
        VirtualClock clock;
        SimVoiceBox box(clock, Lines);
        box.initialize();
        CallLogRepository log(data->db());
        NullVoiceServices voice;
        QuietDisplay display;
        // The views are declared before the engine, so they outlive it; the engine only receives
        // raw pointers to them.
        std::vector<std::unique_ptr<QuietLineView>> views;
        EngineSettings settings;
        settings.ProgramFolder = data->path();
        settings.RecordFolder = data->file(QStringLiteral("wavefile/"));
        LineEngine engine(&box, clock, data->db(), log, voice, display, settings);
        for (int i = 0; i < Lines; ++i) {
            views.push_back(std::make_unique<QuietLineView>());
            engine.addLine(i, i + 1, views.back().get());
            engine.line(i).RejectEnabled = true; // one blacklist look-up per call
        }
        // The device is marked open and the engine started while timing is paused, so only the
        // calls are measured.
        engine.setDeviceOpen(true);
        engine.start();
        const auto started = std::chrono::steady_clock::now();
        state.ResumeTiming();

        // Every round rings all lines, answers them on the handsets, talks a second, hangs up.
        int call = 0;
        for (int round = 0; round < CallsPerLine; ++round) {
            for (int i = 0; i < Lines; ++i)
                box.startCall(i, callerOf(++call));
            // Each round advances virtual time 400 + 1,200 + 200 = 1,800 ms: ringing, talking,
            // then idle before the next ring. The check below expects call_dur=1 for every call.
            clock.advance(400);
            for (int i = 0; i < Lines; ++i)
                box.handsetOffHook(i);
            clock.advance(1200);
            for (int i = 0; i < Lines; ++i)
                box.handsetOnHook(i);
            clock.advance(200);
        }

        state.PauseTiming();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // Every call exactly one row, every line its own share, all answered.
        const bool complete =
            rowCount(*data, QStringLiteral("select count(*) from call_info")) == TotalCalls &&
            rowCount(*data, QStringLiteral("select count(distinct call_tel) from call_info")) == TotalCalls &&
            rowCount(*data, QStringLiteral("select count(*) from call_info where status=1 and call_dur=1")) ==
                TotalCalls &&
            rowCount(*data,
                     QStringLiteral("select count(*) from (select line_no from call_info group by line_no "
                                    "having count(*)=%1)")
                         .arg(CallsPerLine)) == Lines;
        // A miss marks the run as failed, and the calls per second are not trusted.
        if (!complete)
            state.SkipWithError("not every call produced exactly one row");
        // The engine is stopped before its box, log and views go out of scope at the end of the
        // iteration.
        engine.stop();
        state.ResumeTiming();
    }
    state.counters["calls_per_s"] = benchmark::Counter(double(TotalCalls), benchmark::Counter::kIsRate);
    if (baselineSecondsPerCall > 0 && state.iterations() > 0) {
        const double perCall = seconds / double(state.iterations()) / TotalCalls;
        // The engine's time per call over the baseline's, e.g. 100 µs against 50 µs gives 2.0.
        state.counters["x_append_only"] = perCall / baselineSecondsPerCall;
    }
}

} // namespace

// Registration order makes the baseline run before the engine. Real time is reported because the
// work includes database writes, not only processor time.
BENCHMARK(BM_CallLogAppendOnly)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LineEngineEightLines)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    // Argument handling and the run of every registered benchmark are left to BenchProgram.
    return BenchProgram::runRegistered(argc, argv);
}
