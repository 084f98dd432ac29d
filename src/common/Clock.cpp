// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/Clock.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

struct SystemClock::Impl
{
    QElapsedTimer elapsed;
    TimerId nextId = 1;
    std::map<TimerId, std::unique_ptr<QTimer>> timers;
};

SystemClock::SystemClock() : m_impl(std::make_unique<Impl>())
{
    m_impl->elapsed.start();
}

SystemClock::~SystemClock() = default;

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

qint64 SystemClock::elapsedMs() const
{
    return m_impl->elapsed.elapsed();
}

void SystemClock::pause(int ms)
{
    if (ms > 0)
        QThread::msleep(ulong(ms));
}

Clock::TimerId SystemClock::startTimer(int intervalMs, Callback callback)
{
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(intervalMs);
    QObject::connect(timer.get(), &QTimer::timeout, std::move(callback));
    timer->start();
    const TimerId id = m_impl->nextId++;
    m_impl->timers.emplace(id, std::move(timer));
    return id;
}

void SystemClock::stopTimer(TimerId id)
{
    m_impl->timers.erase(id);
}

VirtualClock::VirtualClock(QDateTime start) : m_start(std::move(start)) {}

QDateTime VirtualClock::now() const
{
    return m_start.addMSecs(m_elapsed);
}

void VirtualClock::pause(int ms)
{
    if (ms > 0)
        m_elapsed += ms;
}

Clock::TimerId VirtualClock::startTimer(int intervalMs, Callback callback)
{
    const TimerId id = m_nextId++;
    m_timers.emplace(id, Timer{qMax(1, intervalMs), m_elapsed + qMax(1, intervalMs), std::move(callback)});
    return id;
}

void VirtualClock::stopTimer(TimerId id)
{
    m_timers.erase(id);
}

void VirtualClock::advance(qint64 ms)
{
    const qint64 target = m_elapsed + ms;
    for (;;) {
        // The earliest due timer fires next; a callback may start or stop timers, so look again
        // after every call.
        auto next = m_timers.end();
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it)
            if (it->second.due <= target && (next == m_timers.end() || it->second.due < next->second.due))
                next = it;
        if (next == m_timers.end())
            break;
        // A timer that fell behind (a blocking pause) fires once and then keeps its interval from
        // now, as a real event-loop timer drops the ticks it missed.
        if (next->second.due >= m_elapsed) {
            m_elapsed = next->second.due;
            next->second.due += next->second.interval;
        } else {
            next->second.due = m_elapsed + next->second.interval;
        }
        Callback cb = next->second.callback; // copy: the callback may stop its own timer
        cb();
    }
    if (target > m_elapsed)
        m_elapsed = target;
}
