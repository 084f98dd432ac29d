// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/ui/TfrmMemoCalendar.h"

#include "calendar/CalendarExchange.h"
#include "calendar/CalendarModel.h"
#include "calendar/MemoCalendar.h"
#include "calendar/ui/TfrmMemoEditor.h"
#include "common/ui/BackgroundTask.h"
#include "common/ui/FileChooser.h"
#include "common/ui/Prompter.h"
#include "common/ui/ViewParts.h"
#include "common/ui/WindowModal.h"
#include "data/WorkerConnection.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

const QString TfrmMemoCalendar::PrintRefusal = QStringLiteral("对不起，[天－竖排]，[年]视图模式下无法打印！");

TfrmMemoCalendar::TfrmMemoCalendar(MemoCalendar& calendar, MemoCalendarHooks hooks, QWidget* parent)
    : QWidget(parent), m_calendar(calendar), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("frmMemoCalendar"));
    setWindowTitle(QStringLiteral("备忘录"));
    // The model reads from the calendar's store and the view draws the model; both are children of
    // the form and are deleted with it.
    m_model = new CalendarModel(m_calendar.store(), this);
    m_view = new CalendarView(*m_model, this);
    connect(m_view, &CalendarView::entryActivated, this, &TfrmMemoCalendar::editEntry);
    connect(m_view, &CalendarView::newEntryRequested, this, [this](const QDateTime& start) {
        // A double click on free time opens a new memo lasting 30 minutes with its reminder on. It
        // is passed as not stored, so Saved inserts it.
        CalendarEntry e = m_calendar.newMemo(QString(), QString(), QVariant(), QString());
        e.start = start;
        e.finish = start.addSecs(30 * 60);
        e.setReminder(true, e.reminderMinutes);
        runEditor(e, false);
    });
    connect(m_view, &CalendarView::loadFailed, this, &TfrmMemoCalendar::showError);
    // Keeps the period label in step when a click in the view moves the date.
    connect(m_view, &CalendarView::dateChanged, this, [this] { m_period->setText(m_view->periodText()); });

    m_exportPanel = makeExportPanel();
    m_exchangePanel = makeExchangePanel();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    // The tool bar creates m_period, so it must exist before showPeriod below, whose dateChanged
    // handler writes to it.
    layout->addWidget(makeToolBar());
    layout->addWidget(m_exportPanel);
    layout->addWidget(m_exchangePanel);
    layout->addWidget(m_view, 1);

    // The view's date starts invalid, so this call counts as a move, reads the model once and
    // emits dateChanged.
    m_view->showPeriod(CalendarViewMode::Month, today());
    m_period->setText(m_view->periodText());
}

TfrmMemoCalendar::~TfrmMemoCalendar() = default;

QDate TfrmMemoCalendar::today() const
{
    return m_calendar.now().date();
}

QWidget* TfrmMemoCalendar::makeToolBar()
{
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    QPushButton* add = namedButton(bar, "btNewMemo", QStringLiteral("新建备忘录(&N)"));
    connect(add, &QPushButton::clicked, this, [this] { AddMemo(QString(), QString(), QVariant(), QString()); });
    QPushButton* exportButton = namedButton(bar, "btExport", QStringLiteral("数据导出(&X)"));
    connect(exportButton, &QPushButton::clicked, this, [this] {
        // The two panels exclude each other: opening one hides the other.
        m_exchangePanel->hide();
        m_exportPanel->setVisible(!m_exportPanel->isVisible());
    });
    QPushButton* exchange = namedButton(bar, "btExchange", QStringLiteral("日历数据交换"));
    exchange->setToolTip(QStringLiteral("与其他日历程序交换iCalendar（.ics）文件"));
    connect(exchange, &QPushButton::clicked, this, [this] {
        m_exportPanel->hide();
        m_exchangePanel->setVisible(!m_exchangePanel->isVisible());
    });
    QPushButton* print = namedButton(bar, "btPrint", QStringLiteral("打印(&P)"));
    connect(print, &QPushButton::clicked, this, &TfrmMemoCalendar::btPrintClick);
    row->addWidget(add);
    row->addWidget(exportButton);
    row->addWidget(exchange);
    row->addWidget(print);
    row->addSpacing(12);

    QPushButton* previous = namedButton(bar, "btPrevious", QStringLiteral("<"));
    QPushButton* next = namedButton(bar, "btNext", QStringLiteral(">"));
    QPushButton* todayButton = namedButton(bar, "btToday", QStringLiteral("今天"));
    connect(previous, &QPushButton::clicked, this, [this] {
        m_view->step(-1);
        m_period->setText(m_view->periodText());
    });
    connect(next, &QPushButton::clicked, this, [this] {
        m_view->step(1);
        m_period->setText(m_view->periodText());
    });
    connect(todayButton, &QPushButton::clicked, this, [this] {
        m_view->setDate(today());
        m_period->setText(m_view->periodText());
    });
    m_period = new QLabel(bar);
    m_period->setObjectName(QStringLiteral("lbPeriod"));
    row->addWidget(previous);
    row->addWidget(todayButton);
    row->addWidget(next);
    row->addWidget(m_period);
    row->addStretch();

    row->addWidget(new QLabel(QStringLiteral("视图"), bar));
    m_viewChoice = new QButtonGroup(this);
    const struct
    {
        const char* name;
        const char* caption;
        CalendarViewMode mode;
    } choices[] = {{"rbDay", "天", CalendarViewMode::Day},
                   {"rbWorkWeek", "工作周", CalendarViewMode::WorkWeek},
                   {"rbWeek", "周", CalendarViewMode::Week},
                   {"rbMonth", "月", CalendarViewMode::Month},
                   {"rbVerticalDay", "天(竖排)", CalendarViewMode::VerticalDay},
                   {"rbYear", "年", CalendarViewMode::Year}};
    for (const auto& c : choices) {
        auto* radio = new QRadioButton(QString::fromUtf8(c.caption), bar);
        radio->setObjectName(QString::fromLatin1(c.name));
        radio->setChecked(c.mode == CalendarViewMode::Month);
        // The button id is the enum value, so the idClicked handler can cast it straight back to a
        // mode; Month is checked to match the view's first mode.
        m_viewChoice->addButton(radio, int(c.mode));
        row->addWidget(radio);
    }
    connect(m_viewChoice, &QButtonGroup::idClicked, this,
            [this](int id) { setViewMode(CalendarViewMode(id)); });
    return bar;
}

QGroupBox* TfrmMemoCalendar::makeExportPanel()
{
    auto* panel = new QGroupBox(QStringLiteral("数据导出"), this);
    panel->setObjectName(QStringLiteral("gbExport"));
    auto* row = new QHBoxLayout(panel);
    row->addWidget(new QLabel(QStringLiteral("文件类型"), panel));
    m_fileType = new QComboBox(panel);
    m_fileType->setObjectName(QStringLiteral("cbFileType"));
    m_fileType->addItems(CalendarExchange::formatNames());
    row->addWidget(m_fileType);
    QPushButton* go = namedButton(panel, "btDoExport", QStringLiteral("导出(&X)"));
    connect(go, &QPushButton::clicked, this, &TfrmMemoCalendar::btExportClick);
    row->addWidget(go);
    row->addStretch();
    panel->hide();
    return panel;
}

QGroupBox* TfrmMemoCalendar::makeExchangePanel()
{
    auto* panel = new QGroupBox(QStringLiteral("日历数据交换（iCalendar文件）"), this);
    panel->setObjectName(QStringLiteral("gbExchange"));
    auto* row = new QHBoxLayout(panel);
    m_import = new QRadioButton(QStringLiteral("导入"), panel);
    m_import->setObjectName(QStringLiteral("rbImport"));
    m_import->setChecked(true);
    auto* exportChoice = new QRadioButton(QStringLiteral("导出"), panel);
    exportChoice->setObjectName(QStringLiteral("rbExportIcs"));
    QPushButton* go = namedButton(panel, "btSync", QStringLiteral("同步"));
    connect(go, &QPushButton::clicked, this, &TfrmMemoCalendar::btExchangeClick);
    row->addWidget(m_import);
    row->addWidget(exportChoice);
    row->addWidget(go);
    row->addStretch();
    panel->hide();
    return panel;
}

void TfrmMemoCalendar::setViewMode(CalendarViewMode mode)
{
    // Keeps the radio buttons in step when the mode is set from elsewhere.
    if (QAbstractButton* radio = m_viewChoice->button(int(mode)))
        radio->setChecked(true);
    // Changing the view always goes back to today's period.
    m_view->showPeriod(mode, today());
    m_period->setText(m_view->periodText());
}

void TfrmMemoCalendar::AddMemo(const QString& caption, const QString& message, const QVariant& custId,
                               const QString& custName)
{
    runEditor(m_calendar.newMemo(caption, message, custId, custName), false);
}

void TfrmMemoCalendar::editEntry(int id)
{
    QString error;
    const auto entry = m_calendar.store().entry(id, &error);
    if (!entry) {
        // A missing entry with no error text means it was deleted elsewhere; refresh drops it from
        // the view.
        showError(error.isEmpty() ? QStringLiteral("该备忘录已被删除。") : error);
        refresh();
        return;
    }
    runEditor(*entry, true);
}

void TfrmMemoCalendar::runEditor(const CalendarEntry& entry, bool stored)
{
    TfrmMemoEditor editor(entry, stored, bool(m_hooks.openCustomer), this);
    execWindowModal(editor);
    QString error;
    bool ok = true;
    CalendarEntry edited = editor.entry();
    switch (editor.outcome()) {
    case TfrmMemoEditor::Outcome::Cancelled: break;
    case TfrmMemoEditor::Outcome::Saved:
        // `stored` chooses between updating the existing row and inserting a new one.
        ok = stored ? m_calendar.store().update(edited, &error) : m_calendar.store().insert(edited, &error);
        break;
    case TfrmMemoEditor::Outcome::DeleteRequested: ok = m_calendar.store().remove(edited.id, &error); break;
    }
    if (!ok)
        showError(error);
    // After any save or delete the id is forgotten and the reminders are checked at once, so a
    // changed reminder time counts without waiting up to 30 seconds.
    if (editor.outcome() != TfrmMemoEditor::Outcome::Cancelled) {
        // A changed reminder time may fall due again.
        m_calendar.reminders().forget(edited.id);
        m_calendar.reminders().check();
        // A new memo may fall outside the shown period, so the view moves to its start date.
        if (editor.outcome() == TfrmMemoEditor::Outcome::Saved && !stored)
            m_view->setDate(edited.start.date());
        refresh();
    }
    // The customer link comes from the entry as it was passed in, not from the edited copy.
    if (editor.customerRequested() && m_hooks.openCustomer && !entry.custId.isNull())
        m_hooks.openCustomer(this, entry.custId.toInt());
}

void TfrmMemoCalendar::refresh()
{
    QString error;
    if (!m_model->reload(&error))
        showError(error);
    m_period->setText(m_view->periodText());
}

void TfrmMemoCalendar::showError(const QString& error)
{
    Prompter::instance().message(this, QStringLiteral("错误"), error, QMessageBox::Critical);
}

void TfrmMemoCalendar::btPrintClick()
{
    const CalendarViewMode mode = m_view->mode();
    if (mode == CalendarViewMode::VerticalDay || mode == CalendarViewMode::Year) {
        Prompter::instance().message(this, QStringLiteral("提示"), PrintRefusal, QMessageBox::Information);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintPreviewDialog preview(&printer, this);
    preview.setWindowTitle(QStringLiteral("打印预览"));
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, &TfrmMemoCalendar::printView);
    execWindowModal(preview);
}

void TfrmMemoCalendar::printView(QPrinter* printer)
{
    QPainter painter(printer);
    // The period title takes the top 5% of the page. The widget is scaled to fit the width and 93%
    // of the height, starting 6% down. Example: a 3000×2000 page and a 1000×800 view give min(3,
    // 2.325) = 2.325.
    const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution());
    painter.setFont(font());
    painter.drawText(QRectF(0, 0, page.width(), page.height() * 0.05), Qt::AlignCenter, m_view->periodText());
    const QSize size = m_view->size();
    const qreal scale = qMin(page.width() / size.width(), page.height() * 0.93 / size.height());
    painter.translate(0, page.height() * 0.06);
    painter.scale(scale, scale);
    m_view->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
}

void TfrmMemoCalendar::btExportClick()
{
    // Only one export runs at a time; a further click while it runs is ignored.
    if (m_exportTask && m_exportTask->isRunning())
        return;
    // qMax turns an empty combo's −1 into the first format.
    const auto format = CalendarExchange::Format(qMax(0, m_fileType->currentIndex()));
    QString path = FileChooser::instance().saveFile(this, QStringLiteral("数据导出"), QStringLiteral("备忘录"),
                                                    m_fileType->currentText() + QStringLiteral(" (*.*)"), QString());
    if (path.isEmpty())
        return;
    path = CalendarExchange::withExtension(path, format);
    // The export runs on another thread with its own connection opened from the database file,
    // since a Qt SQL connection may only be used in the thread that created it.
    const QString databaseFile = m_calendar.store().databaseFile();
    if (!m_exportTask)
        m_exportTask = new BackgroundTask(this);
    auto* progress = new QProgressDialog(QStringLiteral("正在导出备忘录..."), QStringLiteral("取消"), 0, 1000, this);
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(300);
    // A fresh progress dialog is connected for each run. The finished handler is single-shot and
    // cuts the dialog from the reused task, so a later run never reaches a dialog already deleted.
    connect(m_exportTask, &BackgroundTask::progress, progress, &QProgressDialog::setValue);
    connect(progress, &QProgressDialog::canceled, m_exportTask, &BackgroundTask::cancel);
    connect(m_exportTask, &BackgroundTask::finished, this, [this, progress, path](bool ok, const QString& error) {
        progress->deleteLater();
        disconnect(m_exportTask, nullptr, progress, nullptr);
        if (ok) {
            m_exportPanel->hide();
            Prompter::instance().message(this, QStringLiteral("提示"), QStringLiteral("数据已导出到：") + path,
                                         QMessageBox::Information);
        } else {
            showError(error);
        }
    }, Qt::SingleShotConnection);
    // Everything is captured by value because the work runs after this method has returned.
    m_exportTask->start([databaseFile, format, path](const Workbook::Control& control, QString* error) {
        return runWithOwnConnection(
            databaseFile,
            [&](const QSqlDatabase& db, QString* err) {
                return CalendarExchange::exportBlocks(CalendarStore(db), format, path, control, err);
            },
            error);
    });
}

void TfrmMemoCalendar::btExchangeClick()
{
    const QString filter = QStringLiteral("iCalendar文件 (*.ics)");
    QString error;
    if (m_import->isChecked()) {
        const QString path = FileChooser::instance().openFile(this, QStringLiteral("导入日历"), QString(), filter);
        if (path.isEmpty())
            return;
        // `now` is passed through to the import, and the counts report added, updated and skipped
        // entries.
        const auto counts = CalendarExchange::importICalendar(m_calendar.store(), path, m_calendar.now(), &error);
        if (!counts) {
            showError(error);
            return;
        }
        m_exchangePanel->hide();
        refresh();
        // Imported entries may already be due, so the reminders are checked at once.
        m_calendar.reminders().check();
        QString text = QStringLiteral("已导入%1条新备忘录，更新%2条。").arg(counts->added).arg(counts->updated);
        if (counts->skipped > 0)
            text += QStringLiteral("%1条没有开始时间，未导入。").arg(counts->skipped);
        Prompter::instance().message(this, QStringLiteral("提示"), text, QMessageBox::Information);
        return;
    }
    const QString path =
        FileChooser::instance().saveFile(this, QStringLiteral("导出日历"), QStringLiteral("备忘录.ics"), filter,
                                         QStringLiteral("ics"));
    if (path.isEmpty())
        return;
    if (!CalendarExchange::exportICalendar(m_calendar.store(), path, m_calendar.now(), &error)) {
        showError(error);
        return;
    }
    m_exchangePanel->hide();
    Prompter::instance().message(this, QStringLiteral("提示"), QStringLiteral("备忘录已导出到：") + path,
                                 QMessageBox::Information);
}
