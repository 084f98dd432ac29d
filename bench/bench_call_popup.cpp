// SPDX-License-Identifier: GPL-3.0-or-later
// From the box's report of a call to the engine bringing the call window up, in real time: the
// simulated box reports through its control socket's request handler at a random moment of the
// 200 ms poll, and the time to the window's show is measured. Next to it the same with a box the
// engine can only poll (the baseline, in the same run). Target: p95 under 150 ms.
#include "common/Clock.h"
#include "support/FakeLineView.h"
#include "support/ForwardingVoiceBox.h"
#include "support/TempDataFolder.h"
#include "support/Timing.h"
#include "telephony/CallLogRepository.h"
#include "telephony/LineEngine.h"
#include "telephony/SimControlServer.h"
#include "telephony/SimVoiceBox.h"
#include "telephony/VoiceServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

constexpr int Calls = 60;

// Notes when the engine shows the window and ends the waiting loop.
class TimedView : public FakeLineView
{
public:
    void showInFront() override
    {
        FakeLineView::showInFront();
        shownAt = Timing::Clock::now();
        if (loop)
            loop->quit();
    }
    Timing::Clock::time_point shownAt;
    QEventLoop* loop = nullptr;
};

// Passes everything on except the wake-up: a box the engine can only poll.
class PolledBox : public ForwardingVoiceBox
{
public:
    using ForwardingVoiceBox::ForwardingVoiceBox;
    void setEventNotifier(std::function<void()>) override {}
};

double percentile(std::vector<double> samples, double p)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const size_t index = std::min(samples.size() - 1, size_t(p * double(samples.size() - 1) + 0.5));
    return samples[index];
}

// Milliseconds from each call's report to its window, one per call.
std::vector<double> measure(bool wake)
{
    TempDataFolder data;
    QSqlQuery(data.db()).exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    QDir(data.path()).mkpath(QStringLiteral("wavefile"));
    SystemClock clock;
    SimVoiceBox sim(clock, 1);
    PolledBox polled(sim);
    VoiceBox& box = wake ? static_cast<VoiceBox&>(sim) : polled;
    box.initialize();
    SimControlServer control(sim);
    CallLogRepository log(data.db());
    NullVoiceServices voice;
    FakeEngineDisplay display;
    TimedView view;
    EngineSettings settings;
    settings.ProgramFolder = data.path();
    settings.RecordFolder = data.file(QStringLiteral("wavefile/"));
    LineEngine engine(&box, clock, data.db(), log, voice, display, settings);
    view.attach(&engine, engine.addLine(0, 1, &view));
    engine.setDeviceOpen(true);
    engine.start();

    QRandomGenerator random(20261214);
    std::vector<double> samples;
    for (int call = 0; call < Calls; ++call) {
        QEventLoop loop;
        view.loop = &loop;
        Timing::Clock::time_point reported;
        QTimer::singleShot(int(random.bounded(LineEngine::PollIntervalMs)), [&] {
            reported = Timing::Clock::now();
            control.execute(QStringLiteral("call 0 139%1").arg(call, 8, 10, QLatin1Char('0')));
        });
        QTimer::singleShot(5000, &loop, &QEventLoop::quit); // a lost call fails the figure, not the run
        loop.exec();
        view.loop = nullptr;
        samples.push_back(std::chrono::duration<double, std::milli>(view.shownAt - reported).count());
        // The caller gives up; the line is free again before the next call.
        control.execute(QStringLiteral("stop 0"));
        QEventLoop settle;
        QTimer::singleShot(2 * LineEngine::PollIntervalMs, &settle, &QEventLoop::quit);
        settle.exec();
        view.visible = false;
    }
    engine.stop();
    return samples;
}

double baselineP95 = 0;

void report(benchmark::State& state, const std::vector<double>& samples)
{
    state.counters["p50_ms"] = percentile(samples, 0.50);
    state.counters["p95_ms"] = percentile(samples, 0.95);
    state.counters["max_ms"] = percentile(samples, 1.0);
}

void BM_CallWindowPolledBox(benchmark::State& state)
{
    std::vector<double> samples;
    for (auto _ : state)
        samples = measure(false);
    report(state, samples);
    baselineP95 = percentile(samples, 0.95);
}

void BM_CallWindowWakingBox(benchmark::State& state)
{
    std::vector<double> samples;
    for (auto _ : state)
        samples = measure(true);
    report(state, samples);
    if (baselineP95 > 0)
        state.counters["x_polled_p95"] = percentile(samples, 0.95) / baselineP95;
    if (percentile(samples, 0.95) >= 150)
        state.SkipWithError("p95 from the box's report to the call window is 150 ms or more");
}

} // namespace

BENCHMARK(BM_CallWindowPolledBox)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CallWindowWakingBox)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
