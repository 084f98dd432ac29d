// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "calendar/CalendarEntry.h"

#include <QList>
#include <QSqlDatabase>
#include <functional>
#include <optional>

// The memos of the calendar (date_info). Every write is one transaction; new entries take
// "max(ID) + 1" read under the database's write lock, so two windows or two programs on one file
// never hand out the same number.
class CalendarStore
{
public:
    // Customers' birthday memos: the caption ends in this, and the dedupe looks for it.
    static QString birthdayCaption(const QString& custName);
    static constexpr int KeptDays = 90;

    explicit CalendarStore(QSqlDatabase db) : m_db(std::move(db)) {}
    // The database file, for work that runs on a connection of its own.
    QString databaseFile() const { return m_db.databaseName(); }

    // Stores a new entry and sets its id; false with the engine's text on failure.
    bool insert(CalendarEntry& entry, QString* error) const;
    bool update(const CalendarEntry& entry, QString* error) const;
    bool remove(int id, QString* error) const;
    std::optional<CalendarEntry> entry(int id, QString* error) const;

    // Entries whose start lies in [from, to), by start (an index range on Start).
    std::optional<QList<CalendarEntry>> entriesStartingIn(const QDateTime& from, const QDateTime& to,
                                                          QString* error) const;
    // Entries that show on the days [from, to) as the views draw them: id, start, finish,
    // options, caption and label colour, the other fields left empty. Besides those starting in
    // the range, those that started up to MaxSpanDays before it and end inside it (a memo from
    // the evening before to this morning). Read from one index alone, so paging stays fast among
    // many entries.
    static constexpr int MaxSpanDays = 31;
    std::optional<QList<CalendarEntry>> briefEntriesShownIn(const QDateTime& from, const QDateTime& to,
                                                            QString* error) const;
    // Every entry, by start, one at a time (exports of any size); `visit` returns false to stop.
    bool forEachEntry(const std::function<bool(const CalendarEntry&)>& visit, QString* error) const;
    std::optional<int> count(QString* error) const;
    // Entries whose reminder is on and due at `now` or before, earliest first.
    std::optional<QList<CalendarEntry>> dueReminders(const QDateTime& now, QString* error) const;

    // The birthday pass: a memo, reminder due at once, for every customer whose birthday is
    // today and who has none yet today. A 29 February birthday counts on 28 February in years
    // without that day. Gives the number of memos made.
    std::optional<int> addBirthdayMemos(const QDateTime& now, QString* error) const;
    // Deletes the entries that started at or before midnight at the start of the day
    // KeptDays before today; gives their number.
    std::optional<int> removeOld(const QDateTime& now, QString* error) const;

    // Imports: entries found by their iCalendar identity are updated, others inserted, all in one
    // transaction. `entries` get their ids. Gives the number of entries that were new.
    std::optional<int> merge(QList<CalendarEntry>& entries, QString* error) const;
    // Gives every entry without an iCalendar identity one (before an export).
    bool assignMissingUids(QString* error) const;

private:
    bool inWriteTransaction(const std::function<bool(QString*)>& work, QString* error) const;
    bool insertLocked(CalendarEntry& entry, QString* error) const;
    std::optional<QList<CalendarEntry>> selectEntries(const QString& where, const QVariantList& values,
                                                      QString* error) const;
    QSqlDatabase m_db;
};
