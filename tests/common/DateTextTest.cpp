// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/DateText.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace DateText;

TEST(DateText, RoundTripsToTheSecond)
{
    // The 999 ms are cut off, not rounded up: 07:05:03.999 is stored as 07:05:03.
    const QDateTime moment(QDate(2026, 3, 9), QTime(7, 5, 3, 999));
    EXPECT_EQ(toDbText(moment), "2026-03-09 07:05:03");
    EXPECT_EQ(fromDbText("2026-03-09 07:05:03"), QDateTime(QDate(2026, 3, 9), QTime(7, 5, 3)));
    // An invalid moment gives a null string rather than an empty one.
    EXPECT_TRUE(toDbText(QDateTime()).isNull());
}

TEST(DateText, RefusesTextNotInTheStoredForm)
{
    // Each text breaks one rule of the stored form: no time, unpadded fields, a T, slashes, a day
    // that does not exist, hour 24, a trailing space, or no date at all.
    const char* bad[] = {"",
                         "2026-03-09",
                         "2026-3-9 7:05:03",
                         "2026-03-09T07:05:03",
                         "2026/03/09 07:05:03",
                         "2026-02-30 10:00:00",
                         "2026-03-09 24:00:00",
                         "2026-03-09 07:05:03 ",
                         "garbage"};
    for (const char* text : bad)
        EXPECT_FALSE(fromDbText(QString::fromLatin1(text)).isValid()) << text;
}

TEST(DateText, DayRangeRunsFromFirstMidnightToTheMidnightAfterLast)
{
    struct Case
    {
        QDate first, last;
        const char* from;
        const char* to;
    };
    // The end is the exclusive midnight after the last day, across a month end, the leap day of
    // 2028 and a year end.
    const Case cases[] = {
        {QDate(2026, 3, 9), QDate(2026, 3, 9), "2026-03-09 00:00:00", "2026-03-10 00:00:00"},
        {QDate(2026, 2, 1), QDate(2026, 2, 28), "2026-02-01 00:00:00", "2026-03-01 00:00:00"},
        {QDate(2028, 2, 29), QDate(2028, 2, 29), "2028-02-29 00:00:00", "2028-03-01 00:00:00"},
        {QDate(2025, 12, 31), QDate(2025, 12, 31), "2025-12-31 00:00:00", "2026-01-01 00:00:00"},
    };
    for (const Case& c : cases) {
        const DayRange r = dayRange(c.first, c.last);
        EXPECT_EQ(r.from, QString::fromLatin1(c.from));
        EXPECT_EQ(r.to, QString::fromLatin1(c.to));
    }
    // Invalid dates give null bounds.
    EXPECT_TRUE(dayRange(QDate(), QDate()).from.isNull());
    EXPECT_TRUE(dayRange(QDate(), QDate()).to.isNull());
}

// The bounds are only right if the stored texts compare in time order inside SQLite: a single
// day must take its first and last second and nothing of the neighbouring days.
TEST(DateText, SingleDayFilterSelectsExactlyThatDayInSqlite)
{
    // A named connection keeps this database apart from any default one; the inner block ends the
    // QSqlDatabase and QSqlQuery objects before removeDatabase, which needs the connection no
    // longer in use.
    const QString name = QStringLiteral("DateTextTest");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("create table call_info(start_time text)")));
        // The first and last stamps are the seconds just outside 9 March; zero-padded year-first
        // text sorts as text in time order, which is what lets plain comparison in SQLite find the
        // day.
        const QDateTime stamps[] = {
            QDateTime(QDate(2026, 3, 8), QTime(23, 59, 59)), QDateTime(QDate(2026, 3, 9), QTime(0, 0, 0)),
            QDateTime(QDate(2026, 3, 9), QTime(12, 0, 0)), QDateTime(QDate(2026, 3, 9), QTime(23, 59, 59)),
            QDateTime(QDate(2026, 3, 10), QTime(0, 0, 0))};
        for (const QDateTime& t : stamps) {
            ASSERT_TRUE(q.prepare(QStringLiteral("insert into call_info(start_time) values (:t)")));
            q.bindValue(QStringLiteral(":t"), toDbText(t));
            ASSERT_TRUE(q.exec());
        }
        const DayRange day = dayRange(QDate(2026, 3, 9), QDate(2026, 3, 9));
        ASSERT_TRUE(q.prepare(QStringLiteral("select start_time from call_info where start_time >= :from "
                                             "and start_time < :to order by start_time")));
        q.bindValue(QStringLiteral(":from"), day.from);
        q.bindValue(QStringLiteral(":to"), day.to);
        ASSERT_TRUE(q.exec());
        QStringList found;
        while (q.next())
            found << q.value(0).toString();
        const QStringList expected{"2026-03-09 00:00:00", "2026-03-09 12:00:00", "2026-03-09 23:59:59"};
        EXPECT_EQ(found, expected);
    }
    QSqlDatabase::removeDatabase(name);
}

// Other tools write times in any form SQLite's date functions read; each is read as the moment
// SQLite's datetime() names (a zone suffix as that moment in local time), and nothing else is.
TEST(DateText, AnyFormSqliteReadsIsReadAsTheSameMoment)
{
    const QString name = QStringLiteral("DateTextAnyForm");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(db.open());
        // Covers a T separator, missing seconds, a date alone, fractional seconds, a time alone
        // and Julian day numbers; each must equal SQLite's own datetime() result, which for 12:30
        // is 2000-01-01 12:30:00 and which drops the .750 fraction.
        for (const char* text : {"2026-01-05 10:00:00", "2026-01-05T10:00:00", "2026-01-05 09:00",
                                 "2026-01-05", "2026-01-05T10:00:00.750", "12:30:00",
                                 "12:30", "2461045.9", "2461045.5"}) {
            SCOPED_TRACE(text);
            QSqlQuery q(db);
            ASSERT_TRUE(q.prepare(QStringLiteral("select datetime(?)")));
            q.addBindValue(QString::fromLatin1(text));
            ASSERT_TRUE(q.exec() && q.next());
            EXPECT_EQ(toDbText(fromAnyText(QString::fromLatin1(text))), q.value(0).toString());
        }
    }
    QSqlDatabase::removeDatabase(name);

    // Unlike fromDbText, an unpadded hour is accepted.
    EXPECT_EQ(fromAnyText("2026-01-05 9:00:00"), QDateTime(QDate(2026, 1, 5), QTime(9, 0)));
    // Surrounding spaces are trimmed.
    EXPECT_EQ(fromAnyText(" 2026-01-05 10:00:00 "), QDateTime(QDate(2026, 1, 5), QTime(10, 0)));
    EXPECT_EQ(fromAnyText("2026-01-05T10:00:00Z"),
              QDateTime(QDate(2026, 1, 5), QTime(10, 0), QTimeZone::utc()).toLocalTime());
    // The offset is applied before converting to local time: 10:00 at +08:00 is 02:00 UTC.
    EXPECT_EQ(fromAnyText("2026-01-05 10:00:00+08:00"),
              QDateTime(QDate(2026, 1, 5), QTime(2, 0), QTimeZone::utc()).toLocalTime());
    // Refused: the word now, a day that does not exist, hour 25, a day-first dotted date, an hour
    // without minutes, and letters.
    for (const char* text :
         {"", "now", "2026-02-30", "2026-01-05 25:00:00", "5.1.2026", "2026-01-05 10", "abc"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(fromAnyText(QString::fromLatin1(text)).isValid());
    }
}
