// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <functional>
#include <map>
#include <memory>

// Every piece of code that needs "now", a blocking pause or a repeating timer asks a Clock, so
// that tests can replay hours of telephone traffic in microseconds with a VirtualClock.
class Clock
{
public:
    using TimerId = int;
    using Callback = std::function<void()>;

    virtual ~Clock() = default;

    // Wall-clock time, used for what is stored (call start and end, log stamps).
    virtual QDateTime now() const = 0;
    // Milliseconds on a monotonic scale, used for durations (prompt lengths, ring intervals).
    virtual qint64 elapsedMs() const = 0;
    // A blocking pause: the caller does not return before `ms` have passed.
    virtual void pause(int ms) = 0;
    // A repeating timer firing `callback` every `intervalMs` until stopTimer.
    virtual TimerId startTimer(int intervalMs, Callback callback) = 0;
    virtual void stopTimer(TimerId id) = 0;
};

// The real clock: system time, QThread sleeps and QTimer.
class SystemClock : public Clock
{
public:
    SystemClock();
    ~SystemClock() override;
    QDateTime now() const override;
    qint64 elapsedMs() const override;
    void pause(int ms) override;
    TimerId startTimer(int intervalMs, Callback callback) override;
    void stopTimer(TimerId id) override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// A clock that only moves when told to. advance() fires due timers in time order; pause()
// simply moves time forward (it never fires timers, exactly like a real blocking pause).
class VirtualClock : public Clock
{
public:
    explicit VirtualClock(QDateTime start = QDateTime(QDate(2026, 1, 5), QTime(9, 0)));
    QDateTime now() const override;
    qint64 elapsedMs() const override { return m_elapsed; }
    void pause(int ms) override;
    TimerId startTimer(int intervalMs, Callback callback) override;
    void stopTimer(TimerId id) override;

    void advance(qint64 ms);
    int activeTimers() const { return int(m_timers.size()); }

private:
    struct Timer
    {
        int interval;
        qint64 due;
        Callback callback;
    };
    QDateTime m_start;
    qint64 m_elapsed = 0;
    TimerId m_nextId = 1;
    std::map<TimerId, Timer> m_timers;
};
