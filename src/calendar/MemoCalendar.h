// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "calendar/CalendarEntry.h"
#include "calendar/CalendarStore.h"
#include "calendar/ReminderSchedule.h"

#include <QObject>

class Clock;

// The memo calendar of the workspace: its store and reminders, what happens when the workspace
// opens (the birthday memos, reminders due since the last run) and closes (old entries go).
class MemoCalendar : public QObject
{
    Q_OBJECT
public:
    MemoCalendar(QSqlDatabase db, Clock& clock, QObject* parent = nullptr);

    const CalendarStore& store() const { return m_store; }
    ReminderSchedule& reminders() { return m_reminders; }
    QDateTime now() const;

    // The birthday pass, then the reminders start (a birthday memo's is due at once).
    bool open(QString* error);
    // Removes the entries older than the kept days.
    bool close(QString* error);

    // A memo starting and ending now with its reminder on, not stored yet: the editor completes it.
    CalendarEntry newMemo(const QString& caption, const QString& message, const QVariant& custId,
                          const QString& custName) const;

private:
    Clock& m_clock;
    CalendarStore m_store;
    ReminderSchedule m_reminders;
};
