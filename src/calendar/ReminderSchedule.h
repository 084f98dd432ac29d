// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "calendar/CalendarEntry.h"
#include "common/Clock.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <optional>

class CalendarStore;

// Watches the reminders of every entry in the table (not only those on screen) and says when
// some fall due. Times are local, on the program's clock. At start it looks at once, so a
// reminder that fell due while the program was closed comes up then; an entry is announced once
// per run until the user snoozes it (it comes back when the snooze ends) or dismisses it (its
// reminder goes off).
class ReminderSchedule : public QObject
{
    Q_OBJECT
public:
    static constexpr int CheckMs = 30 * 1000;
    // The snooze choices offered, in minutes.
    static QList<int> snoozeChoices() { return {5, 10, 15, 30, 60}; }

    ReminderSchedule(const CalendarStore& store, Clock& clock, QObject* parent = nullptr);
    ~ReminderSchedule() override;

    void start();
    void check();
    bool snooze(int id, int minutes, QString* error);
    bool dismiss(int id, QString* error);
    // An entry that was edited or deleted may be announced again when due.
    void forget(int id) { m_shown.remove(id); }

signals:
    // The entries that have just fallen due, several at once in one list.
    void remindersDue(const QList<CalendarEntry>& entries);
    void failed(const QString& error);

private:
    const CalendarStore& m_store;
    Clock& m_clock;
    std::optional<Clock::TimerId> m_timer;
    QSet<int> m_shown;
};
