// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "calendar/CalendarEntry.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// Calendar entries as iCalendar text (RFC 5545), the form every desktop and phone calendar
// imports and exports. Written: one VEVENT per entry with its UID, times in UTC (all-day entries
// as dates), the reminder as a display alarm and the customer in X- properties so that a file
// read back keeps it. Read: VEVENTs with times floating, in UTC or in a named zone (from the
// file's VTIMEZONE or the system's zone data), all converted to local time; a recurring event
// is kept as its first occurrence only.
namespace ICalendarFile {

QByteArray write(const QList<CalendarEntry>& entries, const QDateTime& stamp);

struct ReadResult
{
    QList<CalendarEntry> entries;
    int skipped = 0; // events without a usable start
};
// Empty with a Chinese message in *error when the text is no calendar. `now` decides which
// reminders are still to come: those already past are read switched off.
std::optional<ReadResult> read(const QByteArray& text, const QDateTime& now, QString* error);

} // namespace ICalendarFile
