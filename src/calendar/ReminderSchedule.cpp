// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/ReminderSchedule.h"

#include "calendar/CalendarStore.h"

ReminderSchedule::ReminderSchedule(const CalendarStore& store, Clock& clock, QObject* parent)
    : QObject(parent), m_store(store), m_clock(clock)
{
}

ReminderSchedule::~ReminderSchedule()
{
    if (m_timer)
        m_clock.stopTimer(*m_timer);
}

void ReminderSchedule::start()
{
    // Calling start again keeps the single existing timer rather than adding a second one that
    // would check twice as often.
    if (m_timer)
        return;
    m_timer = m_clock.startTimer(CheckMs, [this] { check(); });
    // Checking at once, instead of waiting for the first 30-second tick, brings up reminders that
    // fell due while the program was closed.
    check();
}

void ReminderSchedule::check()
{
    QString error;
    const auto due = m_store.dueReminders(m_clock.now(), &error);
    if (!due) {
        emit failed(error);
        return;
    }
    QList<CalendarEntry> fresh;
    // m_shown keeps an entry that stays due from being announced again on every check, so only ids
    // not yet seen this run go out.
    for (const CalendarEntry& e : *due)
        if (!m_shown.contains(e.id)) {
            m_shown.insert(e.id);
            fresh << e;
        }
    if (!fresh.isEmpty())
        emit remindersDue(fresh);
}

bool ReminderSchedule::snooze(int id, int minutes, QString* error)
{
    auto e = m_store.entry(id, error);
    if (!e)
        return false;
    e->options |= CalendarEntry::ReminderOn;
    e->reminderDate = m_clock.now().addSecs(qint64(minutes) * 60);
    if (!m_store.update(*e, error))
        return false;
    // Dropping the id lets a later check announce the entry again once the new reminder time has
    // passed.
    m_shown.remove(id);
    return true;
}

bool ReminderSchedule::dismiss(int id, QString* error)
{
    auto e = m_store.entry(id, error);
    if (!e)
        return false;
    e->options &= ~CalendarEntry::ReminderOn;
    if (!m_store.update(*e, error))
        return false;
    m_shown.remove(id);
    return true;
}
