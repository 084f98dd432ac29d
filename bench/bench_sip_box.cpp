// SPDX-License-Identifier: GPL-3.0-or-later
// The SIP voice box: what eight idle lines cost (CPU share and memory the box adds to the
// program), how long an INVITE from the network takes to become the caller-number event the line
// engine reads, and how fast a burst of 100 OPTIONS is answered. The network is a second SIP
// stack in the same process on 127.0.0.1, or a bare endpoint writing requests by hand.
#include "support/BenchProgram.h"
#include "support/SipNetwork.h"
#include "telephony/SipVoiceBox.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>
#include <benchmark/benchmark.h>
#include <ctime>
#include <memory>

namespace {

constexpr int Lines = 8;

int freeUdpPort()
{
    QUdpSocket socket;
    socket.bind(QHostAddress::LocalHost, 0);
    return socket.localPort();
}

// Resident memory of the process in MB.
double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

double cpuSeconds()
{
    return double(std::clock()) / CLOCKS_PER_SEC;
}

SipSettings eightLines(const QString& server)
{
    SipSettings settings;
    settings.address = QStringLiteral("127.0.0.1");
    settings.sipPort = freeUdpPort();
    settings.rtpPort = freeUdpPort();
    settings.soundCard = false;
    for (int i = 0; i < Lines; ++i) {
        SipLineConfig line;
        line.kind = SipLineConfig::Kind::Direct;
        line.user = QString::number(201 + i);
        line.server = server;
        settings.lines.push_back(line);
    }
    return settings;
}

// The CPU share of the process over `ms` of an event loop that only waits (no polling of its own).
double cpuShareWhileIdle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    QElapsedTimer wall;
    wall.start();
    const double cpu = cpuSeconds();
    loop.exec();
    return (cpuSeconds() - cpu) / (double(wall.elapsed()) / 1000.0) * 100.0;
}

// Eight lines waiting for calls for two seconds per iteration: the CPU share of the process while
// only the box runs (next to the same event loop without box, measured first), and the memory its
// start added.
void BM_SipBoxIdleEightLines(benchmark::State& state)
{
    const double baseline = cpuShareWhileIdle(2000);
    const double before = residentMb();
    QTemporaryDir folder;
    SipVoiceBox box(eightLines(QStringLiteral("127.0.0.1:5999")), folder.path());
    if (!box.start()) {
        state.SkipWithError("the SIP stack did not start");
        return;
    }
    box.initialize();
    cpuShareWhileIdle(500);
    const double added = residentMb() - before;
    double cpuShare = 0;
    for (auto _ : state) {
        QElapsedTimer wall;
        wall.start();
        cpuShare = cpuShareWhileIdle(2000);
        state.SetIterationTime(double(wall.elapsed()) / 1000.0);
    }
    state.counters["cpu_percent"] = cpuShare;
    state.counters["baseline_cpu_percent"] = baseline;
    state.counters["rss_added_mb"] = added;
}
BENCHMARK(BM_SipBoxIdleEightLines)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// From the INVITE leaving the network to the caller-number event taken from the box's line.
void BM_SipInviteToCallerNumber(benchmark::State& state)
{
    SipNetwork network(freeUdpPort());
    QTemporaryDir folder;
    SipVoiceBox box(eightLines(QStringLiteral("127.0.0.1:%1").arg(network.port())), folder.path());
    if (!box.start()) {
        state.SkipWithError("the SIP stack did not start");
        return;
    }
    box.initialize();
    int line = 0;
    for (auto _ : state) {
        const QString user = QString::number(201 + line);
        QElapsedTimer delay;
        delay.start();
        LinphoneCall* call = network.call(user, box.settings().sipPort, QStringLiteral("13812345678"));
        if (!call) {
            state.SkipWithError("the network could not call");
            break;
        }
        bool numberCame = false;
        while (!numberCame && delay.elapsed() < 3000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            VoiceBoxEvent event;
            while (box.getEvent(line, event) > 0)
                numberCame = numberCame || event.code == VoiceEvent::CallerNumber;
        }
        state.SetIterationTime(double(delay.nsecsElapsed()) / 1e9);
        if (!numberCame) {
            state.SkipWithError("no caller number");
            break;
        }
        network.hangUp(call);
        if (!QTest::qWaitFor([&] { return network.hasEnded(call); }, 2000)) {
            state.SkipWithError("the call did not end");
            break;
        }
        box.clearEvents(line);
        QTest::qWait(100); // both sides forget the call
        line = (line + 1) % Lines;
    }
}
BENCHMARK(BM_SipInviteToCallerNumber)
    ->UseManualTime()
    ->Iterations(20)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

// 100 OPTIONS sent at once (a gateway's keep-alives, a scanner): the time until the last is
// answered, and the answers per second that makes.
void BM_SipOptionsBurst(benchmark::State& state)
{
    constexpr int Burst = 100;
    QTemporaryDir folder;
    SipVoiceBox box(eightLines(QStringLiteral("127.0.0.1:5999")), folder.path());
    if (!box.start()) {
        state.SkipWithError("the SIP stack did not start");
        return;
    }
    box.initialize();
    SipWire wire;
    double perSecond = 0;
    for (auto _ : state) {
        const qsizetype answeredBefore = wire.received(QStringLiteral("SIP/2.0 200")).size();
        QElapsedTimer wall;
        wall.start();
        wire.sendOptions(QStringLiteral("127.0.0.1"), box.settings().sipPort, Burst);
        const bool all = QTest::qWaitFor(
            [&] { return wire.received(QStringLiteral("SIP/2.0 200")).size() == answeredBefore + Burst; },
            10000);
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        if (!all) {
            state.SkipWithError("not every OPTIONS was answered");
            break;
        }
        perSecond = Burst / seconds;
    }
    state.counters["options_per_second"] = perSecond;
}
BENCHMARK(BM_SipOptionsBurst)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return BenchProgram::runRegistered(argc, argv);
}
