// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/CalendarModel.h"

#include "calendar/CalendarStore.h"

CalendarModel::CalendarModel(const CalendarStore& store, QObject* parent) : QObject(parent), m_store(store) {}

bool CalendarModel::showDays(QDate first, QDate last, QString* error)
{
    // An invalid first day never counts as already shown, so a call made before any days are set,
    // or with no first day, always reads.
    if (first == m_first && last == m_last && first.isValid())
        return true;
    m_first = first;
    m_last = last;
    return reload(error);
}

bool CalendarModel::reload(QString* error)
{
    // The range ends at midnight after the last day, so entries starting late on m_last are read
    // too.
    auto read = m_store.briefEntriesShownIn(QDateTime(m_first, QTime(0, 0)), QDateTime(m_last.addDays(1), QTime(0, 0)),
                                          error);
    if (!read)
        return false;
    m_entries = std::move(*read);
    m_byDay.clear();
    for (int i = 0; i < m_entries.size(); ++i) {
        const CalendarEntry& e = m_entries[i];
        // Each entry is listed on every visible day it covers, clipped to m_first..m_last. For
        // example, an entry from the 3rd to the 5th, with m_first the 4th, lands on the 4th and
        // the 5th.
        const QDate last = qMin(e.lastDay(), m_last);
        for (QDate d = qMax(e.firstDay(), m_first); d <= last; d = d.addDays(1))
            m_byDay[d].append(i);
    }
    emit changed();
    return true;
}
