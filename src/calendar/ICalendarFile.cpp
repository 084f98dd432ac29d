// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/ICalendarFile.h"

#include <libical/ical.h>

#include <memory>

namespace {

// These names carry the customer link. It is read back only if the id parses as an integer.
const char* const CustIdProperty = "X-QUORVEL-CUST-ID";
const char* const CustNameProperty = "X-QUORVEL-CUST-NAME";

// Lets unique_ptr free a component with icalcomponent_free, which also frees the components added
// to it.
struct ComponentFree
{
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

icaltimetype utcTime(const QDateTime& local)
{
    // Times go through seconds since the epoch into UTC, so the file holds UTC times whatever this
    // computer's zone is.
    return icaltime_from_timet_with_zone(time_t(local.toSecsSinceEpoch()), 0, icaltimezone_get_utc_timezone());
}

icaltimetype dateOnly(QDate day)
{
    // Starting from a null date marks the value as date-only, so it is written without a time.
    icaltimetype t = icaltime_null_date();
    t.year = day.year();
    t.month = day.month();
    t.day = day.day();
    return t;
}

void addText(icalcomponent* event, icalproperty* property)
{
    icalcomponent_add_property(event, property);
}

void addX(icalcomponent* event, const char* name, const QString& value)
{
    icalproperty* p = icalproperty_new_x(value.toUtf8().constData());
    icalproperty_set_x_name(p, name);
    icalcomponent_add_property(event, p);
}

QString xValue(icalcomponent* event, const char* name)
{
    // Gives the value of the first X- property with this name, or an empty string when there is
    // none.
    for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_X_PROPERTY))
        if (qstrcmp(icalproperty_get_x_name(p), name) == 0)
            return QString::fromUtf8(icalproperty_get_x(p));
    return {};
}

icalcomponent* eventOf(const CalendarEntry& e)
{
    icalcomponent* event = icalcomponent_new_vevent();
    addText(event, icalproperty_new_uid(e.uid.toUtf8().constData()));
    // DTEND of a date is exclusive. For example, an entry from the 3rd to the 5th is written with
    // DTSTART the 3rd and DTEND the 6th.
    if (e.allDay()) {
        icalcomponent_set_dtstart(event, dateOnly(e.start.date()));
        icalcomponent_set_dtend(event, dateOnly(e.lastDay().addDays(1)));
    } else {
        icalcomponent_set_dtstart(event, utcTime(e.start));
        // A missing finish, or one before the start, is written as a zero-length event at the
        // start.
        icalcomponent_set_dtend(event, utcTime(e.finish.isValid() && e.finish >= e.start ? e.finish : e.start));
    }
    addText(event, icalproperty_new_summary(e.caption.toUtf8().constData()));
    if (!e.message.isEmpty())
        addText(event, icalproperty_new_description(e.message.toUtf8().constData()));
    if (!e.location.isEmpty())
        addText(event, icalproperty_new_location(e.location.toUtf8().constData()));
    if (!e.custId.isNull()) {
        addX(event, CustIdProperty, QString::number(e.custId.toInt()));
        addX(event, CustNameProperty, e.custName);
    }
    if (e.reminderOn()) {
        icalcomponent* alarm = icalcomponent_new_valarm();
        icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
        // The trigger is a duration relative to the start: a reminder of 15 minutes becomes -900
        // seconds, that is 15 minutes before.
        icaltriggertype trigger = icaltriggertype_from_int(0);
        trigger.duration = icaldurationtype_from_int(-e.reminderMinutes * 60);
        icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
        icalcomponent_add_property(alarm, icalproperty_new_description(e.caption.toUtf8().constData()));
        icalcomponent_add_component(event, alarm);
    }
    return event;
}

// A time of the file as a local time of this computer.
QDateTime localTime(icaltimetype t, icalproperty* property)
{
    // An invalid result here makes entryOf drop the event when this is its start.
    if (icaltime_is_null_time(t) || !icaltime_is_valid_time(t))
        return {};
    // Dates become local midnight, with no zone conversion.
    if (icaltime_is_date(t))
        return QDateTime(QDate(t.year, t.month, t.day), QTime(0, 0));
    // A UTC time or a zone resolved by the parser is used first. Otherwise the TZID is looked up
    // in the built-in zones.
    const icaltimezone* zone = icaltime_is_utc(t) ? icaltimezone_get_utc_timezone() : t.zone;
    if (!zone && property) {
        // A zone the file names but does not describe: the system's zone data may know it.
        if (icalparameter* tzid = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER))
            zone = icaltimezone_get_builtin_timezone(icalparameter_get_tzid(tzid));
    }
    if (!zone) // floating: the same wall-clock time wherever the calendar is read
        return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second));
    // The instant is converted to this computer's local time, then rebuilt as a plain date and
    // time.
    const time_t seconds = icaltime_as_timet_with_zone(t, zone);
    const QDateTime local = QDateTime::fromSecsSinceEpoch(qint64(seconds));
    return QDateTime(local.date(), local.time());
}

std::optional<CalendarEntry> entryOf(icalcomponent* event, const QDateTime& now)
{
    icalproperty* startProperty = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
    CalendarEntry e;
    e.start = localTime(icalcomponent_get_dtstart(event), startProperty);
    if (!e.start.isValid())
        return std::nullopt;
    const icaltimetype start = icalcomponent_get_dtstart(event);
    // get_dtend derives the end from DURATION when there is no DTEND.
    e.finish = localTime(icalcomponent_get_dtend(event),
                         icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY));
    // An all-day event without a later end lasts one day. For example, a date-only start on the
    // 3rd with no DTEND ends at midnight on the 4th.
    if (icaltime_is_date(start)) {
        e.options |= CalendarEntry::AllDay;
        if (!e.finish.isValid() || e.finish <= e.start)
            e.finish = e.start.addDays(1);
    } else if (!e.finish.isValid() || e.finish < e.start) {
        e.finish = e.start;
    }
    if (const char* uid = icalcomponent_get_uid(event))
        e.uid = QString::fromUtf8(uid);
    if (const char* summary = icalcomponent_get_summary(event))
        e.caption = QString::fromUtf8(summary).left(255);
    if (const char* description = icalcomponent_get_description(event))
        e.message = QString::fromUtf8(description);
    if (const char* location = icalcomponent_get_location(event))
        e.location = QString::fromUtf8(location).left(255);
    const QString custId = xValue(event, CustIdProperty);
    bool numeric = false;
    // A missing or non-numeric id leaves the entry without a customer.
    const int id = custId.toInt(&numeric);
    if (numeric) {
        e.custId = id;
        e.custName = xValue(event, CustNameProperty).left(100);
    }
    // 15 minutes is kept even without an alarm, but the reminder is switched on only when an alarm
    // has a trigger.
    e.reminderMinutes = 15;
    if (icalcomponent* alarm = icalcomponent_get_first_component(event, ICAL_VALARM_COMPONENT)) {
        if (icalproperty* p = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY)) {
            const icaltriggertype trigger = icalproperty_get_trigger(p);
            int minutes = 0;
            // For an absolute trigger, the minutes are counted from the trigger time to the start.
            // For a relative one, the duration is negated: for example, -PT15M is -900 seconds,
            // which gives 15. A trigger after the start is clamped to 0.
            if (!icaltime_is_null_time(trigger.time))
                minutes = int(localTime(trigger.time, nullptr).secsTo(e.start) / 60);
            else
                minutes = -icaldurationtype_as_int(trigger.duration) / 60;
            e.setReminder(true, qMax(0, minutes));
            // A reminder whose time has already passed is read switched off.
            if (e.reminderDate <= now)
                e.options &= ~CalendarEntry::ReminderOn;
        }
    }
    return e;
}

} // namespace

QByteArray ICalendarFile::write(const QList<CalendarEntry>& entries, const QDateTime& stamp)
{
    // The calendar owns every event added to it, and all of them are freed together when
    // `calendar` goes out of scope.
    Component calendar(icalcomponent_new_vcalendar());
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//Quorvel//Memo calendar//ZH"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_calscale("GREGORIAN"));
    for (const CalendarEntry& e : entries) {
        icalcomponent* event = eventOf(e);
        icalcomponent_add_property(event, icalproperty_new_dtstamp(utcTime(stamp)));
        icalcomponent_add_component(calendar.get(), event);
    }
    // The _r variant returns a buffer owned by the caller. It is copied into the QByteArray before
    // it is freed.
    char* text = icalcomponent_as_ical_string_r(calendar.get());
    QByteArray bytes(text);
    icalmemory_free_buffer(text);
    return bytes;
}

std::optional<ICalendarFile::ReadResult> ICalendarFile::read(const QByteArray& text, const QDateTime& now,
                                                             QString* error)
{
    // A parse yielding no component at all is reported as no calendar.
    Component root(icalparser_parse_string(text.constData()));
    if (!root) {
        if (error)
            *error = QStringLiteral("该文件不是iCalendar日历文件。");
        return std::nullopt;
    }
    // A file of several calendars parses to an XROOT holding them.
    QList<icalcomponent*> calendars;
    // A single calendar is its own root. Otherwise the calendars are collected from the XROOT.
    if (icalcomponent_isa(root.get()) == ICAL_VCALENDAR_COMPONENT) {
        calendars << root.get();
    } else {
        for (icalcomponent* c = icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT); c;
             c = icalcomponent_get_next_component(root.get(), ICAL_VCALENDAR_COMPONENT))
            calendars << c;
    }
    if (calendars.isEmpty()) {
        if (error)
            *error = QStringLiteral("该文件不是iCalendar日历文件。");
        return std::nullopt;
    }
    ReadResult result;
    for (icalcomponent* calendar : calendars) {
        for (icalcomponent* event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); event;
             event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
            // A changed occurrence of a series (RECURRENCE-ID) is not an entry of its own here.
            if (icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY))
                continue;
            // Events without a usable start are counted rather than failing the whole read.
            if (auto e = entryOf(event, now))
                result.entries << *e;
            else
                ++result.skipped;
        }
    }
    return result;
}
