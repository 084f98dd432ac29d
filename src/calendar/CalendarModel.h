// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "calendar/CalendarEntry.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>

class CalendarStore;

// The entries of the days a calendar view shows, shared by every view of one calendar. Only
// the visible days are read (an index range on Start), whenever the user moves, so entries far
// from today appear when the view goes there.
class CalendarModel : public QObject
{
    Q_OBJECT
public:
    explicit CalendarModel(const CalendarStore& store, QObject* parent = nullptr);

    // Shows the days first..last; reads them unless they are the days shown already.
    bool showDays(QDate first, QDate last, QString* error);
    // Reads the shown days again (after an edit).
    bool reload(QString* error);
    QDate firstDay() const { return m_first; }
    QDate lastDay() const { return m_last; }

    // The entries as the views draw them (CalendarStore::briefEntriesShownIn); the editor
    // reads an entry whole from the store.
    const QList<CalendarEntry>& entries() const { return m_entries; }
    // The entries covering `day`, by start; indexes into entries().
    QList<int> entriesOn(QDate day) const { return m_byDay.value(day); }

signals:
    void changed();

private:
    const CalendarStore& m_store;
    QDate m_first;
    QDate m_last;
    QList<CalendarEntry> m_entries;
    QHash<QDate, QList<int>> m_byDay;
};
