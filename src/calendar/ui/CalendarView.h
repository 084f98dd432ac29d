// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QRectF>
#include <QWidget>
#include <optional>

class CalendarModel;
struct CalendarEntry;

// The views of the calendar, in the order of the view choice.
enum class CalendarViewMode { Day, WorkWeek, Week, Month, VerticalDay, Year };

// The calendar drawn with QPainter over a CalendarModel: day, work week and week as day columns
// on a time axis, the month as a grid of weeks, the vertical day as one day along a horizontal
// time axis, the year as twelve small months with the days that hold entries marked. Moving
// the view makes the model read the days now shown. Where each entry and day lands is worked
// out before drawing, so clicks find what was drawn there.
class CalendarView : public QWidget
{
    Q_OBJECT
public:
    explicit CalendarView(CalendarModel& model, QWidget* parent = nullptr);

    CalendarViewMode mode() const { return m_mode; }
    void setMode(CalendarViewMode mode);
    // The selected day; the view shows the period that holds it.
    QDate date() const { return m_date; }
    void setDate(QDate date);
    // Both at once, reading the days once.
    void showPeriod(CalendarViewMode mode, QDate date);
    // One period (day, week, month, year) forward or back.
    void step(int periods);
    // The days shown by `mode` for the selected day `date`.
    static std::pair<QDate, QDate> daysShown(CalendarViewMode mode, QDate date);
    // The period shown, in words ("2026年12月").
    QString periodText() const;

    // Where the view drew an entry (its first piece), and what lies under a point.
    std::optional<QRectF> entryRect(int id) const;
    std::optional<int> entryAt(QPointF point) const;
    std::optional<QDate> dayAt(QPointF point) const;
    std::optional<QRectF> dayRect(QDate day) const;
    // The entry colour: its label colour (stored blue-green-red), or the default.
    static QColor colourOf(const CalendarEntry& entry);

signals:
    void entryActivated(int id);
    // A double click on an empty place of a day (a time when the view has a time axis).
    void newEntryRequested(const QDateTime& start);
    void dateChanged(QDate date);
    // The model could not read the days now shown.
    void loadFailed(const QString& error);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    struct PlacedEntry
    {
        int index; // into the model's entries
        QRectF rect;
    };
    struct DayCell
    {
        QDate day;
        QRectF rect;     // the whole cell (or column)
        QRectF header;   // where its date is written
        int hidden = 0;  // entries that did not fit ("+N")
        bool dim = false; // a day of the neighbouring month
    };

    void showModelDays();
    void relayout();
    void layoutColumns(int days);
    void layoutMonth();
    void layoutTimeline();
    void layoutYear();
    QRectF timeArea() const;
    void paintColumns(QPainter& p) const;
    void paintMonth(QPainter& p) const;
    void paintTimeline(QPainter& p) const;
    void paintYear(QPainter& p) const;
    void paintEntry(QPainter& p, const PlacedEntry& placed) const;
    QDateTime timeAt(const DayCell& cell, QPointF point) const;

    CalendarModel& m_model;
    CalendarViewMode m_mode = CalendarViewMode::Month;
    QDate m_date;
    QList<DayCell> m_cells;
    QList<PlacedEntry> m_placed;
    QRectF m_timeAxis; // the area the hours span (time-axis views)
    bool m_dirty = true;
};
