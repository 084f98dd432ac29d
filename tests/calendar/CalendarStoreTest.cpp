// SPDX-License-Identifier: GPL-3.0-or-later
// The memo store: numbering, the birthday memos, the days read for a view, the clean-up and the
// reminders.
#include "calendar/CalendarModel.h"
#include "calendar/CalendarStore.h"
#include "calendar/MemoCalendar.h"
#include "calendar/ReminderSchedule.h"
#include "common/Clock.h"
#include "support/TempDataFolder.h"

#include <QSet>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <gtest/gtest.h>
#include <thread>

namespace {

// One-hour memo from start, with a fixed caption unless one is given.
CalendarEntry memoAt(const QDateTime& start, const QString& caption = QStringLiteral("送餐回访"))
{
    CalendarEntry e;
    e.start = start;
    e.finish = start.addSecs(3600);
    e.caption = caption;
    return e;
}

// Takes the entry by value so insert can write the new id into this copy, which is then returned.
int store(const CalendarStore& s, CalendarEntry e)
{
    QString error;
    EXPECT_TRUE(s.insert(e, &error)) << error.toStdString();
    return e.id;
}

// The birthday goes in exactly as given, so tests can store a date, a date with a time, or NULL.
void addCustomer(TempDataFolder& folder, int id, const QString& name, const QVariant& birthday)
{
    folder.exec("insert into cust_info(cust_id, cust_name, birthday) values(?,?,?)", {id, name, birthday});
}

int birthdayMemos(TempDataFolder& folder, int custId)
{
    return folder.scalar("select count(*) from date_info where cust_id=?", {custId}).toInt();
}

TEST(BirthdayPass, MakesOneMemoPerCustomerAndDayWhateverTheName)
{
    TempDataFolder folder;
    // Customers 1 and 2 share today's month and day in two text formats, 3 is a day later and 4
    // has none, so two memos are expected. Customer 2's name carries a quote.
    addCustomer(folder, 1, "王芳", "1990-12-14");
    addCustomer(folder, 2, "O'Neil 李", "1985-12-14 00:00:00");
    addCustomer(folder, 3, "张伟", "1990-12-15");
    addCustomer(folder, 4, "赵敏", QVariant());
    CalendarStore s(folder.db());
    const QDateTime morning(QDate(2026, 12, 14), QTime(9, 0));

    QString error;
    ASSERT_EQ(s.addBirthdayMemos(morning, &error), 2) << error.toStdString();
    // The workspace opened again the same day adds nothing.
    EXPECT_EQ(s.addBirthdayMemos(morning.addSecs(5 * 3600), &error), 0);
    EXPECT_EQ(birthdayMemos(folder, 1), 1);
    EXPECT_EQ(birthdayMemos(folder, 2), 1);
    EXPECT_EQ(birthdayMemos(folder, 3), 0);

    // Both memos are due at 9:00. The second is customer 2's, and its fields show the birthday
    // template: the caption and message built from the name, option bits 6, a 30-minute lead and a
    // fixed label colour.
    const auto memos = s.dueReminders(morning, &error);
    ASSERT_TRUE(memos);
    ASSERT_EQ(memos->size(), 2);
    const CalendarEntry& quoted = memos->at(1);
    EXPECT_EQ(quoted.caption, "O'Neil 李 －今天生日");
    EXPECT_EQ(quoted.message, "O'Neil 李 －今天生日\r\n\r别忘了送上生日祝福!");
    EXPECT_EQ(quoted.options, 6);
    EXPECT_EQ(quoted.reminderMinutes, 30);
    EXPECT_EQ(quoted.labelColor, 536870912);
    EXPECT_EQ(quoted.custName, "O'Neil 李");
    // The next year brings a new memo.
    EXPECT_EQ(s.addBirthdayMemos(morning.addYears(1), &error), 2);
}

TEST(BirthdayPass, LeapDayBirthdaysCountOnTheLastDayOfFebruaryInOtherYears)
{
    // For each day, how many memos a leap-day birthday makes. In a common year it counts on 28
    // February, in a leap year only on the 29th, and never on 1 March.
    struct Case
    {
        QDate today;
        int memos;
    } cases[] = {{QDate(2027, 2, 28), 1}, {QDate(2028, 2, 28), 0}, {QDate(2028, 2, 29), 1}, {QDate(2027, 3, 1), 0}};
    for (const Case& c : cases) {
        // A fresh folder per case, so a memo made in one case cannot block another.
        TempDataFolder folder;
        addCustomer(folder, 7, "孙丽", "1996-02-29");
        CalendarStore s(folder.db());
        QString error;
        EXPECT_EQ(s.addBirthdayMemos(QDateTime(c.today, QTime(8, 0)), &error), c.memos)
            << c.today.toString(Qt::ISODate).toStdString();
    }
}

TEST(Numbering, TwoWritersOnOneFileNeverShareAnId)
{
    TempDataFolder folder;
    CalendarStore first(folder.db());
    store(first, memoAt(QDateTime(QDate(2026, 12, 1), QTime(9, 0))));
    const QString path = folder.database().filePath();
    constexpr int PerWriter = 40;
    QList<int> ids[2];
    // Each thread opens its own named connection to the same file and inserts 40 memos, keeping
    // the id of each insert that succeeds.
    auto writer = [&](int n) {
        const QString name = QStringLiteral("writer%1").arg(n);
        {
            QString error;
            QSqlDatabase db = Database::openConnection(path, name, &error);
            CalendarStore s(db);
            for (int i = 0; i < PerWriter; ++i) {
                CalendarEntry e = memoAt(QDateTime(QDate(2026, 12, 2), QTime(9, i)));
                if (s.insert(e, &error))
                    ids[n] << e.id;
            }
        }
        QSqlDatabase::removeDatabase(name);
    };
    std::thread a(writer, 0), b(writer, 1);
    a.join();
    b.join();
    ASSERT_EQ(ids[0].size(), PerWriter);
    ASSERT_EQ(ids[1].size(), PerWriter);
    QSet<int> all(ids[0].begin(), ids[0].end());
    all.unite(QSet<int>(ids[1].begin(), ids[1].end()));
    // 80 distinct ids, none equal to the 1 already stored, mean no id was handed out twice.
    EXPECT_EQ(all.size(), 2 * PerWriter);
    EXPECT_FALSE(all.contains(1));
    // A window opened before the others wrote still numbers after them.
    EXPECT_EQ(store(first, memoAt(QDateTime(QDate(2026, 12, 3), QTime(9, 0)))), 2 * PerWriter + 2);
}

TEST(VisibleRange, EntriesFarFromTodayAppearWhenTheViewMovesThere)
{
    TempDataFolder folder;
    CalendarStore s(folder.db());
    const QDate today(2026, 12, 14);
    store(s, memoAt(QDateTime(today, QTime(10, 0)), "今天"));
    store(s, memoAt(QDateTime(today.addDays(45), QTime(10, 0)), "45天后"));
    store(s, memoAt(QDateTime(today.addDays(-200), QTime(23, 30)), "很久以前"));
    // Runs from 20:00 to 02:00 the next day, crossing into the next month.
    CalendarEntry twoDays = memoAt(QDateTime(QDate(2026, 12, 31), QTime(20, 0)), "跨年");
    twoDays.finish = QDateTime(QDate(2027, 1, 1), QTime(2, 0));
    store(s, twoDays);

    CalendarModel model(s);
    QSignalSpy changed(&model, &CalendarModel::changed);
    QString error;
    // The month holding today shows today's memo and the crossing one, each on its start day only.
    ASSERT_TRUE(model.showDays(QDate(2026, 12, 1), QDate(2026, 12, 31), &error));
    ASSERT_EQ(model.entries().size(), 2);
    EXPECT_EQ(model.entriesOn(today).size(), 1);
    EXPECT_EQ(model.entriesOn(QDate(2026, 12, 31)).size(), 1);
    // A day outside the shown days has nothing, even when an entry spills into it.
    EXPECT_TRUE(model.entriesOn(QDate(2027, 1, 1)).isEmpty());

    // The next month shows the entry that began the evening before it, on its first day only.
    ASSERT_TRUE(model.showDays(QDate(2027, 1, 1), QDate(2027, 1, 31), &error));
    ASSERT_EQ(model.entries().size(), 2);
    EXPECT_EQ(model.entries().first().caption, "跨年");
    EXPECT_EQ(model.entriesOn(QDate(2027, 1, 1)).size(), 1);
    EXPECT_TRUE(model.entriesOn(QDate(2026, 12, 31)).isEmpty());
    EXPECT_EQ(model.entries().last().caption, "45天后");
    ASSERT_TRUE(model.showDays(QDate(2026, 5, 1), QDate(2026, 5, 31), &error));
    ASSERT_EQ(model.entries().size(), 1);
    EXPECT_EQ(model.entriesOn(today.addDays(-200)).size(), 1);
    // Each of the three reads of a new range emitted changed once.
    EXPECT_EQ(changed.count(), 3);
    // The same days again read nothing.
    ASSERT_TRUE(model.showDays(QDate(2026, 5, 1), QDate(2026, 5, 31), &error));
    EXPECT_EQ(changed.count(), 3);
}

// bound is ninety days before now's date. Closing the calendar removes entries that started at or
// before that midnight, so one second before it and exactly at it both go, while 10:00 that day
// stays.
TEST(CleanUp, RemovesWhatStartedAtOrBeforeMidnightNinetyDaysAgo)
{
    TempDataFolder folder;
    CalendarStore s(folder.db());
    const QDateTime now(QDate(2026, 12, 14), QTime(9, 0));
    const QDate bound = now.date().addDays(-90);
    const int before = store(s, memoAt(QDateTime(bound.addDays(-1), QTime(23, 59, 59))));
    const int atMidnight = store(s, memoAt(QDateTime(bound, QTime(0, 0))));
    const int thatMorning = store(s, memoAt(QDateTime(bound, QTime(10, 0))));
    const int recent = store(s, memoAt(now));

    VirtualClock clock(now);
    MemoCalendar calendar(folder.db(), clock);
    QString error;
    ASSERT_TRUE(calendar.close(&error)) << error.toStdString();
    EXPECT_FALSE(s.entry(before, &error));
    EXPECT_FALSE(s.entry(atMidnight, &error));
    EXPECT_TRUE(s.entry(thatMorning, &error));
    EXPECT_TRUE(s.entry(recent, &error));

    // An exit the next day takes the morning entry too.
    VirtualClock nextDay(now.addDays(1));
    MemoCalendar later(folder.db(), nextDay);
    ASSERT_TRUE(later.close(&error));
    EXPECT_FALSE(s.entry(thatMorning, &error));
    EXPECT_TRUE(s.entry(recent, &error));
}

// The clock starts at 9:40, before every reminder set up in these tests.
struct ReminderRig
{
    TempDataFolder folder;
    CalendarStore s{folder.db()};
    VirtualClock clock{QDateTime(QDate(2026, 12, 14), QTime(9, 40))};

    int memoWithReminder(const QDateTime& start, int minutes)
    {
        CalendarEntry e = memoAt(start);
        e.setReminder(true, minutes);
        return store(s, e);
    }
    // Collects the ids from the entry list carried by the given emission of the spy.
    static QList<int> ids(const QSignalSpy& spy, int call)
    {
        QList<int> out;
        for (const CalendarEntry& e : spy.at(call).at(0).value<QList<CalendarEntry>>())
            out << e.id;
        return out;
    }
};

TEST(Reminders, FallDueBeforeTheStartByTheirLeadTimeTogetherAndOnce)
{
    ReminderRig rig;
    // 10:00 less 15 minutes and 10:05 less 20 both give 9:45. Noon less 60 gives 11:00, and the
    // 9:50 memo has no reminder at all.
    const int ten = rig.memoWithReminder(QDateTime(QDate(2026, 12, 14), QTime(10, 0)), 15);
    const int alsoTen = rig.memoWithReminder(QDateTime(QDate(2026, 12, 14), QTime(10, 5)), 20);
    const int noon = rig.memoWithReminder(QDateTime(QDate(2026, 12, 14), QTime(12, 0)), 60);
    CalendarEntry silent = memoAt(QDateTime(QDate(2026, 12, 14), QTime(9, 50)));
    store(rig.s, silent);

    ReminderSchedule schedule(rig.s, rig.clock);
    QSignalSpy due(&schedule, &ReminderSchedule::remindersDue);
    schedule.start();
    EXPECT_EQ(due.count(), 0);
    rig.clock.advance(4 * 60 * 1000); // 9:44
    EXPECT_EQ(due.count(), 0);
    rig.clock.advance(60 * 1000); // 9:45: both fall due, in one window
    ASSERT_EQ(due.count(), 1);
    EXPECT_EQ(ReminderRig::ids(due, 0), (QList<int>{ten, alsoTen}));
    // Thirty more minutes bring no repeat of reminders already raised.
    rig.clock.advance(30 * 60 * 1000);
    EXPECT_EQ(due.count(), 1);

    QString error;
    ASSERT_TRUE(schedule.snooze(ten, 10, &error));     // back at 10:25
    ASSERT_TRUE(schedule.dismiss(alsoTen, &error));
    // At 10:24 nothing is due. At 10:25 only the snoozed memo returns, and the dismissed one does
    // not.
    rig.clock.advance(9 * 60 * 1000);
    EXPECT_EQ(due.count(), 1);
    rig.clock.advance(60 * 1000);
    ASSERT_EQ(due.count(), 2);
    EXPECT_EQ(ReminderRig::ids(due, 1), QList<int>{ten});
    // The noon reminder, due at 11:00, falls inside this single step and comes alone.
    rig.clock.advance(40 * 60 * 1000); // 11:05: an hour before noon
    ASSERT_EQ(due.count(), 3);
    EXPECT_EQ(ReminderRig::ids(due, 2), QList<int>{noon});
}

TEST(Reminders, OneDueWhileTheProgramWasClosedComesUpOnceAtTheNextStart)
{
    ReminderRig rig;
    // Due at 17:45 the day before the clock's time, so it is already overdue when the schedule
    // first starts.
    const int yesterday = rig.memoWithReminder(QDateTime(QDate(2026, 12, 13), QTime(18, 0)), 15);
    {
        ReminderSchedule first(rig.s, rig.clock);
        QSignalSpy due(&first, &ReminderSchedule::remindersDue);
        first.start();
        // start() itself emits the overdue reminder at once, and the next ten minutes bring no
        // repeat.
        ASSERT_EQ(due.count(), 1);
        EXPECT_EQ(ReminderRig::ids(due, 0), QList<int>{yesterday});
        rig.clock.advance(10 * 60 * 1000);
        EXPECT_EQ(due.count(), 1);
        QString error;
        ASSERT_TRUE(first.dismiss(yesterday, &error));
    }
    // After the dismissal, a new schedule on the same store finds nothing due at start.
    ReminderSchedule second(rig.s, rig.clock);
    QSignalSpy again(&second, &ReminderSchedule::remindersDue);
    second.start();
    EXPECT_EQ(again.count(), 0);
}

} // namespace
