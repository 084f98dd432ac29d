// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

// One row of date_info: a memo in the calendar.
struct CalendarEntry
{
    // Bits of `options`.
    static constexpr int AllDay = 1;
    static constexpr int Enabled = 2;
    static constexpr int ReminderOn = 4;
    // LabelColor value that means "the calendar's default colour".
    static constexpr qint64 DefaultLabelColor = 0x20000000;
    static constexpr int StateBusy = 2;

    int id = 0; // 0 until stored
    QVariant parentId;
    int type = 0;
    QDateTime start;
    QDateTime finish;
    int options = Enabled;
    QString caption;
    int recurrenceIndex = -1;
    QString location;
    QString message;
    QDateTime reminderDate;
    int reminderMinutes = 15;
    int state = StateBusy;
    qint64 labelColor = DefaultLabelColor;
    QVariant custId; // null when the memo is about no customer
    QString custName;
    // The identity of the entry in iCalendar exchange: kept from an imported file, made up on the
    // first export otherwise.
    QString uid;

    bool allDay() const { return options & AllDay; }
    bool reminderOn() const { return options & ReminderOn; }
    // Switches the reminder on, due `minutes` before the start, or off.
    void setReminder(bool on, int minutes);
    // The days the entry covers: an entry ending exactly at midnight does not cover the next day.
    QDate firstDay() const { return start.date(); }
    QDate lastDay() const;
};
