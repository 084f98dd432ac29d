// SPDX-License-Identifier: GPL-3.0-or-later
// The calendar's screens where they hold behaviour: where the views draw entries, the page's
// memo making and print refusal, and the reminder window.
#include "calendar/CalendarModel.h"
#include "calendar/CalendarStore.h"
#include "calendar/MemoCalendar.h"
#include "calendar/ReminderSchedule.h"
#include "calendar/ui/CalendarView.h"
#include "calendar/ui/TfrmMemoCalendar.h"
#include "calendar/ui/TfrmMemoEditor.h"
#include "calendar/ui/TfrmReminder.h"
#include "common/DateText.h"
#include "common/ui/BackgroundTask.h"
#include "common/ui/FileChooser.h"
#include "common/ui/Prompter.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QImage>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Fixed moment the page tests move their clock to. The page's "today" is its date.
const QDateTime Now(QDate(2026, 12, 14), QTime(9, 0));

// Pairs a store on a temporary database with the model the views read. The model takes the store
// at construction, so s must be declared before model.
struct ViewRig
{
    TempDataFolder folder;
    CalendarStore s{folder.db()};
    CalendarModel model{s};

    // Stores an entry lasting the given minutes and returns the id that insert sets on it. The
    // minutes are widened before multiplying, so 24*60 from midnight simply ends at the next
    // midnight.
    int add(const QDateTime& start, int minutes, int options = CalendarEntry::Enabled,
            qint64 colour = CalendarEntry::DefaultLabelColor)
    {
        CalendarEntry e;
        e.start = start;
        e.finish = start.addSecs(qint64(minutes) * 60);
        e.options = options;
        e.caption = QStringLiteral("条目");
        e.labelColor = colour;
        QString error;
        EXPECT_TRUE(s.insert(e, &error)) << error.toStdString();
        return e.id;
    }
};

// Where each entry lands and what colour is drawn there: an entry must sit in its own day's
// cell (or column), the neighbouring day must not show it.
TEST(CalendarViews, DrawEveryEntryOnItsOwnDay)
{
    ViewRig rig;
    const int morning = rig.add(QDateTime(QDate(2026, 12, 14), QTime(10, 0)), 60);
    // Starts at 23:00 on the last day of the shown week with label colour 0x0000ff. The drawing
    // check below expects pure red for this entry and the colour (176,208,240) for all the others.
    const int sunday = rig.add(QDateTime(QDate(2026, 12, 20), QTime(23, 0)), 30, CalendarEntry::Enabled, 0x0000ff);
    const int allDay = rig.add(QDateTime(QDate(2026, 12, 16), QTime(0, 0)), 24 * 60,
                               CalendarEntry::Enabled | CalendarEntry::AllDay);
    // Falls in the following month. Among these modes, only the month grid lists a cell for its
    // day.
    const int nextMonth = rig.add(QDateTime(QDate(2027, 1, 2), QTime(8, 0)), 30);
    // For each mode, the entries that must be drawn and the day each must land on. Entries left
    // out of a list are not checked there, apart from sunday in the work week.
    struct Case
    {
        CalendarViewMode mode;
        QList<std::pair<int, QDate>> drawn;
    } cases[] = {
        {CalendarViewMode::Month,
         {{morning, QDate(2026, 12, 14)}, {sunday, QDate(2026, 12, 20)}, {allDay, QDate(2026, 12, 16)},
          {nextMonth, QDate(2027, 1, 2)}}},
        {CalendarViewMode::Week,
         {{morning, QDate(2026, 12, 14)}, {sunday, QDate(2026, 12, 20)}, {allDay, QDate(2026, 12, 16)}}},
        {CalendarViewMode::WorkWeek, {{morning, QDate(2026, 12, 14)}, {allDay, QDate(2026, 12, 16)}}},
        {CalendarViewMode::Day, {{morning, QDate(2026, 12, 14)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        CalendarView view(rig.model);
        view.resize(980, 700);
        view.setMode(c.mode);
        view.setDate(QDate(2026, 12, 14));
        // Rendering into an image lets the pixel two points inside each entry's left edge be
        // compared with the colour expected for it.
        QImage image(view.size(), QImage::Format_RGB32);
        view.render(&image);
        for (const auto& [id, day] : c.drawn) {
            const auto rect = view.entryRect(id);
            ASSERT_TRUE(rect) << id;
            // The centre of the entry's rect must map back to its own day and to its id, and must
            // lie inside that day's rect.
            EXPECT_EQ(view.dayAt(rect->center()), day) << id;
            EXPECT_EQ(view.entryAt(rect->center()), id);
            ASSERT_TRUE(view.dayRect(day));
            EXPECT_TRUE(view.dayRect(day)->contains(rect->center()));
            const QColor expected = id == sunday ? QColor(Qt::red) : QColor(176, 208, 240);
            EXPECT_EQ(image.pixelColor(QPoint(int(rect->left()) + 2, int(rect->center().y()))), expected) << id;
        }
        // The work week leaves out the week's last day, so the entry on it has no rect.
        if (c.mode == CalendarViewMode::WorkWeek) {
            EXPECT_FALSE(view.entryRect(sunday));
        }
    }
    // Entries that overlap share the column; one that overlaps none has it whole.
    const int lunch = rig.add(QDateTime(QDate(2026, 12, 15), QTime(12, 0)), 60);
    const int alsoLunch = rig.add(QDateTime(QDate(2026, 12, 15), QTime(12, 30)), 60);
    const int afternoon = rig.add(QDateTime(QDate(2026, 12, 15), QTime(15, 0)), 60);
    // On the time axis a later start is drawn lower.
    CalendarView day(rig.model);
    day.resize(600, 960);
    day.setMode(CalendarViewMode::Week);
    day.setDate(QDate(2026, 12, 14));
    // On the week's shared time axis, the 10:00 entry sits above the 23:00 one. At 60 against 30
    // minutes, it is about twice as tall.
    EXPECT_LT(day.entryRect(morning)->top(), day.entryRect(sunday)->top());
    EXPECT_NEAR(day.entryRect(morning)->height(), day.entryRect(sunday)->height() * 2, 2);
    // The overlapping lunches sit side by side, lunch on the left. afternoon, alone, is about
    // twice as wide as either and as wide as morning.
    EXPECT_LT(day.entryRect(lunch)->right(), day.entryRect(alsoLunch)->left() + 1);
    EXPECT_NEAR(day.entryRect(afternoon)->width(), day.entryRect(lunch)->width() * 2, 2);
    EXPECT_NEAR(day.entryRect(afternoon)->width(), day.entryRect(morning)->width(), 1);
}

TEST(CalendarViews, MovingOnReadsTheDaysNowShown)
{
    ViewRig rig;
    const int far = rig.add(QDateTime(QDate(2027, 3, 10), QTime(10, 0)), 60);
    CalendarView view(rig.model);
    view.resize(800, 600);
    view.setMode(CalendarViewMode::Month);
    view.setDate(QDate(2026, 12, 14));
    EXPECT_FALSE(view.entryRect(far));
    // Three steps in month mode move the shown month three months on, and the model must read the
    // newly shown days for the far entry to get a rect.
    view.step(3);
    EXPECT_EQ(view.periodText(), QStringLiteral("2027年3月"));
    ASSERT_TRUE(view.entryRect(far));
    EXPECT_EQ(view.dayAt(view.entryRect(far)->center()), QDate(2027, 3, 10));
    // Switching to the year view makes the model read from the first day of the shown year.
    view.setMode(CalendarViewMode::Year);
    EXPECT_EQ(rig.model.firstDay(), QDate(2027, 1, 1));
    EXPECT_EQ(rig.model.entriesOn(QDate(2027, 3, 10)).size(), 1);
}

struct PageRig
{
    TestContext t;
    MemoCalendar calendar{t.folder.db(), t.clock};
    ScopedScriptedPrompter prompter;
    // Advances the virtual clock by the gap to Now, so the calendar's now() reads Now.
    PageRig() { t.clock.advance(Now.toMSecsSinceEpoch() - t.clock.now().toMSecsSinceEpoch()); }
};

TEST(MemoCalendarPage, AMemoAboutACustomerIsStoredWithTheCustomerWhenTheEditorIsConfirmed)
{
    PageRig rig;
    TfrmMemoCalendar page(rig.calendar, {});
    // AddMemo does not return until its editor closes, so the editor is found and confirmed from a
    // zero-delay timer that fires inside the editor's event loop.
    QTimer::singleShot(0, &page, [&page] {
        auto* editor = page.findChild<TfrmMemoEditor*>();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->windowTitle(), QStringLiteral("备忘录"));
        editor->findChild<QLineEdit*>("edLocation")->setText(QStringLiteral("店内"));
        editor->btOKClick();
    });
    page.AddMemo(QStringLiteral("送错了菜"), QStringLiteral("送错了菜"), 42, QStringLiteral("王先生"));
    EXPECT_TRUE(rig.prompter.shown.isEmpty()) << rig.prompter.shown.join(" ").toStdString();
    EXPECT_EQ(rig.t.folder.scalar("select count(*) from date_info").toInt(), 1);
    EXPECT_EQ(rig.t.folder.scalar("select cust_id from date_info").toInt(), 42);
    EXPECT_EQ(rig.t.folder.scalar("select cust_name from date_info").toString(), QStringLiteral("王先生"));
    EXPECT_EQ(rig.t.folder.scalar("select Location from date_info").toString(), QStringLiteral("店内"));
    // The stored Options must have the bit of value 4 set.
    EXPECT_EQ(rig.t.folder.scalar("select Options & 4 from date_info").toInt(), 4);
    // Start is the calendar's current time, written in the database's date text format.
    EXPECT_EQ(rig.t.folder.scalar("select Start from date_info").toString(), DateText::toDbText(rig.calendar.now()));

    // Cancelled, nothing more is stored.
    QTimer::singleShot(0, &page, [&page] { page.findChild<TfrmMemoEditor*>()->reject(); });
    // With empty arguments and a cancelled editor, the single row stays alone.
    page.AddMemo(QString(), QString(), QVariant(), QString());
    EXPECT_EQ(rig.t.folder.scalar("select count(*) from date_info").toInt(), 1);
}

TEST(MemoCalendarPage, RefusesToPrintTheVerticalDayAndYearViews)
{
    PageRig rig;
    TfrmMemoCalendar page(rig.calendar, {});
    // Both modes give the same refusal, hence two identical messages.
    for (CalendarViewMode mode : {CalendarViewMode::VerticalDay, CalendarViewMode::Year}) {
        page.setViewMode(mode);
        page.btPrintClick();
    }
    EXPECT_EQ(rig.prompter.shown, QStringList(2, QStringLiteral("对不起，[天－竖排]，[年]视图模式下无法打印！")));
    // A change of view first goes to today.
    page.view()->step(5);
    page.setViewMode(CalendarViewMode::Month);
    EXPECT_EQ(page.view()->date(), Now.date());
}

TEST(MemoCalendarPage, ExportsInTheChosenTypeOffTheWindowThreadAndExchangesCalendarFiles)
{
    PageRig rig;
    CalendarEntry e;
    // A zero-length entry two days after Now, the only row exported and then read back.
    e.start = e.finish = Now.addDays(2);
    e.caption = QStringLiteral("年会订餐");
    QString error;
    ASSERT_TRUE(rig.calendar.store().insert(e, &error));
    TfrmMemoCalendar page(rig.calendar, {});
    ScopedScriptedChooser chooser;

    // "数据导出": the file takes the type's extension; the panel goes once the file is written.
    page.findChild<QPushButton*>("btExport")->click();
    auto* panel = page.findChild<QGroupBox*>("gbExport");
    EXPECT_FALSE(panel->isHidden());
    // The chooser returns a .xls name, yet the check below reads memos.html, the extension tied to
    // the type at index 2.
    page.findChild<QComboBox*>("cbFileType")->setCurrentIndex(2);
    chooser.answers = {rig.t.folder.file("memos.xls")};
    page.btExportClick();
    // The export runs in a BackgroundTask child of the page. Its finished signal carries success
    // and then an error text, and the test waits up to ten seconds for it.
    auto* task = page.findChild<BackgroundTask*>();
    ASSERT_NE(task, nullptr);
    QSignalSpy finished(task, &BackgroundTask::finished);
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_TRUE(finished.first().at(0).toBool()) << finished.first().at(1).toString().toStdString();
    QFile html(rig.t.folder.file("memos.html"));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const QString page1 = QString::fromUtf8(html.readAll());
    EXPECT_TRUE(page1.contains("Event 1"));
    EXPECT_TRUE(page1.contains(QStringLiteral("年会订餐")));
    EXPECT_TRUE(panel->isHidden());

    // The exchange panel: export, then read the file back: the entry is known by its UID.
    page.findChild<QRadioButton*>("rbExportIcs")->setChecked(true);
    chooser.answers = {rig.t.folder.file("memos.ics")};
    // Importing the file just exported matches the stored entry, so the count stays at one and the
    // message reports one update and no new memo.
    page.btExchangeClick();
    page.findChild<QRadioButton*>("rbImport")->setChecked(true);
    chooser.answers = {rig.t.folder.file("memos.ics")};
    page.btExchangeClick();
    EXPECT_EQ(rig.prompter.shown.last(), QStringLiteral("已导入0条新备忘录，更新1条。"));
    EXPECT_EQ(rig.t.folder.scalar("select count(*) from date_info").toInt(), 1);
}

TEST(ReminderWindow, ShowsSeveralTogetherBesideTheWindowInUseAndSnoozesOrDismisses)
{
    PageRig rig;
    const CalendarStore& s = rig.calendar.store();
    QList<CalendarEntry> due;
    // Two entries start ten minutes after Now with a 15-minute lead, so both are already due when
    // the schedule starts.
    for (int i = 0; i < 2; ++i) {
        CalendarEntry e;
        e.start = e.finish = Now.addSecs(600);
        e.caption = QStringLiteral("提醒%1").arg(i);
        e.setReminder(true, 15);
        QString error;
        ASSERT_TRUE(s.insert(e, &error));
        due << e;
    }
    // A shown, active window stands in for the call window that the reminder must not cover.
    QWidget callWindow;
    callWindow.setGeometry(100, 100, 400, 300);
    callWindow.show();
    callWindow.activateWindow();
    QApplication::processEvents();

    TfrmReminder window(rig.calendar.reminders());
    // The window only lists entries when it is connected to remindersDue. start() then raises the
    // due pair at once.
    QObject::connect(&rig.calendar.reminders(), &ReminderSchedule::remindersDue, &window, &TfrmReminder::addEntries);
    rig.calendar.reminders().start();
    QApplication::processEvents();
    ASSERT_TRUE(window.isVisible());
    EXPECT_EQ(window.listedIds(), (QList<int>{due[0].id, due[1].id}));
    // (The offscreen platform activates every window it shows, so whether the focus stays in the
    // call window is for a real display; the place beside it is checked here.)
    EXPECT_FALSE(window.frameGeometry().intersects(callWindow.frameGeometry()));

    // 10 minutes for the first one.
    window.findChild<QComboBox*>("cbSnooze")->setCurrentIndex(1);
    // Snoozing the selected first entry drops it from the list and stores its reminder time as Now
    // plus ten minutes.
    window.snoozeSelected();
    EXPECT_EQ(window.listedIds(), QList<int>{due[1].id});
    EXPECT_EQ(rig.t.folder.scalar("select ReminderDate from date_info where ID=?", {due[0].id}).toString(),
              DateText::toDbText(Now.addSecs(600)));
    // Dismissing the rest hides the window and clears the bit of value 4 in the remaining entry's
    // Options.
    window.dismissAll();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(rig.t.folder.scalar("select Options & 4 from date_info where ID=?", {due[1].id}).toInt(), 0);

    // The snoozed one comes back when its time has come.
    rig.t.clock.advance(10 * 60 * 1000);
    // Ten virtual minutes later the snoozed entry is due again and the hidden window lists only
    // it.
    EXPECT_EQ(window.listedIds(), QList<int>{due[0].id});
}

} // namespace
