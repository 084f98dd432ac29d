// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/CalendarEntry.h"

void CalendarEntry::setReminder(bool on, int minutes)
{
    // The minutes are kept even when the reminder is switched off.
    reminderMinutes = minutes;
    if (on) {
        options |= ReminderOn;
        // The reminder date comes from the current start; a later change of start does not move
        // it. For example, a start of 10:00 with 15 minutes gives 09:45.
        reminderDate = start.addSecs(-qint64(minutes) * 60);
    } else {
        options &= ~ReminderOn;
    }
}

QDate CalendarEntry::lastDay() const
{
    // When the finish is missing or not after the start, the entry covers only its first day.
    if (!finish.isValid() || finish <= start)
        return start.date();
    const QDate last = finish.date();
    // For example, a start on the 1st at 22:00 with a finish on the 2nd at 00:00 gives a last day
    // of the 1st.
    return finish.time() == QTime(0, 0) ? last.addDays(-1) : last;
}
