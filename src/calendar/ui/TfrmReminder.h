// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "calendar/CalendarEntry.h"

#include <QWidget>
#include <functional>

class QComboBox;
class QTreeWidget;
class ReminderSchedule;

// The reminder window: every entry that has fallen due, in one list, with snooze (5, 10, 15,
// 30 minutes, 1 hour) and dismiss. It never takes the focus: a reminder that falls due while the
// operator works in a call window waits beside that window, on top, until answered.
class TfrmReminder : public QWidget
{
    Q_OBJECT
public:
    TfrmReminder(ReminderSchedule& schedule, QWidget* parent = nullptr);

    // Adds entries that have fallen due (an entry already listed is refreshed) and shows the
    // window beside the active one without activating it.
    void addEntries(const QList<CalendarEntry>& entries);
    QList<int> listedIds() const;
    // Opening an entry from the list ("打开条目").
    void setOpenEntry(std::function<void(int id)> open) { m_open = std::move(open); }

    void snoozeSelected();
    void dismissSelected();
    void dismissAll();

private:
    void placeBesideActiveWindow();
    bool handle(const QList<int>& ids, bool snooze);
    QList<int> selectedIds() const;

    ReminderSchedule& m_schedule;
    QTreeWidget* m_list = nullptr;
    QComboBox* m_snoozeMinutes = nullptr;
    std::function<void(int)> m_open;
};
