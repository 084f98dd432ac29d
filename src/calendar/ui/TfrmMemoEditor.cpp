// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/ui/TfrmMemoEditor.h"

#include "common/ui/Prompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Turns a lead time in minutes into its list label, preferring whole days, then whole hours, then
// minutes: 0 gives the at-start label, 1440 gives one day, 120 gives two hours and 90 stays as 90
// minutes.
QString minutesText(int minutes)
{
    if (minutes == 0)
        return QStringLiteral("开始时");
    if (minutes % 1440 == 0)
        return QStringLiteral("%1天前").arg(minutes / 1440);
    if (minutes % 60 == 0)
        return QStringLiteral("%1小时前").arg(minutes / 60);
    return QStringLiteral("%1分钟前").arg(minutes);
}

} // namespace

// The form is filled from `entry`, while m_entry keeps that entry unchanged until OK succeeds, so
// a cancelled or closed dialog hands back the entry it was given.
TfrmMemoEditor::TfrmMemoEditor(const CalendarEntry& entry, bool stored, bool canOpenCustomer, QWidget* parent)
    : QDialog(parent), m_entry(entry)
{
    setObjectName(QStringLiteral("frmMemoEditor"));
    setWindowTitle(QStringLiteral("备忘录"));
    auto* form = new QFormLayout;
    m_caption = new QLineEdit(entry.caption);
    m_caption->setObjectName(QStringLiteral("edCaption"));
    m_caption->setMaxLength(255);
    form->addRow(QStringLiteral("主题："), m_caption);
    m_location = new QLineEdit(entry.location);
    m_location->setObjectName(QStringLiteral("edLocation"));
    m_location->setMaxLength(255);
    form->addRow(QStringLiteral("地点："), m_location);

    const QString format = QStringLiteral("yyyy-MM-dd HH:mm");
    m_start = new QDateTimeEdit(entry.start);
    m_start->setObjectName(QStringLiteral("deStart"));
    m_start->setDisplayFormat(format);
    m_start->setCalendarPopup(true);
    // An all-day entry stores its finish as the midnight after its last day (btOKClick sets it
    // that way), so the last day itself is shown here. For example, 3 May 00:00 to 4 May 00:00
    // shows as 3 May to 3 May, and OK adds the day back.
    m_finish = new QDateTimeEdit(entry.allDay() ? entry.finish.addDays(-1) : entry.finish);
    m_finish->setObjectName(QStringLiteral("deFinish"));
    m_finish->setDisplayFormat(format);
    m_finish->setCalendarPopup(true);
    m_allDay = new QCheckBox(QStringLiteral("全天"));
    m_allDay->setObjectName(QStringLiteral("cbAllDay"));
    m_allDay->setChecked(entry.allDay());
    auto* times = new QHBoxLayout;
    times->addWidget(m_start);
    times->addWidget(new QLabel(QStringLiteral("至")));
    times->addWidget(m_finish);
    times->addWidget(m_allDay);
    form->addRow(QStringLiteral("时间："), times);
    // Switching all day only changes what the two editors show. The times themselves are snapped
    // to midnight in btOKClick, so unchecking the box brings back the hours and minutes still held
    // by the editors.
    const auto showTimes = [this](bool allDay) {
        const QString f = allDay ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM-dd HH:mm");
        m_start->setDisplayFormat(f);
        m_finish->setDisplayFormat(f);
    };
    // Runs once for the initial state, because `toggled` fires only on a later change.
    showTimes(entry.allDay());
    connect(m_allDay, &QCheckBox::toggled, this, showTimes);

    m_reminder = new QCheckBox(QStringLiteral("提醒"));
    m_reminder->setObjectName(QStringLiteral("cbReminder"));
    m_reminder->setChecked(entry.reminderOn());
    m_reminderMinutes = new QComboBox;
    m_reminderMinutes->setObjectName(QStringLiteral("cbReminderMinutes"));
    // A positive stored lead time that is not a standard choice is appended so the editor does not
    // lose it: 45 adds a 45-minute item at the end of the list.
    QList<int> choices = reminderChoices();
    if (!choices.contains(entry.reminderMinutes) && entry.reminderMinutes > 0)
        choices.append(entry.reminderMinutes);
    for (int minutes : choices)
        m_reminderMinutes->addItem(minutesText(minutes), minutes);
    // findData returns -1 for a value that is not listed, which after the append can only be a
    // negative one; qMax then selects the first choice, 0.
    m_reminderMinutes->setCurrentIndex(qMax(0, m_reminderMinutes->findData(entry.reminderMinutes)));
    m_reminderMinutes->setEnabled(entry.reminderOn());
    connect(m_reminder, &QCheckBox::toggled, m_reminderMinutes, &QWidget::setEnabled);
    auto* reminder = new QHBoxLayout;
    reminder->addWidget(m_reminder);
    reminder->addWidget(m_reminderMinutes);
    reminder->addStretch();
    form->addRow(QString(), reminder);

    if (!entry.custId.isNull()) {
        auto* customer = new QLabel(entry.custName);
        customer->setObjectName(QStringLiteral("lbCustomer"));
        form->addRow(QStringLiteral("客户："), customer);
    }
    m_message = new QPlainTextEdit(entry.message);
    m_message->setObjectName(QStringLiteral("meMessage"));

    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btOK"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btCancel"));
    connect(ok, &QPushButton::clicked, this, &TfrmMemoEditor::btOKClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Delete does not touch the entry. After the user confirms, it marks the outcome
    // DeleteRequested and accepts, and the caller reads outcome() to tell it apart from Saved.
    if (stored) {
        QPushButton* remove = buttons->addButton(QStringLiteral("删除(&D)"), QDialogButtonBox::DestructiveRole);
        remove->setObjectName(QStringLiteral("btDelete"));
        connect(remove, &QPushButton::clicked, this, [this] {
            if (!Prompter::instance().ask(this, QStringLiteral("提示"), QStringLiteral("确定删除该备忘录吗？"),
                                          QMessageBox::Question))
                return;
            m_outcome = Outcome::DeleteRequested;
            accept();
        });
    }
    // Opening the customer rejects the dialog, so the outcome stays Cancelled and any edits are
    // dropped. The caller checks customerRequested() after the dialog has closed.
    if (!entry.custId.isNull() && canOpenCustomer) {
        QPushButton* customer = buttons->addButton(QStringLiteral("查看客户资料(&C)"), QDialogButtonBox::ActionRole);
        customer->setObjectName(QStringLiteral("btOpenCustomer"));
        connect(customer, &QPushButton::clicked, this, [this] {
            m_customerRequested = true;
            reject();
        });
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_message, 1);
    layout->addWidget(buttons);
    resize(520, 380);
}

// Starts from the copy held in m_entry, so fields the form does not show keep their values.
void TfrmMemoEditor::btOKClick()
{
    CalendarEntry e = m_entry;
    e.caption = m_caption->text();
    e.location = m_location->text();
    e.message = m_message->toPlainText();
    const bool allDay = m_allDay->isChecked();
    QDateTime start = m_start->dateTime();
    QDateTime finish = m_finish->dateTime();
    // Seconds and milliseconds are cleared because the editors only show minutes; a hidden seconds
    // part could otherwise tip the comparison below.
    start.setTime(QTime(start.time().hour(), start.time().minute()));
    finish.setTime(QTime(finish.time().hour(), finish.time().minute()));
    if (allDay) {
        // An all-day entry runs from the first day's midnight to the midnight after the last.
        start = QDateTime(start.date(), QTime(0, 0));
        finish = QDateTime(finish.date().addDays(1), QTime(0, 0));
    }
    // Start and finish are compared after the all-day adjustment, and equal times are accepted. On
    // refusal the dialog stays open and m_entry is unchanged.
    if (finish < start) {
        Prompter::instance().message(this, QStringLiteral("提示"), QStringLiteral("结束时间不能早于开始时间！"),
                                     QMessageBox::Warning);
        return;
    }
    e.start = start;
    e.finish = finish;
    e.options = allDay ? (e.options | CalendarEntry::AllDay) : (e.options & ~CalendarEntry::AllDay);
    // The lead time is passed even when the reminder is off, together with the on/off choice.
    e.setReminder(m_reminder->isChecked(), m_reminderMinutes->currentData().toInt());
    m_entry = e;
    m_outcome = Outcome::Saved;
    accept();
}
