// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/MemoCalendar.h"

#include "common/Clock.h"

MemoCalendar::MemoCalendar(QSqlDatabase db, Clock& clock, QObject* parent)
    : QObject(parent), m_clock(clock), m_store(std::move(db)), m_reminders(m_store, clock)
{
}

QDateTime MemoCalendar::now() const
{
    // Memos are kept to the second, like every stored time.
    const QDateTime t = m_clock.now();
    // Rebuilding from hour, minute and second drops the milliseconds. For example, 10:15:30.750
    // becomes 10:15:30.
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), t.time().second()));
}

bool MemoCalendar::open(QString* error)
{
    // The reminders are started even when the birthday pass fails. The result reports only that
    // pass.
    const bool ok = m_store.addBirthdayMemos(now(), error).has_value();
    m_reminders.start();
    return ok;
}

bool MemoCalendar::close(QString* error)
{
    // The number of deleted entries is dropped, and only success is reported.
    return m_store.removeOld(now(), error).has_value();
}

CalendarEntry MemoCalendar::newMemo(const QString& caption, const QString& message, const QVariant& custId,
                                    const QString& custName) const
{
    CalendarEntry e;
    e.start = e.finish = now();
    e.caption = caption;
    e.message = message;
    e.custId = custId;
    e.custName = custName;
    // New memos have their reminder on with 15 minutes, the same value the import uses by default.
    e.setReminder(true, 15);
    return e;
}
