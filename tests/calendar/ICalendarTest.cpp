// SPDX-License-Identifier: GPL-3.0-or-later
// Exchange with other calendar programs through iCalendar files.
#include "calendar/CalendarExchange.h"
#include "calendar/CalendarStore.h"
#include "calendar/ICalendarFile.h"
#include "support/TempDataFolder.h"

#include <QFile>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <libical/ical.h>

namespace {

// Fixed moment passed to every import and export, so whether an imported alarm already lies in the
// past does not depend on when the tests run: 2026-12-14 09:00 local time.
const QDateTime Now(QDate(2026, 12, 14), QTime(9, 0));

// Gathers every stored entry in the order forEachEntry yields them; the tests index the result, so
// they rely on that order.
QList<CalendarEntry> allEntries(const CalendarStore& s)
{
    QList<CalendarEntry> all;
    QString error;
    EXPECT_TRUE(s.forEachEntry(
        [&](const CalendarEntry& e) {
            all << e;
            return true;
        },
        &error));
    return all;
}

// A failed ASSERT here returns only from this helper, so the calling test goes on and fails at its
// later checks.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Gives each test its own temporary folder and store; folder must stay declared before s, because
// members are built in declaration order and s opens folder.db().
struct ExchangeRig
{
    TempDataFolder folder;
    CalendarStore s{folder.db()};
    QString error;

    // Imports with the fixed Now; on failure it records a non-fatal failure with the error text
    // and returns default counts, so the caller's count checks fail instead of the test crashing.
    CalendarExchange::ImportCounts import(const QString& path)
    {
        const auto counts = CalendarExchange::importICalendar(s, path, Now, &error);
        EXPECT_TRUE(counts) << error.toStdString();
        return counts.value_or(CalendarExchange::ImportCounts{});
    }
};

TEST(ICalendar, OurExportIsReadByTheLibraryAndReadBackWithoutLossOrDuplicates)
{
    ExchangeRig rig;
    CalendarEntry timed;
    timed.start = QDateTime(QDate(2026, 12, 20), QTime(18, 30));
    timed.finish = timed.start.addSecs(5400);
    // The caption holds a comma and a semicolon and the message a line break and a backslash, all
    // of which iCalendar text must escape, so the round trip checks that escaping both ways.
    timed.caption = QStringLiteral("王先生, 生日宴; 订座");
    timed.message = QStringLiteral("两桌\n要包间，记得\\确认");
    timed.location = QStringLiteral("二楼");
    timed.custId = 42;
    timed.custName = QStringLiteral("王先生");
    // A reminder 30 minutes ahead; export must turn it into a VALARM and import must turn it back
    // into 30 minutes.
    timed.setReminder(true, 30);
    ASSERT_TRUE(rig.s.insert(timed, &rig.error));
    CalendarEntry allDay;
    allDay.start = QDateTime(QDate(2026, 12, 24), QTime(0, 0));
    // The stored finish is the midnight after the last day, so this entry covers 24 and 25
    // December; lastDay() later yields the 25th and the exported DTEND day is 26.
    allDay.finish = QDateTime(QDate(2026, 12, 26), QTime(0, 0));
    allDay.options |= CalendarEntry::AllDay;
    allDay.caption = QStringLiteral("圣诞套餐");
    ASSERT_TRUE(rig.s.insert(allDay, &rig.error));

    const QString path = rig.folder.file("memos.ics");
    ASSERT_TRUE(CalendarExchange::exportICalendar(rig.s, path, Now, &rig.error)) << rig.error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());

    // What another program reads: two events, the timed one in UTC, the all-day one as dates
    // with the exclusive end RFC 5545 asks for.
    icalcomponent* calendar = icalparser_parse_string(text.constData());
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(icalcomponent_count_components(calendar, ICAL_VEVENT_COMPONENT), 2);
    // The first VEVENT is expected to be the timed entry, so the export must keep this order.
    icalcomponent* first = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
    EXPECT_EQ(QString::fromUtf8(icalcomponent_get_summary(first)), timed.caption);
    EXPECT_EQ(QString::fromUtf8(icalcomponent_get_description(first)), timed.message);
    const icaltimetype start = icalcomponent_get_dtstart(first);
    EXPECT_TRUE(icaltime_is_utc(start));
    // timed.start is local time; comparing seconds since the epoch checks the conversion to UTC
    // whatever the machine's zone.
    EXPECT_EQ(qint64(icaltime_as_timet(start)), timed.start.toSecsSinceEpoch());
    EXPECT_NE(icalcomponent_get_first_component(first, ICAL_VALARM_COMPONENT), nullptr);
    // get_next_component continues the iterator that get_first_component set, so the two calls
    // must stay in this order.
    icalcomponent* second = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT);
    EXPECT_TRUE(icaltime_is_date(icalcomponent_get_dtstart(second)));
    EXPECT_EQ(icalcomponent_get_dtend(second).day, 26);
    icalcomponent_free(calendar);

    // Read into another calendar: the same entries.
    ExchangeRig other;
    const auto counts = other.import(path);
    EXPECT_EQ(counts.added, 2);
    const QList<CalendarEntry> read = allEntries(other.s);
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0].caption, timed.caption);
    EXPECT_EQ(read[0].message, timed.message);
    EXPECT_EQ(read[0].location, timed.location);
    EXPECT_EQ(read[0].start, timed.start);
    EXPECT_EQ(read[0].finish, timed.finish);
    EXPECT_TRUE(read[0].reminderOn());
    EXPECT_EQ(read[0].reminderMinutes, 30);
    EXPECT_EQ(read[0].custId.toInt(), 42);
    EXPECT_EQ(read[0].custName, timed.custName);
    EXPECT_TRUE(read[1].allDay());
    EXPECT_EQ(read[1].start, allDay.start);
    EXPECT_EQ(read[1].lastDay(), QDate(2026, 12, 25));

    // Read again after a change on the other side: updated, not doubled.
    QByteArray changed = text;
    // Edits the raw exported bytes as another program would, leaving every UID untouched.
    changed.replace("二楼", "三楼");
    writeFile(path, changed);
    const auto again = other.import(path);
    EXPECT_EQ(again.added, 0);
    // Both events count as updated though only one text changed, so each event matched to an
    // existing entry is counted as updated, changed or not.
    EXPECT_EQ(again.updated, 2);
    const QList<CalendarEntry> after = allEntries(other.s);
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after[0].location, QStringLiteral("三楼"));
    EXPECT_EQ(after[0].id, read[0].id);
}

// Written the way common calendar programs write: folded lines, a zone described in the file, a
// zone only named, UTC, an all-day event without an end, an end given as a duration, a weekly
// series with a moved occurrence, and an alarm already past.
const char* const ForeignCalendar =
    "BEGIN:VCALENDAR\r\n"
    "VERSION:2.0\r\n"
    "PRODID:-//Example Corp//Desk Calendar 9.1//EN\r\n"
    "BEGIN:VTIMEZONE\r\n"
    "TZID:Europe/Berlin\r\n"
    "BEGIN:STANDARD\r\n"
    "DTSTART:19701025T030000\r\n"
    "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\n"
    "TZOFFSETFROM:+0200\r\n"
    "TZOFFSETTO:+0100\r\n"
    "END:STANDARD\r\n"
    "BEGIN:DAYLIGHT\r\n"
    "DTSTART:19700329T020000\r\n"
    "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\n"
    "TZOFFSETFROM:+0100\r\n"
    "TZOFFSETTO:+0200\r\n"
    "END:DAYLIGHT\r\n"
    "END:VTIMEZONE\r\n"
    "BEGIN:VEVENT\r\n"
    "UID:zoned-1@example.com\r\n"
    "DTSTAMP:20261201T100000Z\r\n"
    "DTSTART;TZID=Europe/Berlin:20270710T120000\r\n"
    "DTEND;TZID=Europe/Berlin:20270710T133000\r\n"
    "SUMMARY:Lieferung \r\n"
    " Sommerfest\r\n"
    "BEGIN:VALARM\r\n"
    "ACTION:DISPLAY\r\n"
    "TRIGGER:-PT1H\r\n"
    "DESCRIPTION:Reminder\r\n"
    "END:VALARM\r\n"
    "END:VEVENT\r\n"
    "BEGIN:VEVENT\r\n"
    "UID:utc-2@example.com\r\n"
    "DTSTAMP:20261201T100000Z\r\n"
    "DTSTART:20270105T020000Z\r\n"
    "DURATION:PT45M\r\n"
    "SUMMARY:Call back\r\n"
    "END:VEVENT\r\n"
    "BEGIN:VEVENT\r\n"
    "UID:allday-3@example.com\r\n"
    "DTSTAMP:20261201T100000Z\r\n"
    "DTSTART;VALUE=DATE:20270201\r\n"
    "SUMMARY:Shop closed\r\n"
    "END:VEVENT\r\n"
    "BEGIN:VEVENT\r\n"
    "UID:series-4@example.com\r\n"
    "DTSTAMP:20261201T100000Z\r\n"
    "DTSTART;TZID=Asia/Shanghai:20261207T090000\r\n"
    "DTEND;TZID=Asia/Shanghai:20261207T093000\r\n"
    "RRULE:FREQ=WEEKLY;COUNT=10\r\n"
    "SUMMARY:Weekly stock order\r\n"
    "BEGIN:VALARM\r\n"
    "ACTION:DISPLAY\r\n"
    "TRIGGER:-PT15M\r\n"
    "END:VALARM\r\n"
    "END:VEVENT\r\n"
    "BEGIN:VEVENT\r\n"
    "UID:series-4@example.com\r\n"
    "RECURRENCE-ID;TZID=Asia/Shanghai:20261214T090000\r\n"
    "DTSTAMP:20261201T100000Z\r\n"
    "DTSTART;TZID=Asia/Shanghai:20261214T110000\r\n"
    "DTEND;TZID=Asia/Shanghai:20261214T113000\r\n"
    "SUMMARY:Weekly stock order (moved)\r\n"
    "END:VEVENT\r\n"
    "END:VCALENDAR\r\n";

// Turns a wall-clock time in a named zone into the same moment as a plain local QDateTime, the
// form imported entries take, so the checks hold in any machine zone; 2027-07-10 12:00
// Europe/Berlin is summer time at +02:00, 10:00 UTC, so a machine at UTC+8 gets 18:00.
QDateTime localOf(QDate day, QTime time, const char* zone)
{
    const QDateTime there(day, time, QTimeZone(zone));
    const QDateTime local = there.toLocalTime();
    return QDateTime(local.date(), local.time());
}

TEST(ICalendar, ReadsAnotherProgramsFileInLocalTimeKeepingASeriesAsItsFirstOccurrence)
{
    ExchangeRig rig;
    const QString path = rig.folder.file("foreign.ics");
    writeFile(path, ForeignCalendar);
    const auto counts = rig.import(path);
    // Four entries, not five: the RECURRENCE-ID override shares series-4's UID and adds no entry
    // of its own.
    EXPECT_EQ(counts.added, 4);
    EXPECT_EQ(counts.skipped, 0);
    QHash<QString, CalendarEntry> byUid;
    for (const CalendarEntry& e : allEntries(rig.s))
        byUid.insert(e.uid, e);
    ASSERT_EQ(byUid.size(), 4);

    const CalendarEntry zoned = byUid.value("zoned-1@example.com");
    // The folded SUMMARY unfolds by dropping the line break and the one leading space of the
    // continuation, keeping the space before the break: "Lieferung " plus "Sommerfest".
    EXPECT_EQ(zoned.caption, "Lieferung Sommerfest");
    EXPECT_EQ(zoned.start, localOf(QDate(2027, 7, 10), QTime(12, 0), "Europe/Berlin"));
    EXPECT_EQ(zoned.finish, localOf(QDate(2027, 7, 10), QTime(13, 30), "Europe/Berlin"));
    EXPECT_TRUE(zoned.reminderOn());
    // TRIGGER:-PT1H becomes a reminder 60 minutes before the start.
    EXPECT_EQ(zoned.reminderMinutes, 60);

    const CalendarEntry utc = byUid.value("utc-2@example.com");
    EXPECT_EQ(utc.start, localOf(QDate(2027, 1, 5), QTime(2, 0), "UTC"));
    // DURATION:PT45M with no DTEND gives a finish 2700 seconds after the start.
    EXPECT_EQ(utc.start.secsTo(utc.finish), 45 * 60);

    const CalendarEntry allDay = byUid.value("allday-3@example.com");
    EXPECT_TRUE(allDay.allDay());
    EXPECT_EQ(allDay.start, QDateTime(QDate(2027, 2, 1), QTime(0, 0)));
    EXPECT_EQ(allDay.lastDay(), QDate(2027, 2, 1));

    // The series is its first occurrence; the moved occurrence is not a second entry. Its
    // reminder lies in the past, so it does not go off at once.
    const CalendarEntry series = byUid.value("series-4@example.com");
    EXPECT_EQ(series.caption, "Weekly stock order");
    EXPECT_EQ(series.start, localOf(QDate(2026, 12, 7), QTime(9, 0), "Asia/Shanghai"));
    // The series alarm falls 15 minutes before 2026-12-07 09:00 Shanghai time, a week before Now,
    // so the reminder is stored off.
    EXPECT_FALSE(series.reminderOn());
}

TEST(ICalendar, AFileThatIsNoCalendarIsRefusedAndNothingIsStored)
{
    ExchangeRig rig;
    const QString path = rig.folder.file("notes.ics");
    writeFile(path, "just some notes\nnot a calendar\n");
    EXPECT_FALSE(CalendarExchange::importICalendar(rig.s, path, Now, &rig.error));
    EXPECT_EQ(rig.error, QStringLiteral("该文件不是iCalendar日历文件。"));
    // A path that does not exist fails earlier, at reading, with a message of its own.
    EXPECT_FALSE(CalendarExchange::importICalendar(rig.s, rig.folder.file("missing.ics"), Now, &rig.error));
    EXPECT_TRUE(rig.error.startsWith(QStringLiteral("无法读取文件")));
    // Counting rows straight from the table shows that neither refused import stored anything.
    EXPECT_EQ(rig.folder.scalar("select count(*) from date_info").toInt(), 0);
}

TEST(BlockExport, WritesOneBlockPerEntryHeadedByItsNumber)
{
    ExchangeRig rig;
    for (int i = 0; i < 3; ++i) {
        CalendarEntry e;
        e.start = QDateTime(QDate(2026, 12, 15 + i), QTime(10, 0));
        e.finish = e.start;
        e.caption = QStringLiteral("备忘%1").arg(i + 1);
        ASSERT_TRUE(rig.s.insert(e, &rig.error));
    }
    // withExtension swaps the given suffix for the format's: export.data becomes export.txt.
    const QString path =
        CalendarExchange::withExtension(rig.folder.file("export.data"), CalendarExchange::Format::Text);
    EXPECT_TRUE(path.endsWith("export.txt"));
    // A dot in a folder name is not taken as an extension: a.b/export gains .html on the file
    // name.
    EXPECT_TRUE(CalendarExchange::withExtension("a.b/export", CalendarExchange::Format::Html).endsWith("export.html"));
    ASSERT_TRUE(CalendarExchange::exportBlocks(rig.s, CalendarExchange::Format::Text, path, {}, &rig.error))
        << rig.error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(text.contains(QStringLiteral("Event %1").arg(i)));
        EXPECT_TRUE(text.contains(QStringLiteral("备忘%1").arg(i)));
    }
    // With the next check this fixes the layout: caption 1 comes before header 2 and header 2
    // before caption 2, so each caption follows its own number.
    EXPECT_LT(text.indexOf("Event 2"), text.indexOf("备忘2"));
    EXPECT_LT(text.indexOf("备忘1"), text.indexOf("Event 2"));
}

} // namespace
