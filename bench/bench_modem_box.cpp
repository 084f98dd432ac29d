// SPDX-License-Identifier: GPL-3.0-or-later
// The modem box: how long a caller-ID line written by the modem takes to become the caller-number
// event the line engine reads. The modem is the other end of a pseudo-terminal in this process,
// answering the box's set-up commands with OK.
#include "common/Clock.h"
#include "support/BenchProgram.h"
#include "telephony/ModemVoiceBox.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

namespace {

// The modem's side of the pseudo-terminal: every command gets OK (voice is refused, so the box
// stays a caller-ID line).
class PtyModem
{
public:
    PtyModem()
    {
        int slave = -1;
        if (openpty(&m_master, &slave, nullptr, nullptr, nullptr) != 0)
            return;
        m_port = QString::fromLocal8Bit(ttyname(slave));
        // The box opens its own descriptor; this one only keeps the terminal while it does.
        m_slave = slave;
        fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
        m_notifier = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { answer(); });
    }
    ~PtyModem()
    {
        m_notifier.reset();
        if (m_master >= 0)
            ::close(m_master);
        if (m_slave >= 0)
            ::close(m_slave);
    }
    QString port() const { return m_port; }
    bool write(const QByteArray& bytes)
    {
        return ::write(m_master, bytes.constData(), size_t(bytes.size())) == bytes.size();
    }

private:
    void answer()
    {
        char buffer[256];
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] != '\r') {
                m_command.append(buffer[i]);
                continue;
            }
            write(m_command.startsWith("AT+FCLASS=8") ? "\r\nERROR\r\n" : "\r\nOK\r\n");
            m_command.clear();
        }
    }

    int m_master = -1;
    int m_slave = -1;
    QString m_port;
    QByteArray m_command;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

void BM_ModemCallerIdLineToNumberEvent(benchmark::State& state)
{
    PtyModem modem;
    if (modem.port().isEmpty()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    VirtualClock clock;
    ModemSettings settings;
    settings.ports = {modem.port()};
    ModemVoiceBox box(settings, clock);
    box.initialize();
    QElapsedTimer wait;
    wait.start();
    while (box.lineStatus()[0].state != QStringLiteral("已连接") && wait.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (box.lineStatus()[0].state != QStringLiteral("已连接")) {
        state.SkipWithError("the box did not set the modem up");
        return;
    }
    int missed = 0;
    for (auto _ : state) {
        QElapsedTimer delay;
        delay.start();
        modem.write("\r\nNMBR = 13905912345\r\n");
        bool numberCame = false;
        while (!numberCame && delay.elapsed() < 1000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            VoiceBoxEvent event;
            while (box.getEvent(0, event) > 0)
                numberCame = numberCame || event.code == VoiceEvent::CallerNumber;
        }
        state.SetIterationTime(double(delay.nsecsElapsed()) / 1e9);
        missed += numberCame ? 0 : 1;
    }
    state.counters["target_ms"] = 20;
    if (missed)
        state.SkipWithError("a caller number did not come");
}
BENCHMARK(BM_ModemCallerIdLineToNumberEvent)
    ->UseManualTime()
    ->Iterations(200)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return BenchProgram::runRegistered(argc, argv);
}
