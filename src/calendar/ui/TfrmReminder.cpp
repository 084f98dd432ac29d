// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/ui/TfrmReminder.h"

#include "calendar/ReminderSchedule.h"
#include "common/ui/Prompter.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

// A tool window that stays on top. WA_ShowWithoutActivating lets show() and raise() in addEntries
// bring it up without taking the focus from the window in use.
TfrmReminder::TfrmReminder(ReminderSchedule& schedule, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), m_schedule(schedule)
{
    setObjectName(QStringLiteral("frmReminder"));
    setWindowTitle(QStringLiteral("备忘录提醒"));
    setAttribute(Qt::WA_ShowWithoutActivating);

    m_list = new QTreeWidget;
    m_list->setObjectName(QStringLiteral("lvReminders"));
    m_list->setHeaderLabels({QStringLiteral("主题"), QStringLiteral("开始时间"), QStringLiteral("客户")});
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->header()->setStretchLastSection(true);
    m_list->setColumnWidth(0, 220);
    m_list->setColumnWidth(1, 130);
    // Each row keeps its entry id in column 0 under Qt::UserRole. Double-clicking does nothing
    // until setOpenEntry has supplied a hook.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (m_open)
            m_open(item->data(0, Qt::UserRole).toInt());
    });

    auto button = [this](const char* name, const QString& text, void (TfrmReminder::*slot)()) {
        auto* b = new QPushButton(text);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    auto* open = new QPushButton(QStringLiteral("打开条目(&O)"));
    open->setObjectName(QStringLiteral("btOpen"));
    // Only the first selected id is opened, even with several rows selected.
    connect(open, &QPushButton::clicked, this, [this] {
        const QList<int> ids = selectedIds();
        if (!ids.isEmpty() && m_open)
            m_open(ids.first());
    });
    m_snoozeMinutes = new QComboBox;
    m_snoozeMinutes->setObjectName(QStringLiteral("cbSnooze"));
    // The minute count is stored as item data and read back by handle. Only 60 gets an hour label;
    // every other choice is labelled in minutes.
    for (int minutes : ReminderSchedule::snoozeChoices())
        m_snoozeMinutes->addItem(minutes == 60 ? QStringLiteral("1小时") : QStringLiteral("%1分钟").arg(minutes),
                                 minutes);
    m_snoozeMinutes->setCurrentIndex(0);

    auto* top = new QHBoxLayout;
    top->addWidget(button("btDismissAll", QStringLiteral("全部关闭(&A)"), &TfrmReminder::dismissAll));
    top->addStretch();
    top->addWidget(open);
    top->addWidget(button("btDismiss", QStringLiteral("关闭提醒(&D)"), &TfrmReminder::dismissSelected));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("单击“稍后提醒”，在以下时间后再次提醒：")));
    bottom->addWidget(m_snoozeMinutes);
    bottom->addWidget(button("btSnooze", QStringLiteral("稍后提醒(&S)"), &TfrmReminder::snoozeSelected));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(top);
    layout->addLayout(bottom);
    resize(520, 260);
}

void TfrmReminder::addEntries(const QList<CalendarEntry>& entries)
{
    // Entries are matched to rows by id with a linear scan, so a listed entry is relabelled in
    // place rather than added twice.
    for (const CalendarEntry& e : entries) {
        QTreeWidgetItem* item = nullptr;
        for (int i = 0; i < m_list->topLevelItemCount(); ++i)
            if (m_list->topLevelItem(i)->data(0, Qt::UserRole).toInt() == e.id)
                item = m_list->topLevelItem(i);
        if (!item)
            item = new QTreeWidgetItem(m_list);
        item->setData(0, Qt::UserRole, e.id);
        item->setText(0, e.caption.isEmpty() ? QStringLiteral("(无主题)") : e.caption);
        item->setText(1, e.start.toString(e.allDay() ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM-dd HH:mm")));
        item->setText(2, e.custName);
    }
    // Keeps a current row so that selectedIds has something to fall back on when nothing is
    // selected.
    if (!m_list->currentItem() && m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    // The window is placed only when it first appears; while it is already visible it stays where
    // it is.
    if (!isVisible())
        placeBesideActiveWindow();
    show();
    raise();
}

QList<int> TfrmReminder::listedIds() const
{
    QList<int> ids;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        ids << m_list->topLevelItem(i)->data(0, Qt::UserRole).toInt();
    return ids;
}

// With no selection, the current row stands in, so the buttons still act on the highlighted entry.
QList<int> TfrmReminder::selectedIds() const
{
    QList<int> ids;
    for (QTreeWidgetItem* item : m_list->selectedItems())
        ids << item->data(0, Qt::UserRole).toInt();
    if (ids.isEmpty() && m_list->currentItem())
        ids << m_list->currentItem()->data(0, Qt::UserRole).toInt();
    return ids;
}

// The snooze length is read once for all ids. Each id goes to the schedule, and its row is removed
// only after the schedule succeeds. The first failure shows the error and stops: ids already
// handled stay removed and the rest stay listed.
bool TfrmReminder::handle(const QList<int>& ids, bool snooze)
{
    const int minutes = m_snoozeMinutes->currentData().toInt();
    for (int id : ids) {
        QString error;
        const bool ok = snooze ? m_schedule.snooze(id, minutes, &error) : m_schedule.dismiss(id, &error);
        if (!ok) {
            Prompter::instance().message(this, QStringLiteral("错误"), error, QMessageBox::Critical);
            return false;
        }
        for (int i = 0; i < m_list->topLevelItemCount(); ++i)
            if (m_list->topLevelItem(i)->data(0, Qt::UserRole).toInt() == id)
                delete m_list->takeTopLevelItem(i);
    }
    // Hides the window once the last reminder has been answered.
    if (m_list->topLevelItemCount() == 0)
        hide();
    return true;
}

void TfrmReminder::snoozeSelected()
{
    handle(selectedIds(), true);
}

void TfrmReminder::dismissSelected()
{
    handle(selectedIds(), false);
}

void TfrmReminder::dismissAll()
{
    handle(listedIds(), false);
}

// By default the window sits on the right edge of the primary screen's available area, 16 px in
// and centred vertically. With a 1920-wide area (right() is 1919) and a 520-wide window, that puts
// it at x = 1383.
void TfrmReminder::placeBesideActiveWindow()
{
    QScreen* screen = QApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QWidget* active = QApplication::activeWindow();
    QPoint at(area.right() - width() - 16, area.top() + (area.height() - height()) / 2);
    // With a gap of 8 px: if the active window's right edge is at 1000, then 1000 + 8 + 520 = 1528
    // fits within 1919, so the window goes to x = 1008 at the active window's top. If neither side
    // fits, it drops to the area's bottom-right corner.
    if (active && active != this) {
        // Beside the window in use, right of it when there is room, else left; never over it.
        const QRect busy = active->frameGeometry();
        if (busy.right() + 8 + width() <= area.right())
            at = QPoint(busy.right() + 8, busy.top());
        else if (busy.left() - 8 - width() >= area.left())
            at = QPoint(busy.left() - 8 - width(), busy.top());
        else
            at = QPoint(area.right() - width(), area.bottom() - height());
    }
    move(at);
}
