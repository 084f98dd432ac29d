// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/ui/TfrmCustInfo.h"

#include "common/ui/Prompter.h"
#include "common/ui/ViewParts.h"
#include "common/ui/WindowModal.h"
#include "core/UserRights.h"
#include "customers/CustomerListModel.h"
#include "customers/CustomerSearch.h"
#include "customers/ui/CustomerScreenParts.h"
#include "customers/ui/TfrmNewCust.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
// The columns every customer-list query selects, passed to BuildCustomerFilter.
const QString kListColumns =
    QStringLiteral("cust_id, cust_name, sex, addr, addr2, company_addr, nationality");
} // namespace

// A single hidden TfrmNewCust is reused for both adding and editing. The constructor builds the
// search box, the button row from a table, the context menu and the tree. It ends by applying an
// empty filter, so the list is filled before the first keystroke.
TfrmCustInfo::TfrmCustInfo(const QSqlDatabase& db, CustomerHooks hooks, QWidget* parent)
    : QWidget(parent), m_db(db), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("frmCustInfo"));
    setWindowTitle(QStringLiteral("客户资料管理"));
    // Closing the window destroys it together with its children, including the editor, the model
    // and the menu.
    setAttribute(Qt::WA_DeleteOnClose);

    m_editor = new TfrmNewCust(m_db, m_hooks, this);
    m_editor->hide();

    m_search = new QComboBox(this);
    m_search->setObjectName(QStringLiteral("edSearch"));
    makeHistoryBox(m_search);
    m_search->setMinimumWidth(260);
    m_search->lineEdit()->setPlaceholderText(QStringLiteral("搜索客户"));
    m_search->setToolTip(QStringLiteral("请输入姓名,地址,或街道模糊查询"));
    // The filter on the search line edit lets rememberSearch record the text when focus leaves the
    // box.
    m_search->lineEdit()->installEventFilter(this);

    struct ButtonSpec
    {
        const char* name;
        QString caption;
        QString hint;
        void (TfrmCustInfo::*slot)();
    };
    // Each entry gives the object name, caption, tooltip and slot of one button; the loop below
    // creates and connects them in this order.
    const ButtonSpec specs[] = {
        {"btAdd", QStringLiteral("增加"), QStringLiteral("新增客户资料"), &TfrmCustInfo::addCustomer},
        {"btDelete", QStringLiteral("删除"), QStringLiteral("删除客户资料"), &TfrmCustInfo::deleteCustomers},
        {"btEdit", QStringLiteral("修改"), QStringLiteral("修改客户资料"), &TfrmCustInfo::editCustomer},
        {"btOrder", QStringLiteral("订餐"), QString(), &TfrmCustInfo::orderForCurrent},
        {"btClose", QStringLiteral("关闭"), QString(), &TfrmCustInfo::closeWindow},
    };
    auto* top = new QHBoxLayout;
    top->addWidget(viewTitle(QStringLiteral("客户资料管理"), this));
    top->addStretch();
    top->addWidget(m_search);
    for (const ButtonSpec& spec : specs) {
        QPushButton* b = namedButton(this, spec.name, spec.caption);
        b->setToolTip(spec.hint);
        connect(b, &QPushButton::clicked, this, spec.slot);
        top->addWidget(b);
        // The member-pointer comparison singles out the order button. It is still connected, but
        // without an openNewOrder hook it is marked not yet available.
        if (spec.slot == &TfrmCustInfo::orderForCurrent && !m_hooks.openNewOrder)
            markNotYetAvailable(b);
    }

    m_model = new CustomerListModel(m_db, this);
    m_grid = customerTree(this, "gridCust", m_model, m_hooks);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("pmCust"));
    // Creates one menu action. Without a slot it is marked not yet available; the SMS and exchange
    // entries undo that by enabling it and clearing its tooltip when their hook is set.
    auto entry = [this](const char* name, const QString& caption, void (TfrmCustInfo::*slot)()) {
        QAction* a = m_menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        if (slot)
            connect(a, &QAction::triggered, this, slot);
        else
            markNotYetAvailable(a);
        return a;
    };
    // An exchange wizard from the hooks; customers it changed show at once.
    auto exchange = [this, entry](const char* name, const QString& caption, std::function<bool(QWidget*)> open) {
        QAction* a = entry(name, caption, nullptr);
        if (open) {
            a->setEnabled(true);
            a->setToolTip(QString());
            connect(a, &QAction::triggered, this, [this, open] {
                if (open(this))
                    applyFilter(m_search->currentText());
            });
        }
        return a;
    };
    entry("acAdd", QStringLiteral("新增客户"), &TfrmCustInfo::addCustomer);
    entry("acDelete", QStringLiteral("删除客户"), &TfrmCustInfo::deleteCustomers);
    entry("acEdit", QStringLiteral("修改资料"), &TfrmCustInfo::editCustomer);
    entry("acCall", QStringLiteral("呼叫客户"), &TfrmCustInfo::callCustomer);
    QAction* sms = entry("acSms", QStringLiteral("发送短信"), nullptr);
    if (m_hooks.sendSms) {
        sms->setEnabled(true);
        sms->setToolTip(QString());
        connect(sms, &QAction::triggered, this, [this] {
            // Does nothing on an empty list.
            if (m_model->rowCount() > 0)
                smsToCustomer(this, m_db, m_hooks, currentCustId());
        });
    }
    QAction* noRecord =
        entry("acNoRecord", QStringLiteral("加入不录音名单"), &TfrmCustInfo::addToDoNotRecord);
    m_acBlacklist = entry("acBlacklist", QStringLiteral("加入黑名单"), &TfrmCustInfo::addToBlacklist);
    exchange("acImport", QStringLiteral("导入客户资料"), m_hooks.importCustomers);
    QAction* exportEntry = exchange("acExport", QStringLiteral("导出客户资料"), m_hooks.exportCustomers);
    QAction* sync = exchange("acSync", QStringLiteral("同步通讯录联系人(vCard)"), m_hooks.syncContacts);
    // Without a way to know the user nobody is known, and nobody known is no administrator.
    if (!m_hooks.currentUserId || !UserRights::isAdministratorId(m_hooks.currentUserId()))
        for (QAction* a : {noRecord, m_acBlacklist, exportEntry, sync})
            a->setVisible(false);
    // prepareContextMenu runs before every popup, so the blacklist entry reflects the first line's
    // state at that moment. The position is mapped from the viewport because item views report
    // context-menu positions in viewport coordinates.
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        prepareContextMenu();
        m_menu->popup(m_grid->viewport()->mapToGlobal(pos));
    });
    connect(m_grid, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        // Double-clicking a customer row opens the editor; phone rows are ignored here.
        if (!m_model->isPhoneRow(index))
            editCustomer();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);

    // Every change of the search text re-queries, so the list narrows as the operator types.
    connect(m_search, &QComboBox::currentTextChanged, this, &TfrmCustInfo::applyFilter);
    applyFilter(QString());
}

void TfrmCustInfo::setFilterText(const QString& text)
{
    m_search->setEditText(text);
    applyFilter(text);
}

// The query builder gets copies of the database handle and the text, so it holds no reference to
// this widget. If setQuery fails, its error is shown as a critical message.
void TfrmCustInfo::applyFilter(const QString& text)
{
    QString error;
    const QSqlDatabase db = m_db;
    if (!m_model->setQuery([db, text] { return BuildCustomerFilter(db, text, kListColumns); }, &error))
        Prompter::instance().message(this, QStringLiteral("错误"), error, QMessageBox::Critical);
}

// Adds the text to the drop-down only when it is not blank and not already listed. The signal
// blocker stops addItem and setEditText from emitting currentTextChanged and re-running the
// filter, and setEditText keeps the typed text in the box.
void TfrmCustInfo::rememberSearch()
{
    const QString text = m_search->currentText();
    if (!text.trimmed().isEmpty() && m_search->findText(text) < 0) {
        const QSignalBlocker block(m_search);
        m_search->addItem(text);
        m_search->setEditText(text);
    }
}

bool TfrmCustInfo::eventFilter(QObject* watched, QEvent* event)
{
    // Only FocusOut of the search line edit is acted on. Every event is still passed to the base
    // class, so none is consumed.
    if (watched == m_search->lineEdit() && event->type() == QEvent::FocusOut)
        rememberSearch();
    return QWidget::eventFilter(watched, event);
}

int TfrmCustInfo::currentCustId() const
{
    // Callers treat a negative id as "no customer".
    return m_model->custId(m_grid->currentIndex());
}

// The entry is enabled when the list is empty, when the hook is missing, or when the hook returns
// no value. Otherwise it follows the answer: with rows present and firstLineRejects giving false,
// the entry is disabled.
void TfrmCustInfo::prepareContextMenu()
{
    // The blacklist only matters when the first line rejects blacklisted callers.
    const std::optional<bool> rejects = m_hooks.firstLineRejects ? m_hooks.firstLineRejects() : std::nullopt;
    if (m_model->rowCount() > 0 && rejects.has_value())
        m_acBlacklist->setEnabled(*rejects);
    else
        m_acBlacklist->setEnabled(true);
}

// Clears the editor for a new customer; the list is refreshed only when the editor is accepted.
void TfrmCustInfo::addCustomer()
{
    m_editor->startNew();
    if (execWindowModal(*m_editor) == QDialog::Accepted)
        m_model->refresh();
}

// Opens nothing when no customer is current (negative id) or when startEdit refuses the id.
void TfrmCustInfo::editCustomer()
{
    const int id = currentCustId();
    if (id < 0 || !m_editor->startEdit(id))
        return;
    if (execWindowModal(*m_editor) == QDialog::Accepted)
        m_model->refresh();
}

// Collects the ids of the selected customer rows, skipping phone rows, and falls back to the
// current customer. It returns quietly when both are empty.
void TfrmCustInfo::deleteCustomers()
{
    QList<int> ids;
    for (const QModelIndex& index : m_grid->selectionModel()->selectedRows())
        if (!m_model->isPhoneRow(index))
            ids << m_model->custId(index);
    if (ids.isEmpty() && currentCustId() >= 0)
        ids << currentCustId();
    if (ids.isEmpty())
        return;
    if (!Prompter::instance().ask(this, QStringLiteral("确认"), QStringLiteral("确定要删除客户资料吗？")))
        return;
    QString error;
    if (!CustomerRecords::remove(m_db, ids, &error))
        Prompter::instance().message(this, QStringLiteral("错误"), error, QMessageBox::Critical);
    // Refreshes even after a failed removal, so the list matches what the database holds.
    m_model->refresh();
}

void TfrmCustInfo::orderForCurrent()
{
    // Does nothing on an empty list.
    if (m_model->rowCount() > 0)
        orderForCustomer(this, m_hooks, currentCustId());
}

void TfrmCustInfo::callCustomer()
{
    // Only tells the operator to dial from the icon in the first column; nothing is dialled from
    // here.
    Prompter::instance().message(this, QStringLiteral("提示"),
                                 QStringLiteral("请点击第一列的拨号图标,然后选择号码拨出!"));
}

void TfrmCustInfo::addToDoNotRecord()
{
    // Both list actions need a non-empty list and a current customer id of zero or more. They
    // differ only in the list and the texts they pass to addToSpecialList.
    if (m_model->rowCount() > 0 && currentCustId() >= 0)
        addToSpecialList(this, m_db, currentCustId(), SpecialList::DoNotRecord,
                         {QStringLiteral("该客户的所有号码都不录音??"), QStringLiteral("加入失败，请重新加入！")});
}

void TfrmCustInfo::addToBlacklist()
{
    if (m_model->rowCount() > 0 && currentCustId() >= 0)
        addToSpecialList(this, m_db, currentCustId(), SpecialList::Blacklist,
                         {QStringLiteral("拒接该客户的所有号码??"), QStringLiteral("加入失败，请重新加入！")});
}

void TfrmCustInfo::closeWindow()
{
    // Inside a multi-document frame the frame is closed, so the subwindow goes with it; otherwise
    // this widget closes itself. The showWorkspace hook runs afterwards in both cases, when it is
    // set.
    if (QWidget* frame = parentWidget(); frame && frame->inherits("QMdiSubWindow"))
        frame->close();
    else
        close();
    if (m_hooks.showWorkspace)
        m_hooks.showWorkspace();
}
