// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// Date-times are stored as local-time text "yyyy-MM-dd HH:mm:ss": it sorts and compares as
// text in the same order as the moments it names, so range filters and ORDER BY work on the
// column directly.
namespace DateText {

inline constexpr const char* DbFormat = "yyyy-MM-dd HH:mm:ss";

// The stored form of `moment`, to the second. An invalid moment gives a null text, which binds
// as SQL NULL.
QString toDbText(const QDateTime& moment);
// The moment named by a stored text. Anything not in the stored form exactly (including an
// impossible date such as "2026-02-30 ...") gives an invalid QDateTime.
QDateTime fromDbText(const QString& text);
// The moment named by a date-time column that any tool may have written: every form SQLite's
// date functions read ("2026-01-05", "2026-01-05 10:00", "2026-01-05T10:00:00.250",
// "10:00:00" (on 2000-01-01), a Julian day number, each optionally with "Z" or "+08:00"), and an
// hour of one digit ("2026-01-05 9:00:00"). Text without a zone is local time, like the stored
// form; with a zone it is that moment. Anything else gives an invalid QDateTime.
QDateTime fromAnyText(const QString& text);

// The bounds of the whole days `first` to `last`, both included: every date filter binds them
// as "column >= :from and column < :to". `from` is `first` at 00:00:00 and `to` is the day
// after `last` at 00:00:00, so first == last selects exactly that day. A `last` before `first`
// selects nothing. Invalid dates give null texts.
struct DayRange
{
    QString from;
    QString to;
};
DayRange dayRange(QDate first, QDate last);

} // namespace DateText
