// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "calendar/CalendarEntry.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The entry editor "备忘录": subject, place, start and end, all day, reminder with its lead time,
// the text, and the customer the memo is about. It edits a copy; the calendar stores it.
class TfrmMemoEditor : public QDialog
{
    Q_OBJECT
public:
    enum class Outcome { Cancelled, Saved, DeleteRequested };

    // `stored`: the entry exists (it can be deleted); `openCustomer` offered when it has a customer.
    TfrmMemoEditor(const CalendarEntry& entry, bool stored, bool canOpenCustomer, QWidget* parent = nullptr);

    CalendarEntry entry() const { return m_entry; }
    Outcome outcome() const { return m_outcome; }
    // "查看客户资料": the calendar opens the customer after the editor closed.
    bool customerRequested() const { return m_customerRequested; }

    // The lead times offered, in minutes.
    static QList<int> reminderChoices() { return {0, 5, 10, 15, 30, 60, 120, 1440}; }
    void btOKClick();

private:
    CalendarEntry m_entry;
    Outcome m_outcome = Outcome::Cancelled;
    bool m_customerRequested = false;
    QLineEdit* m_caption = nullptr;
    QLineEdit* m_location = nullptr;
    QDateTimeEdit* m_start = nullptr;
    QDateTimeEdit* m_finish = nullptr;
    QCheckBox* m_allDay = nullptr;
    QCheckBox* m_reminder = nullptr;
    QComboBox* m_reminderMinutes = nullptr;
    QPlainTextEdit* m_message = nullptr;
};
