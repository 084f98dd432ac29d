// SPDX-License-Identifier: GPL-3.0-or-later
// The SMS gateway on the 100,000-customer shop, with a scripted phone that answers at once:
// - backlog: 1,000 queued messages drained through the slot's worker thread with the queue
//   looked at again as soon as a message is done (SendInterval 0), each outcome recorded in
//   SmsRecordTable with the customer's name; reports messages per second next to the one file
//   per 2 s tick of the default setting (0.5 per second);
// - incoming: a message the phone announces, to its SmsRecordTable row (name looked up, row
//   stored, message deleted from the phone), through the worker's polling; target 100 ms.
// - shutdown: the gateway stopped while both slots try to connect to modems that never answer.
#include "common/Clock.h"
#include "common/IniFile.h"
#include "sms/SmsGateway.h"
#include "sms/SmsQueue.h"
#include "support/BenchProgram.h"
#include "support/FakeGsmLibrary.h"
#include "support/ShopGenerator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

GeneratedShop& shop()
{
    static std::unique_ptr<GeneratedShop> s = ShopGenerator::build(ShopSpec{});
    return *s;
}

QString folder()
{
    return shop().folder.path() + QLatin1Char('/');
}

void configure(IniFile& ini)
{
    ini.writeBool(QStringLiteral("modem1"), QStringLiteral("Send"), true);
    ini.writeBool(QStringLiteral("modem1"), QStringLiteral("Receive"), true);
    ini.writeBool(QStringLiteral("modem1"), QStringLiteral("UseSendLog"), true);
    ini.writeString(QStringLiteral("modem1"), QStringLiteral("Port"), QStringLiteral("/dev/ttyUSB0"));
    ini.writeInt(QStringLiteral("general"), QStringLiteral("SendInterval"), 0);
    ini.writeString(QStringLiteral("general"), QStringLiteral("senddir"),
                    folder() + QStringLiteral("queue/"));
}

// Runs the event loop until `done` (checked every millisecond) or `ms` have passed; it sleeps
// in between, so the main thread takes no processor from the slot's worker.
bool waitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

int rowCount()
{
    QSqlQuery q(shop().database->connection());
    return q.exec(QStringLiteral("select count(*) from SmsRecordTable")) && q.next() ? q.value(0).toInt()
                                                                                     : -1;
}

void BM_SmsBacklogDrain(benchmark::State& state)
{
    SystemClock clock;
    IniFile ini(folder() + QStringLiteral("Quorvel.ini"));
    configure(ini);
    QDir().mkpath(folder() + QStringLiteral("queue"));
    const SmsQueue queue(folder() + QStringLiteral("queue/"));
    const int backlog = int(state.range(0));
    double perSecond = 0;
    for (auto _ : state) {
        const QDateTime at = clock.now();
        for (int i = 0; i < backlog; ++i)
            queue.enqueue(shop().sampleMobiles.at(i % shop().sampleMobiles.size()),
                          QStringLiteral("您的外卖已出发，预计30分钟送达。"), at, i + 1, nullptr, nullptr);
        FakeGsmLibrary library;
        SmsGateway gateway(library, ini, folder(), shop().database->filePath(), clock);
        const int rowsBefore = rowCount();
        int sent = 0;
        QObject::connect(&gateway, &SmsGateway::sendFinished,
                         [&sent](int, int outcome) { sent += outcome == int(SendOutcome::Sent) ? 1 : 0; });
        QElapsedTimer t;
        t.start();
        gateway.startConnections();
        if (!waitFor([&] { return sent == backlog; }, 300000)) {
            state.SkipWithError("the backlog was not sent");
            return;
        }
        const double seconds = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        perSecond = backlog / seconds;
        if (rowCount() - rowsBefore != backlog)
            state.SkipWithError("not every message was recorded");
    }
    state.counters["messages_per_s"] = perSecond;
    state.counters["tick_2s_per_s"] = 0.5;
    state.counters["ratio"] = perSecond / 0.5;
}
BENCHMARK(BM_SmsBacklogDrain)
    ->Arg(1000)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kSecond);

void BM_SmsIncomingToRow(benchmark::State& state)
{
    SystemClock clock;
    IniFile ini(folder() + QStringLiteral("Quorvel.ini"));
    configure(ini);
    // Nothing is waiting to be sent: only the received messages add rows.
    ini.writeString(QStringLiteral("general"), QStringLiteral("senddir"),
                    folder() + QStringLiteral("empty/"));
    FakeGsmLibrary library;
    FakeGsmConnection* phone = library.prepare();
    SmsGateway gateway(library, ini, folder(), shop().database->filePath(), clock);
    gateway.startConnections();
    if (!waitFor([&] { return gateway.slotStatus(1).state == SlotStatus::State::Ready; }, 5000)) {
        state.SkipWithError("the phone did not connect");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        IncomingSms m;
        m.number = QStringLiteral("+86") + shop().sampleMobiles.at(n++ % shop().sampleMobiles.size());
        m.text = QStringLiteral("请多放点辣椒，谢谢");
        m.phoneTime = clock.now();
        const int before = rowCount();
        QElapsedTimer t;
        t.start();
        phone->addIncoming(m);
        if (!waitFor([&] { return rowCount() > before; }, 2000)) {
            state.SkipWithError("the message was not stored");
            return;
        }
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
    state.counters["target_ms"] = 100;
}
BENCHMARK(BM_SmsIncomingToRow)
    ->UseManualTime()
    ->Iterations(100)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

void BM_SmsShutdownWhileConnecting(benchmark::State& state)
{
    SystemClock clock;
    IniFile ini(folder() + QStringLiteral("Quorvel.ini"));
    configure(ini);
    ini.writeBool(QStringLiteral("modem2"), QStringLiteral("Send"), true);
    for (auto _ : state) {
        FakeGsmLibrary library;
        library.prepare()->hangOnConnect = true;
        library.prepare()->hangOnConnect = true;
        SmsGateway gateway(library, ini, folder(), shop().database->filePath(), clock);
        gateway.startConnections();
        waitFor([] { return false; }, 50);
        QElapsedTimer t;
        t.start();
        gateway.shutdown();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
    ini.removeSection(QStringLiteral("modem2"));
    state.counters["target_ms"] = 1000;
}
BENCHMARK(BM_SmsShutdownWhileConnecting)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return BenchProgram::runRegistered(argc, argv);
}
