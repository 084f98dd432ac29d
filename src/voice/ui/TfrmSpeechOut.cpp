// SPDX-License-Identifier: GPL-3.0-or-later
#include "voice/ui/TfrmSpeechOut.h"

#include "common/RowListModel.h"
#include "common/ui/Prompter.h"
#include "core/AppContext.h"
#include "core/ProgramValues.h"
#include "customers/CustomerListModel.h"
#include "customers/CustomerSearch.h"
#include "customers/exchange/CustomerGroups.h"
#include "customers/ui/CustomerGroupTree.h"
#include "voice/ui/ButtonRow.h"
#include "voice/ui/VoiceScreenText.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

// Lists outbound voice jobs in eight columns, from job id to the number that answered.
class VoiceJobListModel : public RowListModel<VoiceJobRow>
{
public:
    explicit VoiceJobListModel(QObject* parent)
        : RowListModel({QStringLiteral("编号"), QStringLiteral("客户名称"), QStringLiteral("语音文件"),
                        QStringLiteral("线路"), QStringLiteral("开始时间"), QStringLiteral("结束时间"),
                        QStringLiteral("状态"), QStringLiteral("接通号码")},
                       parent)
    {
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const VoiceJobRow* row = rowAt(index);
        if (!row || role != Qt::DisplayRole)
            return {};
        switch (index.column()) {
        case 0:
            return row->speech_id;
        case 1:
            return row->cust_name;
        case 2:
            // Column 2 shows the prompt title looked up by the job's full path. For a path not in
            // m_titles, only the file name is shown; for example, content "/a/b/notice.wav" shows
            // "notice.wav".
            return m_titles.value(row->content, QFileInfo(row->content).fileName());
        case 3:
            return row->lines;
        case 4:
            return row->start_time;
        case 5:
            return row->end_time;
        case 6:
            // The stored state is turned into display text by VoiceJobStore.
            return VoiceJobStore::stateText(row->state);
        default:
            // Column 7, and any column past it, shows acc_nbr.
            return row->acc_nbr;
        }
    }

    // Null for an index that rowAt cannot resolve; btCancelClick skips such rows.
    const VoiceJobRow* job(const QModelIndex& index) const { return rowAt(index); }
    // Prompt titles by full path: a job playing one of the voice menu's prompts shows its title.
    void setTitles(QHash<QString, QString> titles) { m_titles = std::move(titles); }

private:
    // Full path to prompt title, filled by loadPrompts.
    QHash<QString, QString> m_titles;
};

using VoiceScreenText::failure;
using VoiceScreenText::programFolder;
using VoiceScreenText::say;

// Builds three groups: whom to call (a customer group or selected customers), what to play and
// where, and the job list. The job store and the prompt library share the context's database.
TfrmSpeechOut::TfrmSpeechOut(AppContext& context, VoiceScreenHooks hooks, QWidget* parent)
    : QWidget(parent), m_context(context), m_hooks(std::move(hooks)), m_store(context.db()),
      m_library(context.db(), programFolder(context), *context.processRunner)
{
    setObjectName(QStringLiteral("frmSpeechOut"));
    setWindowTitle(QStringLiteral("语音群呼"));

    // Whom to call.
    auto* target = new QGroupBox(QStringLiteral("呼叫对象"), this);
    rbGroup = new QRadioButton(QStringLiteral("客户分组"), target);
    rbGroup->setObjectName(QStringLiteral("rbGroup"));
    rbCustomers = new QRadioButton(QStringLiteral("选中的客户"), target);
    rbCustomers->setObjectName(QStringLiteral("rbCustomers"));
    // Groups are checked first so the radio buttons match the stacked widget's first page, the
    // group tree.
    rbGroup->setChecked(true);
    m_groups = new CustomerGroupTree(context.db(), target);
    auto* customerPage = new QWidget(target);
    edSearch = new QLineEdit(customerPage);
    edSearch->setObjectName(QStringLiteral("edSearch"));
    edSearch->setPlaceholderText(QStringLiteral("客户名称或电话号码"));
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(edSearch, 1);
    addButtons(customerPage, searchRow, {{"btSearch", "查询", [this] { search(); }}});
    m_customers = new CustomerListModel(context.db(), this);
    tvCustomers = new QTreeView(customerPage);
    tvCustomers->setObjectName(QStringLiteral("tvCustomers"));
    tvCustomers->setModel(m_customers);
    tvCustomers->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tvCustomers->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto* customerLayout = new QVBoxLayout(customerPage);
    customerLayout->setContentsMargins(0, 0, 0, 0);
    customerLayout->addLayout(searchRow);
    customerLayout->addWidget(tvCustomers, 1);
    auto* pages = new QStackedWidget(target);
    pages->addWidget(m_groups);
    pages->addWidget(customerPage);
    // The two radio buttons share a parent, so they are auto-exclusive. Checking rbGroup unchecks
    // rbCustomers, and the stack returns to page 0.
    connect(rbCustomers, &QRadioButton::toggled, pages,
            [pages](bool on) { pages->setCurrentIndex(on ? 1 : 0); });
    connect(edSearch, &QLineEdit::returnPressed, this, [this] { search(); });
    auto* choice = new QHBoxLayout;
    choice->addWidget(rbGroup);
    choice->addWidget(rbCustomers);
    choice->addStretch(1);
    auto* targetLayout = new QVBoxLayout(target);
    targetLayout->addLayout(choice);
    targetLayout->addWidget(pages, 1);

    // What to play, on which lines, when.
    auto* job = new QGroupBox(QStringLiteral("群呼内容"), this);
    cbPrompt = new QComboBox(job);
    cbPrompt->setObjectName(QStringLiteral("cbPrompt"));
    lbLines = new QListWidget(job);
    lbLines->setObjectName(QStringLiteral("lbLines"));
    // Without a lineNumbers hook the list stays empty, and btCreateClick will always stop at
    // "请选择外拨线路".
    const QList<int> lines = m_hooks.lineNumbers ? m_hooks.lineNumbers() : QList<int>{};
    for (const int lineNo : lines) {
        auto* item = new QListWidgetItem(QString::number(lineNo) + QStringLiteral("号线路"), lbLines);
        // The line number is kept in UserRole; chosenLines reads it back.
        item->setData(Qt::UserRole, lineNo);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    const QDateTime now = m_context.now();
    dtStart = new QDateTimeEdit(now, job);
    dtStart->setObjectName(QStringLiteral("dtStart"));
    // The end time defaults to eight hours after the start.
    dtEnd = new QDateTimeEdit(now.addSecs(8 * 3600), job);
    dtEnd->setObjectName(QStringLiteral("dtEnd"));
    for (QDateTimeEdit* edit : {dtStart, dtEnd}) {
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
        edit->setCalendarPopup(true);
    }
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("语音文件"), cbPrompt);
    form->addRow(QStringLiteral("外拨线路"), lbLines);
    form->addRow(QStringLiteral("开始时间"), dtStart);
    form->addRow(QStringLiteral("结束时间"), dtEnd);
    auto* createRow = new QHBoxLayout;
    createRow->addStretch(1);
    addButtons(job, createRow, {{"btCreate", "创建任务", [this] { btCreateClick(); }}});
    auto* jobLayout = new QVBoxLayout(job);
    jobLayout->addLayout(form);
    jobLayout->addLayout(createRow);
    jobLayout->addStretch(1);

    // The jobs.
    auto* list = new QGroupBox(QStringLiteral("群呼任务"), this);
    m_jobs = new VoiceJobListModel(this);
    gridJobs = new QTableView(list);
    gridJobs->setObjectName(QStringLiteral("gridJobs"));
    gridJobs->setModel(m_jobs);
    gridJobs->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridJobs->setSelectionMode(QAbstractItemView::ExtendedSelection);
    gridJobs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridJobs->horizontalHeader()->setStretchLastSection(true);
    gridJobs->verticalHeader()->hide();
    auto* listButtons = new QHBoxLayout;
    listButtons->addStretch(1);
    addButtons(list, listButtons,
               {{"btCancelJobs", "取消任务", [this] { btCancelClick(); }},
                {"btRefresh", "刷新", [this] { reloadJobs(); }}});
    auto* listLayout = new QVBoxLayout(list);
    listLayout->addWidget(gridJobs, 1);
    listLayout->addLayout(listButtons);

    auto* top = new QHBoxLayout;
    top->addWidget(target, 3);
    top->addWidget(job, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 3);
    layout->addWidget(list, 2);

    // Prompts are loaded before the jobs so the titles are in place when the grid first shows
    // them.
    loadPrompts();
    reloadJobs();
}

TfrmSpeechOut::~TfrmSpeechOut() = default;

void TfrmSpeechOut::loadPrompts()
{
    QString error;
    // A read error is shown, but the combo is still filled with whatever allFiles returned.
    const QList<PromptFileRow> files = m_library.allFiles(&error);
    if (!error.isEmpty())
        say(this, failure(QStringLiteral("读取语音文件失败"), error), QMessageBox::Critical);
    cbPrompt->clear();
    QHash<QString, QString> titles;
    for (const PromptFileRow& file : files) {
        const QString path = m_library.fullPath(file.file_name);
        // The item's data is the full path. It becomes the job's content, and the same path keys
        // m_titles so the grid can show the title.
        cbPrompt->addItem(file.ch_name, path);
        titles.insert(path, file.ch_name);
    }
    m_jobs->setTitles(titles);
    // Index -1 leaves no prompt chosen, so btCreateClick asks for one until the user picks it.
    cbPrompt->setCurrentIndex(-1);
}

void TfrmSpeechOut::search()
{
    const QString text = edSearch->text().trimmed();
    CustomerCriteria criteria;
    // Digits are a part of a number, anything else a part of a name.
    if (!text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }))
        criteria.number = text;
    else
        criteria.name = text;
    // db and criteria are captured by value, so the query lambda does not refer to this function's
    // locals.
    const QSqlDatabase db = m_context.db();
    QString error;
    if (!m_customers->setQuery(
            [db, criteria] { return BuildCustomerQuery(db, criteria, CustomerOrder::NewestFirst); }, &error))
        say(this, failure(QStringLiteral("查询客户失败"), error), QMessageBox::Critical);
}

QString TfrmSpeechOut::chosenLines() const
{
    QStringList numbers;
    for (int i = 0; i < lbLines->count(); ++i)
        if (lbLines->item(i)->checkState() == Qt::Checked)
            numbers.append(lbLines->item(i)->data(Qt::UserRole).toString());
    return numbers.join(u',');
}

QList<int> TfrmSpeechOut::chosenCustomers() const
{
    QList<int> ids;
    QSet<int> seen;
    // Ids keep the selection's order and appear once each. Rows whose custId is -999 are left out.
    for (const QModelIndex& index : tvCustomers->selectionModel()->selectedRows()) {
        const int id = m_customers->custId(index);
        if (id != -999 && !seen.contains(id)) {
            seen.insert(id);
            ids.append(id);
        }
    }
    return ids;
}

// Checks run in a fixed order: prompt, lines, times, then target. The method returns true only
// when at least one job was made.
bool TfrmSpeechOut::btCreateClick()
{
    const QString content = cbPrompt->currentData().toString();
    if (content.isEmpty()) {
        say(this, QStringLiteral("请选择语音文件"));
        return false;
    }
    const QString lines = chosenLines();
    if (lines.isEmpty()) {
        say(this, QStringLiteral("请选择外拨线路"));
        return false;
    }
    const QDateTime start = dtStart->dateTime();
    const QDateTime end = dtEnd->dateTime();
    // Equal start and end times are rejected as well.
    if (end <= start) {
        say(this, QStringLiteral("结束时间必须晚于开始时间"));
        return false;
    }
    QString error;
    std::optional<int> made;
    if (rbGroup->isChecked()) {
        const std::optional<int> group = m_groups->selectedGroup();
        if (!group) {
            say(this, QStringLiteral("请选择客户分组"));
            return false;
        }
        // The chosen group plus its whole subtree. If subtree fails, made stays empty and the
        // error is reported below.
        const QList<int> groups = CustomerGroups::subtree(m_context.db(), *group, &error);
        if (error.isEmpty())
            made = m_store.createForGroups(groups, content, lines, start, end, &error);
    } else {
        const QList<int> customers = chosenCustomers();
        if (customers.isEmpty()) {
            say(this, QStringLiteral("请选择客户"));
            return false;
        }
        made = m_store.create(customers, content, lines, start, end, &error);
    }
    if (!made) {
        say(this, failure(QStringLiteral("创建任务失败"), error), QMessageBox::Critical);
        return false;
    }
    // A count of zero is reported as the group having no customers.
    if (*made == 0) {
        say(this, QStringLiteral("该分组没有客户"));
        return false;
    }
    reloadJobs();
    // Reports the number of jobs the store made, for example "已创建5个语音群呼任务".
    say(this, QStringLiteral("已创建%1个语音群呼任务").arg(*made), QMessageBox::Information);
    return true;
}

void TfrmSpeechOut::btCancelClick()
{
    QList<int> ids;
    for (const QModelIndex& index : gridJobs->selectionModel()->selectedRows())
        if (const VoiceJobRow* row = m_jobs->job(index))
            ids.append(row->speech_id);
    if (ids.isEmpty()) {
        say(this, QStringLiteral("请选择要取消的任务"));
        return;
    }
    if (!Prompter::instance().ask(this, QStringLiteral("提示"), QStringLiteral("确定要取消选中的任务吗？")))
        return;
    QString error;
    // Gives the number actually cancelled. Fewer than selected means some were skipped: for
    // example, 3 selected with 2 cancelled shows the second message with 2.
    const std::optional<int> removed = m_store.cancel(ids, &error);
    if (!removed) {
        say(this, failure(QStringLiteral("取消任务失败"), error), QMessageBox::Critical);
        return;
    }
    reloadJobs();
    say(this,
        *removed == ids.size()
            ? QStringLiteral("已取消%1个任务").arg(*removed)
            : QStringLiteral("已取消%1个任务，正在呼叫或已结束的任务不能取消").arg(*removed),
        QMessageBox::Information);
}

void TfrmSpeechOut::reloadJobs()
{
    QString error;
    // At most ListedJobs recent jobs are read. On failure the grid keeps its old rows.
    const std::optional<QList<VoiceJobRow>> rows = m_store.recent(ListedJobs, &error);
    if (!rows) {
        say(this, failure(QStringLiteral("读取群呼任务失败"), error), QMessageBox::Critical);
        return;
    }
    m_jobs->setRows(*rows);
    // Columns are resized to fit the new rows.
    gridJobs->resizeColumnsToContents();
}
