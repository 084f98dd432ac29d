// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/ui/TfrmQryCall.h"
#include "common/ui/DateRangeQueryBar.h"

#include "common/Clock.h"
#include "common/ui/GridLayoutFile.h"
#include "common/ui/GridPrinter.h"
#include "common/ui/HistoryComboBox.h"
#include "common/ui/Prompter.h"
#include "common/ui/ViewParts.h"
#include "common/ui/WindowModal.h"
#include "core/AppContext.h"
#include "core/ProgramValues.h"
#include "core/UserRights.h"
#include "customers/NumberLocation.h"
#include "customers/ui/TfrmNewCust.h"
#include "telephony/CallLogModel.h"
#include "telephony/CallLogRepository.h"
#include "telephony/ui/TfrmPlayVoice.h"

#include <QAction>
#include <QColor>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

// The quick filter over the rows read so far, and the row colours: missed incoming calls on
// yellow, outgoing calls on white, the others in the grid's own style.
class CallLogFilter : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // Trims first, so text of spaces alone counts as no filter. invalidateFilter then re-runs
    // filterAcceptsRow over every source row.
    void setText(const QString& text)
    {
        m_text = text.trimmed();
        invalidateFilter();
    }
    // footerText uses this to choose between the proxy's row count and the model's total.
    bool isActive() const { return !m_text.isEmpty(); }

    // Only BackgroundRole is changed, and the missed check comes first, so a row flagged both
    // missed and outgoing is yellow. Rows with neither flag, and every other role, go to the base
    // class, which takes the value from the source model.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::BackgroundRole) {
            if (index.data(CallLogModel::MissedRole).toBool())
                return QColor(Qt::yellow);
            if (index.data(CallLogModel::OutgoingRole).toBool())
                return QColor(Qt::white);
        }
        return QSortFilterProxyModel::data(index, role);
    }

protected:
    // Case-insensitive substring match on the customer name or the number. For example, "138"
    // keeps any row whose call_tel contains 138. A null row from rowAt is dropped. The static_cast
    // relies on the source being the CallLogModel set in buildUi.
    bool filterAcceptsRow(int sourceRow, const QModelIndex&) const override
    {
        if (m_text.isEmpty())
            return true;
        const auto* row = static_cast<const CallLogModel*>(sourceModel())->rowAt(sourceRow);
        return row && (row->cust_name.contains(m_text, Qt::CaseInsensitive) ||
                       row->call_tel.contains(m_text, Qt::CaseInsensitive));
    }

private:
    QString m_text;
};

namespace {

// Used only for the two dates of the printed title.
const QString DateFormat = QStringLiteral("yyyy-MM-dd");

} // namespace

// The today page is set to today..tomorrow and queried at once. The history page gets the seven
// days up to today, for example the 3rd to the 10th when today is the 10th, and runs no query
// until the user asks.
TfrmQryCall::TfrmQryCall(AppContext& context, Mode mode, CallLogHooks hooks, QWidget* parent)
    : QWidget(parent), m_context(context), m_mode(mode), m_hooks(std::move(hooks))
{
    setObjectName(mode == Mode::Today ? QStringLiteral("frmQryCallToday") : QStringLiteral("frmQryCall"));
    setWindowTitle(mode == Mode::Today ? QStringLiteral("今日通话记录") : QStringLiteral("通话记录查询"));
    // Must run before the dates are set, because it creates m_start and m_end.
    buildUi();
    const QDate day = today();
    if (m_mode == Mode::Today) {
        m_start->setDate(day);
        m_end->setDate(day.addDays(1));
        btFindClick();
    } else {
        m_start->setDate(day.addDays(-7));
        m_end->setDate(day);
    }
}

TfrmQryCall::~TfrmQryCall() = default;

// Every date decision in the view (initial range, refresh, deletion) uses the context's clock.
QDate TfrmQryCall::today() const
{
    return m_context.now().date();
}

// The hook wins when set. Otherwise it falls back to the program folder, or to an empty string
// when the context has no program values.
QString TfrmQryCall::recordingsFolder() const
{
    if (m_hooks.recordingsFolder)
        return m_hooks.recordingsFolder();
    return m_context.values ? m_context.values->ProgramFolder : QString();
}

void TfrmQryCall::buildUi()
{
    // The grid shows the proxy, not the model. Every view index must therefore pass through
    // m_filter->mapToSource before rowAt, as currentRow, visibleRow and selectedRows do.
    m_model = new CallLogModel(m_context.db(), this);
    m_filter = new CallLogFilter(this);
    m_filter->setSourceModel(m_model);
    m_grid = readOnlyGrid(this, "gridCall", m_filter, QAbstractItemView::ExtendedSelection);
    m_grid->setColumnHidden(CallLogModel::Line, true);
    m_grid->setToolTip(QStringLiteral("点击右键弹出菜单"));
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    m_grid->horizontalHeader()->setSectionsMovable(true);
    m_grid->setColumnWidth(CallLogModel::Time, 150);
    // The footer is refreshed from three signals: the model's total changing, rows appended to the
    // proxy, and a full reset after a new query.
    connect(m_grid, &QTableView::doubleClicked, this, [this] { viewDetails(); });
    connect(m_model, &CallLogModel::totalChanged, this, [this] { updateFooter(); });
    connect(m_filter, &QAbstractItemModel::rowsInserted, this, [this] { updateFooter(); });
    connect(m_filter, &QAbstractItemModel::modelReset, this, [this] { updateFooter(); });
    m_footer = new QLabel(this);
    m_footer->setObjectName(QStringLiteral("lbTotal"));

    auto* queryPanel = new DateRangeQueryBar(
        this, [this] { btFindClick(); }, [this] { printGrid(); });
    m_start = queryPanel->start;
    m_end = queryPanel->end;
    m_name = queryPanel->name;
    m_number = queryPanel->number;
    m_print = queryPanel->printButton;
    // Stays disabled until a query succeeds, when runQuery enables it.
    m_print->setEnabled(false);

    m_quick = new HistoryComboBox(this);
    m_quick->setObjectName(QStringLiteral("cbQuick"));
    m_quick->lineEdit()->setPlaceholderText(QStringLiteral("快速搜索"));
    m_quick->setToolTip(QStringLiteral("请输入客户名,或电话查询"));
    m_quick->setMinimumWidth(200);
    // Each keystroke re-filters at once; the text enters the combo's history only when editing
    // finishes.
    connect(m_quick, &QComboBox::editTextChanged, this, &TfrmQryCall::applyQuickFilter);
    connect(m_quick->lineEdit(), &QLineEdit::editingFinished, m_quick, &HistoryComboBox::remember);

    m_header = new QLabel(this);
    m_header->setObjectName(QStringLiteral("lbHeader"));
    QFont headerFont = m_header->font();
    headerFont.setBold(true);
    headerFont.setPointSizeF(headerFont.pointSizeF() + 4);
    m_header->setFont(headerFont);
    auto* top = new QHBoxLayout;
    top->addWidget(m_header, 1);
    top->addWidget(m_quick);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(queryPanel);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_footer);
    // Today mode hides the date bar and keeps the quick filter. History mode does the opposite and
    // uses a fixed header. The today header is set per query in runQuery.
    if (m_mode == Mode::Today) {
        queryPanel->hide();
    } else {
        m_header->setText(QStringLiteral("通话记录查询"));
        m_quick->hide();
    }

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("pmCall"));
    m_menu->setToolTipsVisible(true);
    // Each action gets an object name so menuEntry and prepareContextMenu can find it later. A
    // null member pointer leaves the action unconnected, so a lambda can be attached instead.
    auto entry = [this](const char* name, const QString& caption, void (TfrmQryCall::*run)()) {
        QAction* a = m_menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        if (run)
            connect(a, &QAction::triggered, this, run);
        return a;
    };
    entry("acDetail", QStringLiteral("查看详细信息"), &TfrmQryCall::viewDetails);
    entry("acPlay", QStringLiteral("播放电话录音"), &TfrmQryCall::playRecording);
    m_menu->addSeparator();
    entry("acAddCust", QStringLiteral("添加客户资料"), &TfrmQryCall::addCustomer);
    entry("acEditCust", QStringLiteral("修改客户资料"), &TfrmQryCall::editCustomer);
    entry("acMemo", QStringLiteral("添加到备忘录"), &TfrmQryCall::addToMemo);
    m_menu->addSeparator();
    entry("acDial", QStringLiteral("自动拨号"), &TfrmQryCall::dialBack);
    entry("acSms", QStringLiteral("发送短信"), &TfrmQryCall::sendSms);
    m_menu->addSeparator();
    entry("acNoRecord", QStringLiteral("加入不录音名单"), &TfrmQryCall::addToNoRecordList);
    entry("acBlack", QStringLiteral("加入黑名单"), &TfrmQryCall::addToBlacklist);
    m_menu->addSeparator();
    entry("acDelete", QStringLiteral("删除通话记录"), &TfrmQryCall::deleteCalls);
    // Moves to the new day after midnight, and otherwise reads the day's rows again (calls
    // changed by other screens).
    QAction* refresh = entry("acRefresh", QStringLiteral("刷新"), nullptr);
    // If the start date is still today, the same criteria are read again. Otherwise refreshToday
    // moves both dates to the new day and runs the query.
    connect(refresh, &QAction::triggered, this, [this] {
        if (m_start->date() == today())
            reload();
        else
            refreshToday();
    });
    refresh->setVisible(m_mode == Mode::Today);
    // The enabled states are recomputed at each right click because they depend on the row that
    // currentRow picks at that moment.
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        prepareContextMenu();
        m_menu->popup(m_grid->viewport()->mapToGlobal(pos));
    });
    // Gives the actions valid states before any right click, for callers that use contextMenu() or
    // menuEntry directly.
    prepareContextMenu();
}

// Returns null for a name not created in buildUi; the enable lambda in prepareContextMenu
// dereferences the result without a check.
QAction* TfrmQryCall::menuEntry(const char* name) const
{
    return m_menu->findChild<QAction*>(QString::fromLatin1(name));
}

void TfrmQryCall::prepareContextMenu()
{
    // May be the first visible row when the grid has no current index; null only when no row
    // passes the filter.
    const CallLogRow* row = currentRow();
    const bool any = row != nullptr;
    const auto enable = [this](const char* name, bool on, const QString& hint = {}) {
        QAction* a = menuEntry(name);
        a->setEnabled(on);
        a->setToolTip(hint);
    };
    enable("acDetail", any && m_hooks.showDetails);
    enable("acPlay", any && row->if_record == 1);
    // cust_id -999 selects adding over editing, so for any row exactly one of these two entries is
    // enabled.
    enable("acAddCust", any && row->cust_id == -999);
    enable("acEditCust", any && row->cust_id != -999);
    // Entries whose hook is missing carry the not-yet-available hint as their tooltip; the others
    // get an empty tooltip.
    enable("acMemo", any && m_hooks.addMemo, m_hooks.addMemo ? QString() : notYetAvailableHint());
    enable("acDial", any && m_hooks.dial);
    enable("acSms", any && m_hooks.sendSms, m_hooks.sendSms ? QString() : notYetAvailableHint());
    enable("acNoRecord", any);
    // An empty hook and an empty optional both count as "does not reject", so blacklisting stays
    // disabled in either case.
    const std::optional<bool> rejects = m_hooks.firstLineRejects ? m_hooks.firstLineRejects() : std::nullopt;
    enable("acBlack", any && rejects.value_or(false));
    // Depends only on administrator rights, not on a row; deleteCalls checks the selection itself.
    enable("acDelete", UserRights::isAdministrator(m_context.values));
}

void TfrmQryCall::btFindClick()
{
    CallLogCriteria criteria;
    criteria.start = m_start->date();
    criteria.end = m_end->date();
    criteria.name = m_name->text();
    criteria.number = m_number->text();
    runQuery(criteria);
    // The texts are remembered even when runQuery reported an error.
    m_name->remember();
    m_number->remember();
}

void TfrmQryCall::runQuery(const CallLogCriteria& criteria)
{
    QString error;
    // The today list is short and filtered on the spot: it holds all its rows.
    if (!m_model->setCriteria(criteria, &error, m_mode == Mode::Today)) {
        // On failure the header, the print button and the menu states keep their previous values.
        Prompter::instance().message(this, QStringLiteral("错误"), error, QMessageBox::Critical);
        return;
    }
    if (m_mode == Mode::Today) {
        // The header shows the start day as year, month and day, without leading zeros.
        m_header->setText(criteria.start.toString(QStringLiteral("yyyy年M月d日")) +
                          QStringLiteral(" 通话记录"));
    }
    m_print->setEnabled(true);
    prepareContextMenu();
}

void TfrmQryCall::reload()
{
    // Does nothing while the model's criteria hold no valid start date.
    if (m_model->criteria().start.isValid())
        runQuery(m_model->criteria());
}

void TfrmQryCall::refreshToday()
{
    const QDate day = today();
    // The early return makes the periodic refresh cost nothing during the same day.
    if (m_start->date() == day)
        return;
    m_start->setDate(day);
    m_end->setDate(day.addDays(1));
    btFindClick();
}

void TfrmQryCall::addLoggedCall(const CallRecord& record)
{
    // The model decides whether the row belongs to its range. The footer follows through the
    // rowsInserted and totalChanged connections.
    m_model->addCall(CallLogRow::fromRecord(record));
}

void TfrmQryCall::applyQuickFilter(const QString& text)
{
    m_filter->setText(text);
    // Called directly, because a filter change alone need not emit rowsInserted or modelReset.
    updateFooter();
}

void TfrmQryCall::updateFooter()
{
    m_footer->setText(footerText());
}

QString TfrmQryCall::footerText() const
{
    // With a quick filter, this counts the proxy rows that pass it. Without one, it reports the
    // model's totalRows instead of the proxy's count.
    const int rows = m_filter->isActive() ? m_filter->rowCount() : m_model->totalRows();
    return QStringLiteral("总数:") + QString::number(rows);
}

QString TfrmQryCall::printTitle() const
{
    return m_start->date().toString(DateFormat) + QStringLiteral("至") + m_end->date().toString(DateFormat) +
           QStringLiteral(" 的通话记录");
}

int TfrmQryCall::visibleRows() const
{
    return m_filter->rowCount();
}

const CallLogRow* TfrmQryCall::visibleRow(int row) const
{
    // Converts a view row to the source row through the proxy, so the quick filter and sort order
    // are respected.
    return m_model->rowAt(m_filter->mapToSource(m_filter->index(row, 0)).row());
}

const CallLogRow* TfrmQryCall::currentRow() const
{
    QModelIndex index = m_grid->currentIndex();
    // Without a current index, the first visible row stands in, so the menu actions then act on
    // it.
    if (!index.isValid() && m_filter->rowCount() > 0)
        index = m_filter->index(0, 0);
    if (!index.isValid())
        return nullptr;
    return m_model->rowAt(m_filter->mapToSource(index).row());
}

QList<CallLogRow> TfrmQryCall::selectedRows() const
{
    QList<CallLogRow> rows;
    // Rows are copied, so the list stays usable after deleteCalls triggers reload; null rows from
    // rowAt are skipped.
    for (const QModelIndex& index : m_grid->selectionModel()->selectedRows())
        if (const CallLogRow* row = m_model->rowAt(m_filter->mapToSource(index).row()))
            rows << *row;
    return rows;
}

void TfrmQryCall::viewDetails()
{
    const CallLogRow* row = currentRow();
    if (!row || !m_hooks.showDetails)
        return;
    // Copied before the modal hook runs, so the values stay fixed even if the model changes while
    // that window is open.
    const CallLogRow call = *row;
    const TfrmInCall::Settled settled = m_hooks.showDetails(
        this, TfrmInCall::LoggedCall{call.call_id, call.call_tel, call.call_type, call.cust_id});
    QString error;
    // The customer that the details window settled on is written back to the call. A write failure
    // is shown, and the list is read again in either case.
    if (!CallLog::setCustomer(m_context.db(), call.call_id, settled.custId, settled.custName, &error))
        Prompter::instance().message(this, QStringLiteral("错误"), error, QMessageBox::Critical);
    reload();
}

void TfrmQryCall::playRecording()
{
    const CallLogRow* row = currentRow();
    if (!row || row->if_record != 1)
        return;
    // Uses recordingsFolder, so a folder moved by the telephone settings is followed.
    playCallRecording(this, recordingsFolder(), *row);
}

void TfrmQryCall::addCustomer()
{
    const CallLogRow* row = currentRow();
    if (!row || row->cust_id != -999)
        return;
    const CallLogRow call = *row;
    TfrmNewCust editor(m_context.db(), m_hooks.customers, this);
    editor.startNewWithNumber(call.call_tel);
    if (execWindowModal(editor) != QDialog::Accepted)
        return; // the editor stores nothing until its save
    QString error;
    // Links the call to the customer just saved, then reload shows the new name.
    if (!CallLog::setCustomer(m_context.db(), call.call_id, editor.customer().cust_id,
                              editor.customer().cust_name, &error))
        Prompter::instance().message(this, QStringLiteral("错误"), error, QMessageBox::Critical);
    reload();
}

void TfrmQryCall::addToMemo()
{
    const CallLogRow* row = currentRow();
    if (!row || !m_hooks.addMemo)
        return;
    const CallLogRow call = *row;
    // A call with a known customer passes its id and name; otherwise a null QVariant and an empty
    // name are passed. The remark serves as both caption and message.
    const bool known = call.cust_id != -999;
    m_hooks.addMemo(call.remark, call.remark, known ? QVariant(call.cust_id) : QVariant(),
                    known ? call.cust_name : QString());
}

void TfrmQryCall::editCustomer()
{
    const CallLogRow* row = currentRow();
    if (!row || row->cust_id == -999)
        return;
    const CallLogRow call = *row;
    TfrmNewCust editor(m_context.db(), m_hooks.customers, this);
    bool gone = false;
    // startEdit fails either because the customer no longer exists (gone set) or for a reason the
    // editor reports itself.
    if (!editor.startEdit(call.cust_id, &gone)) {
        if (gone) // otherwise the editor has shown why it could not read the customer
            Prompter::instance().message(this, QStringLiteral("提示"), QStringLiteral("该客户资料已不存在！"),
                                         QMessageBox::Warning);
        return;
    }
    if (execWindowModal(editor) != QDialog::Accepted)
        return;
    // The call's stored name is rewritten only while the editor still holds the same customer id;
    // reload runs either way.
    if (editor.customer().cust_id == call.cust_id) {
        QString error;
        if (!CallLog::setCustomer(m_context.db(), call.call_id, call.cust_id, editor.customer().cust_name,
                                  &error))
            Prompter::instance().message(this, QStringLiteral("错误"), error, QMessageBox::Critical);
    }
    reload();
}

void TfrmQryCall::dialBack()
{
    const CallLogRow* row = currentRow();
    if (row && m_hooks.dial)
        m_hooks.dial(row->call_tel);
}

void TfrmQryCall::sendSms()
{
    const CallLogRow* row = currentRow();
    if (row && m_hooks.sendSms)
        m_hooks.sendSms(this, {row->call_tel.trimmed()});
}

void TfrmQryCall::addToSpecialList(SpecialList list, const QString& question)
{
    const CallLogRow* row = currentRow();
    if (!row)
        return;
    // Copied before the modal question, which can let the model change. A failed add shows a fixed
    // message instead of the error text.
    const CallLogRow call = *row;
    if (!Prompter::instance().ask(this, QStringLiteral("提示"), question))
        return;
    QString error;
    if (!CallLog::addNumberToSpecialList(m_context.db(), call.call_tel, call.cust_id, call.cust_name, list,
                                         &error)) {
        Prompter::instance().message(this, QStringLiteral("错误"), QStringLiteral("加入失败，请重新加入！"),
                                     QMessageBox::Critical);
        return;
    }
    Prompter::instance().message(this, QStringLiteral("提示"), QStringLiteral("成功加入"));
}

void TfrmQryCall::addToNoRecordList()
{
    addToSpecialList(SpecialList::DoNotRecord, QStringLiteral("与该号码的通话以后都不录音??"));
}

void TfrmQryCall::addToBlacklist()
{
    // This method is public and may be called without the menu's enabled state, so the hook's
    // answer is checked again here.
    const std::optional<bool> rejects = m_hooks.firstLineRejects ? m_hooks.firstLineRejects() : std::nullopt;
    if (!rejects.value_or(false))
        return;
    addToSpecialList(SpecialList::Blacklist, QStringLiteral("该号码的来电将被自动拒接??"));
}

void TfrmQryCall::deleteCalls()
{
    // Checked again here for the same reason: callers may skip the disabled menu entry.
    if (!UserRights::isAdministrator(m_context.values)) {
        Prompter::instance().message(this, QStringLiteral("提示"), UserRights::adminOnlyMessage(),
                                     QMessageBox::Warning);
        return;
    }
    const QList<CallLogRow> rows = selectedRows();
    if (rows.isEmpty())
        return;
    if (!Prompter::instance().ask(this, QStringLiteral("确认"), QStringLiteral("确定要删除通话记录吗？")))
        return;
    QString error;
    QStringList refused;
    // Returns nullopt on failure. Otherwise it returns whether the deletion touched today's calls,
    // measured against this view's clock. Recording files it would not remove are listed in
    // refused.
    const std::optional<bool> today =
        CallLog::deleteCalls(m_context.db(), recordingsFolder(), rows, this->today(), &error, &refused);
    if (!today) {
        Prompter::instance().message(this, QStringLiteral("错误"), error, QMessageBox::Critical);
        return;
    }
    // This view is reloaded before todayChanged is fired, and the missing-file warning comes last,
    // after the lists are current.
    reload();
    if (*today && m_hooks.todayChanged)
        m_hooks.todayChanged();
    if (!refused.isEmpty())
        Prompter::instance().message(
            this, QStringLiteral("警告"),
            QStringLiteral("通话记录已删除。以下文件不在录音文件夹中，没有删除：\n") + refused.join(u'\n'),
            QMessageBox::Warning);
}

void TfrmQryCall::printGrid()
{
    // Loads the model's full result into the grid before the preview. The quick filter, which sits
    // on the proxy, still narrows what is printed.
    m_model->fetchAll();
    GridPrinter::previewGrid(m_grid, printTitle(), this);
}

void TfrmQryCall::restoreLayout(const QString& path)
{
    // Restore and save use the same section name, so the two must be changed together.
    GridLayoutFile::restore(m_grid->horizontalHeader(), path, QStringLiteral("gridCall"));
}

void TfrmQryCall::saveLayout(const QString& path) const
{
    GridLayoutFile::save(m_grid->horizontalHeader(), path, QStringLiteral("gridCall"));
}
