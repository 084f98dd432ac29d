// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/ui/CalendarView.h"

#include "calendar/CalendarModel.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr qreal HeaderHeight = 22;
constexpr qreal LineHeight = 18;
constexpr qreal GutterWidth = 44;
constexpr qreal MinimumEntryHeight = 16;

const QColor GridColour(190, 200, 215);
const QColor SelectedColour(255, 248, 200);
const QColor DimColour(242, 242, 242);
const QColor DefaultEntryColour(176, 208, 240);

QDate mondayOf(QDate day)
{
    // Qt numbers Monday 1 to Sunday 7, so a Thursday (4) goes back 3 days and a Sunday goes back
    // 6: weeks run Monday to Sunday.
    return day.addDays(1 - day.dayOfWeek());
}

QString weekdayName(int dayOfWeek)
{
    static const char* const names[] = {"一", "二", "三", "四", "五", "六", "日"};
    // dayOfWeek 1 to 7 indexes names[0] to names[6]; the callers pass QDate::dayOfWeek or a loop
    // over 1 to 7.
    return QStringLiteral("星期") + QString::fromUtf8(names[dayOfWeek - 1]);
}

// Entries side by side where their spans overlap: each takes the first lane that is free at its
// start (`laneEnds` holds where each lane is taken up to).
int takeLane(QList<qreal>& laneEnds, qreal from, qreal to)
{
    // A lane is reused when it ended at or before `from`. Example: laneEnds {10, 50}, from 20 to
    // 40: lane 0 ended at 10, so it is taken and laneEnds becomes {40, 50}. When every lane is
    // still busy, a new lane is appended.
    int lane = 0;
    while (lane < laneEnds.size() && laneEnds[lane] > from)
        ++lane;
    if (lane == laneEnds.size())
        laneEnds.append(to);
    else
        laneEnds[lane] = to;
    return lane;
}

qreal secondsOfDay(const QDateTime& t, QDate day)
{
    // Times are clamped to the given day, so an entry from 23:00 yesterday to 01:00 today spans 0
    // to 3600 seconds today, and one that runs past midnight ends at 86400.
    if (t.date() < day)
        return 0;
    if (t.date() > day)
        return 86400;
    return t.time().msecsSinceStartOfDay() / 1000.0;
}

} // namespace

CalendarView::CalendarView(CalendarModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("calendarView"));
    setMinimumSize(400, 300);
    setAutoFillBackground(true);
    setPalette(QPalette(Qt::white));
    // A model change only marks the layout stale; it is rebuilt lazily by paintEvent or by the
    // next hit test.
    connect(&m_model, &CalendarModel::changed, this, [this] {
        m_dirty = true;
        update();
    });
}

std::pair<QDate, QDate> CalendarView::daysShown(CalendarViewMode mode, QDate date)
{
    switch (mode) {
    case CalendarViewMode::Day:
    case CalendarViewMode::VerticalDay: return {date, date};
    case CalendarViewMode::WorkWeek: return {mondayOf(date), mondayOf(date).addDays(4)};
    case CalendarViewMode::Week: return {mondayOf(date), mondayOf(date).addDays(6)};
    case CalendarViewMode::Month: {
        // Six Monday-first weeks (42 days) from the Monday on or before the 1st always hold the
        // whole month. Example: a 31-day month starting on a Sunday needs 6 + 31 = 37 cells, which
        // fit in six rows.
        const QDate first = mondayOf(QDate(date.year(), date.month(), 1));
        return {first, first.addDays(41)};
    }
    case CalendarViewMode::Year: return {QDate(date.year(), 1, 1), QDate(date.year(), 12, 31)};
    }
    // Reached only for a value outside the enum.
    return {date, date};
}

void CalendarView::setMode(CalendarViewMode mode)
{
    m_mode = mode;
    showModelDays();
}

void CalendarView::setDate(QDate date)
{
    if (!date.isValid())
        return;
    // dateChanged fires only on a real move, but the model is reread and the view repainted in
    // either case.
    const bool moved = date != m_date;
    m_date = date;
    showModelDays();
    if (moved)
        emit dateChanged(date);
}

void CalendarView::showPeriod(CalendarViewMode mode, QDate date)
{
    // m_mode is set directly rather than through setMode, so the model reads the new range once,
    // inside setDate.
    m_mode = mode;
    setDate(date);
}

void CalendarView::step(int periods)
{
    switch (m_mode) {
    case CalendarViewMode::Day:
    // Work week and week both step seven days; Month and Year use Qt's addMonths and addYears,
    // which clamp the day, so 31 January plus one month becomes the last day of February.
    case CalendarViewMode::VerticalDay: setDate(m_date.addDays(periods)); break;
    case CalendarViewMode::WorkWeek:
    case CalendarViewMode::Week: setDate(m_date.addDays(7 * periods)); break;
    case CalendarViewMode::Month: setDate(m_date.addMonths(periods)); break;
    case CalendarViewMode::Year: setDate(m_date.addYears(periods)); break;
    }
}

QString CalendarView::periodText() const
{
    const auto [first, last] = daysShown(m_mode, m_date);
    switch (m_mode) {
    case CalendarViewMode::Day:
    case CalendarViewMode::VerticalDay:
        return m_date.toString(QStringLiteral("yyyy年M月d日 ")) + weekdayName(m_date.dayOfWeek());
    case CalendarViewMode::WorkWeek:
    case CalendarViewMode::Week:
        return first.toString(QStringLiteral("yyyy年M月d日")) + QStringLiteral(" - ") +
               last.toString(QStringLiteral("M月d日"));
    case CalendarViewMode::Month: return m_date.toString(QStringLiteral("yyyy年M月"));
    case CalendarViewMode::Year: return m_date.toString(QStringLiteral("yyyy年"));
    }
    return {};
}

void CalendarView::showModelDays()
{
    const auto [first, last] = daysShown(m_mode, m_date);
    QString error;
    // A failed read still marks the layout stale and repaints, so the view draws whatever the
    // model holds.
    if (!m_model.showDays(first, last, &error))
        emit loadFailed(error);
    m_dirty = true;
    update();
}

QColor CalendarView::colourOf(const CalendarEntry& entry)
{
    // Anything outside 0 to 0xffffff, or the default marker, draws in the default colour.
    // Otherwise red sits in the low byte: 0x0000ff gives QColor(255, 0, 0).
    if (entry.labelColor == CalendarEntry::DefaultLabelColor || entry.labelColor < 0 ||
        entry.labelColor > 0xffffff)
        return DefaultEntryColour;
    const auto c = quint32(entry.labelColor);
    return QColor(int(c & 0xff), int((c >> 8) & 0xff), int((c >> 16) & 0xff));
}

// Layout --------------------------------------------------------------------------------------

void CalendarView::relayout()
{
    m_cells.clear();
    m_placed.clear();
    // Month and year leave the time axis empty, which timeAt relies on to fall back to 9:00.
    m_timeAxis = QRectF();
    switch (m_mode) {
    case CalendarViewMode::Day: layoutColumns(1); break;
    case CalendarViewMode::WorkWeek: layoutColumns(5); break;
    case CalendarViewMode::Week: layoutColumns(7); break;
    case CalendarViewMode::Month: layoutMonth(); break;
    case CalendarViewMode::VerticalDay: layoutTimeline(); break;
    case CalendarViewMode::Year: layoutYear(); break;
    }
    m_dirty = false;
}

void CalendarView::layoutColumns(int days)
{
    const QDate first = daysShown(m_mode, m_date).first;
    const QList<CalendarEntry>& entries = m_model.entries();
    // All-day entries sit in a strip above the hours, one line each.
    int allDayLines = 0;
    for (int d = 0; d < days; ++d) {
        int n = 0;
        for (int i : m_model.entriesOn(first.addDays(d)))
            n += entries[i].allDay() ? 1 : 0;
        allDayLines = qMax(allDayLines, n);
    }
    allDayLines = qMin(allDayLines, 3);
    // The columns share the width right of the hour gutter equally.
    const qreal width = (this->width() - GutterWidth) / days;
    const qreal stripTop = HeaderHeight;
    const qreal axisTop = stripTop + allDayLines * LineHeight;
    m_timeAxis = QRectF(GutterWidth, axisTop, width * days, height() - axisTop);
    // Maps 0 to 86400 seconds onto the axis height; for a 480 px axis that is 20 px per hour.
    const qreal perSecond = m_timeAxis.height() / 86400.0;

    for (int d = 0; d < days; ++d) {
        const QDate day = first.addDays(d);
        DayCell cell;
        cell.day = day;
        cell.rect = QRectF(GutterWidth + d * width, 0, width, height());
        cell.header = QRectF(cell.rect.left(), 0, width, HeaderHeight);
        // Entries that overlap one another, directly or through others, share the column in lanes;
        // an entry that overlaps none has the column to itself.
        struct Timed
        {
            int index;
            qreal top;
            qreal bottom;
            int lane;
        };
        // Timed entries collect in `group` until one starts at or below groupBottom. placeGroup
        // then splits the column among the lanes the group used, minus a 6 px margin: a 306 px
        // column with 3 lanes gives 100 px per lane.
        QList<Timed> group;
        QList<qreal> laneEnds;
        qreal groupBottom = 0;
        const auto placeGroup = [&] {
            const qreal laneWidth = (width - 6) / qMax(1, int(laneEnds.size()));
            for (const Timed& t : group)
                m_placed.append({t.index, QRectF(cell.rect.left() + 2 + t.lane * laneWidth, t.top, laneWidth - 1,
                                                 t.bottom - t.top - 1)});
            group.clear();
            // The lanes are cleared with the group, so the next group starts again at lane 0 with
            // the full width.
            laneEnds.clear();
        };
        int stripLine = 0;
        // Entries come by start, so their tops never go up.
        for (int i : m_model.entriesOn(day)) {
            const CalendarEntry& e = entries[i];
            if (e.allDay()) {
                if (stripLine < allDayLines)
                    m_placed.append({i, QRectF(cell.rect.left() + 1, stripTop + stripLine * LineHeight,
                                               width - 2, LineHeight - 1)});
                else
                    ++cell.hidden;
                // The line counter advances for hidden entries too, so every all-day entry past
                // the cap is counted.
                ++stripLine;
                continue;
            }
            const qreal top = axisTop + secondsOfDay(e.start, day) * perSecond;
            // A minimum height keeps very short or zero-length entries visible and clickable.
            const qreal bottom = qMax(top + MinimumEntryHeight, axisTop + secondsOfDay(e.finish, day) * perSecond);
            // An entry starting at or after the group's lowest bottom overlaps nothing in it, so
            // the group is placed and a new one begins; otherwise the entry joins and may push
            // groupBottom down.
            if (!group.isEmpty() && top >= groupBottom)
                placeGroup();
            groupBottom = group.isEmpty() ? bottom : qMax(groupBottom, bottom);
            group.append({i, top, bottom, takeLane(laneEnds, top, bottom)});
        }
        // Places the last group. An empty group adds nothing.
        placeGroup();
        m_cells.append(cell);
    }
}

void CalendarView::layoutMonth()
{
    const QDate first = daysShown(m_mode, m_date).first;
    const qreal width = this->width() / 7.0;
    const qreal rowHeight = (height() - HeaderHeight) / 6.0;
    // The number of entry lines that fit under the date line: a 80 px row gives (80 − 18) / 18 ≈
    // 3.4, which is 3.
    const int lines = qMax(0, int((rowHeight - LineHeight) / LineHeight));
    for (int n = 0; n < 42; ++n) {
        DayCell cell;
        cell.day = first.addDays(n);
        // Only the month is compared, so days from both neighbouring months are dimmed.
        cell.dim = cell.day.month() != m_date.month();
        // The cell index n runs row by row: n % 7 is the weekday column and n / 7 the week row.
        cell.rect = QRectF((n % 7) * width, HeaderHeight + (n / 7) * rowHeight, width, rowHeight);
        cell.header = QRectF(cell.rect.left(), cell.rect.top(), width, LineHeight);
        const QList<int> onDay = m_model.entriesOn(cell.day);
        // The last line says how many more there are when not all fit.
        const int shown = int(onDay.size()) <= lines ? int(onDay.size()) : qMax(0, lines - 1);
        for (int k = 0; k < shown; ++k)
            m_placed.append({onDay[k], QRectF(cell.rect.left() + 2, cell.rect.top() + LineHeight * (k + 1),
                                              width - 4, LineHeight - 2)});
        cell.hidden = int(onDay.size()) - shown;
        m_cells.append(cell);
    }
}

void CalendarView::layoutTimeline()
{
    DayCell cell;
    cell.day = m_date;
    cell.rect = QRectF(0, 0, width(), height());
    cell.header = QRectF(0, 0, width(), HeaderHeight);
    m_timeAxis = QRectF(0, HeaderHeight, width(), height() - HeaderHeight);
    // The hours run across the width here.
    const qreal perSecond = m_timeAxis.width() / 86400.0;
    const QList<CalendarEntry>& entries = m_model.entries();
    QList<qreal> laneEnds;
    for (int i : m_model.entriesOn(m_date)) {
        const CalendarEntry& e = entries[i];
        // All-day entries span the full width, and timed ones are at least 40 px wide, so short
        // ones stay readable.
        const qreal left = e.allDay() ? 0 : secondsOfDay(e.start, m_date) * perSecond;
        const qreal right =
            e.allDay() ? m_timeAxis.width() : qMax(left + 40, secondsOfDay(e.finish, m_date) * perSecond);
        // Overlapping entries stack downwards in lanes, each LineHeight + 4 tall.
        const int lane = takeLane(laneEnds, left, right);
        const qreal top = HeaderHeight + 4 + lane * (LineHeight + 4);
        // A lane that would run past the bottom is counted as hidden instead of drawn; takeLane
        // has already reserved it, so later entries still avoid it.
        if (top + LineHeight > height()) {
            ++cell.hidden;
            continue;
        }
        m_placed.append({i, QRectF(left, top, right - left - 1, LineHeight)});
    }
    m_cells.append(cell);
}

void CalendarView::layoutYear()
{
    const qreal monthWidth = width() / 4.0;
    const qreal monthHeight = height() / 3.0;
    const qreal dayWidth = (monthWidth - 8) / 7.0;
    const qreal dayHeight = (monthHeight - 2 * LineHeight - 4) / 6.0;
    for (int month = 1; month <= 12; ++month) {
        const QRectF box(((month - 1) % 4) * monthWidth, ((month - 1) / 4) * monthHeight, monthWidth, monthHeight);
        const QDate firstOfMonth(m_date.year(), month, 1);
        // The number of cells before the 1st in a Monday-first week: a 1st on a Wednesday (3)
        // gives 2, so day 1 lands in column 2 of row 0.
        const int offset = firstOfMonth.dayOfWeek() - 1;
        for (QDate d = firstOfMonth; d.month() == month; d = d.addDays(1)) {
            const int n = offset + d.day() - 1;
            DayCell cell;
            cell.day = d;
            cell.rect = QRectF(box.left() + 4 + (n % 7) * dayWidth, box.top() + 2 * LineHeight + (n / 7) * dayHeight,
                               dayWidth, dayHeight);
            cell.header = cell.rect;
            // In the year view, hidden holds the number of entries on the day, and paintYear marks
            // every day where it is above zero.
            cell.hidden = int(m_model.entriesOn(d).size());
            m_cells.append(cell);
        }
    }
}

// Drawing -------------------------------------------------------------------------------------

void CalendarView::paintEvent(QPaintEvent*)
{
    // The layout is rebuilt only when the model, the period or the size has changed since the last
    // one.
    if (m_dirty)
        relayout();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    switch (m_mode) {
    case CalendarViewMode::Day:
    case CalendarViewMode::WorkWeek:
    case CalendarViewMode::Week: paintColumns(p); break;
    case CalendarViewMode::Month: paintMonth(p); break;
    case CalendarViewMode::VerticalDay: paintTimeline(p); break;
    case CalendarViewMode::Year: paintYear(p); break;
    }
}

void CalendarView::paintEntry(QPainter& p, const PlacedEntry& placed) const
{
    const CalendarEntry& e = m_model.entries()[placed.index];
    p.setPen(GridColour.darker(140));
    p.setBrush(colourOf(e));
    p.drawRect(placed.rect);
    p.setPen(Qt::black);
    QString text = e.caption;
    // Month cells have no time axis, so the start time goes in front of the caption.
    if (!e.allDay() && m_mode == CalendarViewMode::Month)
        text = e.start.toString(QStringLiteral("HH:mm ")) + text;
    const QRectF inner = placed.rect.adjusted(3, 0, -2, 0);
    p.drawText(inner, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
               p.fontMetrics().elidedText(text, Qt::ElideRight, int(inner.width())));
}

void CalendarView::paintColumns(QPainter& p) const
{
    // Hours along the left.
    const qreal hour = m_timeAxis.height() / 24.0;
    p.setPen(GridColour);
    for (int h = 0; h <= 24; ++h) {
        const qreal y = m_timeAxis.top() + h * hour;
        p.drawLine(QPointF(0, y), QPointF(width(), y));
        // Hour labels are drawn only when an hour is at least 10 px tall, so they do not overlap.
        if (h < 24 && hour >= 10) {
            p.setPen(Qt::darkGray);
            p.drawText(QRectF(0, y, GutterWidth - 4, hour), Qt::AlignRight | Qt::AlignTop,
                       QStringLiteral("%1:00").arg(h));
            p.setPen(GridColour);
        }
    }
    for (const DayCell& cell : m_cells) {
        // The header strip is left unfilled, so the date text stays on white.
        if (cell.day == m_date)
            p.fillRect(cell.rect.adjusted(0, HeaderHeight, 0, 0), SelectedColour);
        p.setPen(GridColour);
        p.drawLine(cell.rect.topLeft(), cell.rect.bottomLeft());
        p.setPen(Qt::black);
        p.drawText(cell.header, Qt::AlignCenter,
                   cell.day.toString(QStringLiteral("M月d日 ")) + weekdayName(cell.day.dayOfWeek()));
    }
    p.setPen(GridColour);
    p.drawLine(QPointF(0, HeaderHeight), QPointF(width(), HeaderHeight));
    for (const PlacedEntry& placed : m_placed)
        paintEntry(p, placed);
}

void CalendarView::paintMonth(QPainter& p) const
{
    const qreal width = this->width() / 7.0;
    p.setPen(Qt::black);
    for (int d = 1; d <= 7; ++d)
        p.drawText(QRectF((d - 1) * width, 0, width, HeaderHeight), Qt::AlignCenter, weekdayName(d));
    for (const DayCell& cell : m_cells) {
        if (cell.day == m_date)
            p.fillRect(cell.rect, SelectedColour);
        else if (cell.dim)
            p.fillRect(cell.rect, DimColour);
        p.setPen(GridColour);
        p.setBrush(Qt::NoBrush);
        p.drawRect(cell.rect);
        p.setPen(cell.dim ? Qt::gray : Qt::black);
        // The 1st of each month also names the month, marking where months meet in the grid.
        const QString number =
            cell.day.day() == 1 ? cell.day.toString(QStringLiteral("M月d日")) : QString::number(cell.day.day());
        p.drawText(cell.header.adjusted(0, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, number);
        if (cell.hidden > 0)
            p.drawText(QRectF(cell.rect.left() + 4, cell.rect.bottom() - LineHeight, cell.rect.width() - 8,
                              LineHeight),
                       Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("还有%1项…").arg(cell.hidden));
    }
    for (const PlacedEntry& placed : m_placed)
        paintEntry(p, placed);
}

void CalendarView::paintTimeline(QPainter& p) const
{
    const qreal hour = m_timeAxis.width() / 24.0;
    for (int h = 0; h < 24; ++h) {
        const qreal x = h * hour;
        p.setPen(GridColour);
        p.drawLine(QPointF(x, 0), QPointF(x, height()));
        // Hour numbers are drawn only when an hour is at least 24 px wide.
        if (hour >= 24) {
            p.setPen(Qt::darkGray);
            p.drawText(QRectF(x + 2, 0, hour - 2, HeaderHeight), Qt::AlignLeft | Qt::AlignVCenter,
                       QString::number(h));
        }
    }
    p.setPen(GridColour);
    p.drawLine(QPointF(0, HeaderHeight), QPointF(width(), HeaderHeight));
    for (const PlacedEntry& placed : m_placed)
        paintEntry(p, placed);
}

void CalendarView::paintYear(QPainter& p) const
{
    const qreal monthWidth = width() / 4.0;
    const qreal monthHeight = height() / 3.0;
    const qreal dayWidth = (monthWidth - 8) / 7.0;
    QFont bold = p.font();
    bold.setBold(true);
    const QFont normal = p.font();
    for (int month = 1; month <= 12; ++month) {
        const QRectF box(((month - 1) % 4) * monthWidth, ((month - 1) / 4) * monthHeight, monthWidth, monthHeight);
        p.setPen(Qt::black);
        p.setFont(bold);
        p.drawText(QRectF(box.left(), box.top(), box.width(), LineHeight), Qt::AlignCenter,
                   QStringLiteral("%1月").arg(month));
        p.setFont(normal);
        static const char* const initials[] = {"一", "二", "三", "四", "五", "六", "日"};
        for (int d = 0; d < 7; ++d)
            p.drawText(QRectF(box.left() + 4 + d * dayWidth, box.top() + LineHeight, dayWidth, LineHeight),
                       Qt::AlignCenter, QString::fromUtf8(initials[d]));
    }
    for (const DayCell& cell : m_cells) {
        if (cell.day == m_date)
            p.fillRect(cell.rect, SelectedColour);
        // Year cells store the number of entries in hidden, so any day with entries gets the fill
        // and the bold number.
        if (cell.hidden > 0) {
            // A day that holds entries: marked and written bold.
            p.fillRect(cell.rect.adjusted(1, 1, -1, -1), DefaultEntryColour);
            p.setFont(bold);
        }
        p.setPen(Qt::black);
        p.drawText(cell.rect, Qt::AlignCenter, QString::number(cell.day.day()));
        p.setFont(normal);
    }
}

// Hit testing and mouse -----------------------------------------------------------------------

std::optional<QRectF> CalendarView::entryRect(int id) const
{
    // Hit tests rebuild a stale layout first, so they answer from the same rectangles the next
    // paint will draw.
    if (m_dirty)
        const_cast<CalendarView*>(this)->relayout();
    for (const PlacedEntry& placed : m_placed)
        if (m_model.entries()[placed.index].id == id)
            return placed.rect;
    return std::nullopt;
}

std::optional<int> CalendarView::entryAt(QPointF point) const
{
    if (m_dirty)
        const_cast<CalendarView*>(this)->relayout();
    // The last drawn is on top.
    for (auto it = m_placed.crbegin(); it != m_placed.crend(); ++it)
        if (it->rect.contains(point))
            return m_model.entries()[it->index].id;
    return std::nullopt;
}

std::optional<QDate> CalendarView::dayAt(QPointF point) const
{
    if (m_dirty)
        const_cast<CalendarView*>(this)->relayout();
    for (const DayCell& cell : m_cells)
        if (cell.rect.contains(point))
            return cell.day;
    return std::nullopt;
}

std::optional<QRectF> CalendarView::dayRect(QDate day) const
{
    if (m_dirty)
        const_cast<CalendarView*>(this)->relayout();
    for (const DayCell& cell : m_cells)
        if (cell.day == day)
            return cell.rect;
    return std::nullopt;
}

QDateTime CalendarView::timeAt(const DayCell& cell, QPointF point) const
{
    // An empty axis means month or year, where a new entry starts at 9:00.
    if (m_timeAxis.isEmpty())
        return QDateTime(cell.day, QTime(9, 0));
    const bool across = m_mode == CalendarViewMode::VerticalDay;
    const qreal fraction = across ? (point.x() - m_timeAxis.left()) / m_timeAxis.width()
                                  : (point.y() - m_timeAxis.top()) / m_timeAxis.height();
    // To the half hour, as people book.
    const int halfHours = qBound(0, int(fraction * 48), 47);
    return QDateTime(cell.day, QTime(halfHours / 2, (halfHours % 2) * 30));
}

void CalendarView::resizeEvent(QResizeEvent* event)
{
    // Only marks the layout stale; the repaint that follows the resize rebuilds it.
    m_dirty = true;
    QWidget::resizeEvent(event);
}

void CalendarView::mousePressEvent(QMouseEvent* event)
{
    // A click on a dim day of the neighbouring month moves the shown period, which is why
    // showModelDays rereads the model.
    if (const auto day = dayAt(event->position()); day && *day != m_date) {
        // Within the days shown the model reads nothing; a day of the next month moves there.
        m_date = *day;
        showModelDays();
        emit dateChanged(*day);
    }
    QWidget::mousePressEvent(event);
}

void CalendarView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (const auto id = entryAt(event->position())) {
        emit entryActivated(*id);
        return;
    }
    // Year cells are too small to pick a time, so a double click on a day there creates nothing.
    if (m_mode == CalendarViewMode::Year)
        return;
    // m_cells is current here because entryAt has just rebuilt any stale layout.
    for (const DayCell& cell : m_cells)
        if (cell.rect.contains(event->position())) {
            emit newEntryRequested(timeAt(cell, event->position()));
            return;
        }
}
