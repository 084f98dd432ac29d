// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/ui/TfrmQryCust.h"

#include "common/ui/GridPrinter.h"
#include "common/ui/HistoryComboBox.h"
#include "common/ui/Prompter.h"
#include "common/ui/ViewParts.h"
#include "common/ui/WindowModal.h"
#include "customers/CustomerListModel.h"
#include "customers/ui/CustomerScreenParts.h"
#include "customers/ui/CustomerSearchBar.h"
#include "customers/ui/TfrmNewCust.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

// The print button stays disabled until a search succeeds. Each menu action whose hook is missing
// is still added, but marked as not yet available instead of being connected. The hooks also go to
// the grid builder, so the tree gets the same callbacks as the menu.
TfrmQryCust::TfrmQryCust(const QSqlDatabase& db, CustomerHooks hooks, QWidget* parent)
    : QWidget(parent), m_db(db), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("frmQryCust"));
    setWindowTitle(QStringLiteral("客户资料查询"));

    m_search = new CustomerSearchBar(this);
    QPushButton* find = namedButton(this, "btFind", QStringLiteral("查询(&F)"));
    m_print = namedButton(this, "btPrint", QStringLiteral("打印(&P)"));
    // Before the first successful search in btFindClick the model holds no result, so there is
    // nothing to print.
    m_print->setEnabled(false);
    auto* bar = new QHBoxLayout;
    bar->addWidget(m_search, 1);
    bar->addWidget(find);
    bar->addWidget(m_print);

    m_model = new CustomerListModel(m_db, this);
    m_grid = customerTree(this, "gridCust", m_model, m_hooks);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("pmCust"));
    // Adds an action under `name`. With an empty `run` the action goes to markNotYetAvailable
    // instead of being connected, so a missing hook still shows its entry. The action is returned
    // so that a caller can keep it, as m_acReject does.
    auto entry = [this](const char* name, const QString& caption, std::function<void()> run) {
        QAction* a = m_menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        if (run)
            connect(a, &QAction::triggered, this, std::move(run));
        else
            markNotYetAvailable(a);
        return a;
    };
    entry("acEdit", QStringLiteral("修改客户资料"), [this] { editCustomer(); });
    // This entry is wired only when the openNewOrder hook is set; otherwise an empty function is
    // passed and the entry is marked as not available.
    entry("acOrder", QStringLiteral("订餐"),
          m_hooks.openNewOrder ? std::function<void()>([this] {
              if (m_model->rowCount() > 0)
                  orderForCustomer(this, m_hooks, currentCustId());
          })
                               : std::function<void()>());
    entry("acRelated", QStringLiteral("查看相关记录"),
          m_hooks.viewRelatedRecords ? std::function<void()>([this] {
              const int id = currentCustId();
              // Both an empty result and a row with no customer (custId below zero) end the action
              // without a message.
              if (m_model->rowCount() == 0 || id < 0)
                  return;
              m_hooks.viewRelatedRecords(this, id, currentCustName());
          })
                                     : std::function<void()>());
    entry("acMemo", QStringLiteral("添加到备忘录"),
          m_hooks.addMemo ? std::function<void()>([this] {
              const int id = currentCustId();
              if (m_model->rowCount() == 0 || id < 0)
                  return;
              m_hooks.addMemo(id, currentCustName());
          })
                          : std::function<void()>());
    // The two list entries need no hook, so they are always wired. They act only when there is a
    // result and the current row resolves to a customer.
    entry("acNoRecord", QStringLiteral("加入不录音名单"), [this] {
        if (m_model->rowCount() > 0 && currentCustId() >= 0)
            addToSpecialList(
                this, m_db, currentCustId(), SpecialList::DoNotRecord,
                {QStringLiteral("该客户的所有号码都不录音?"), QStringLiteral("加入失败，请重新加入!")});
    });
    // Kept so that prepareContextMenu can enable or disable it before each popup.
    m_acReject = entry("acReject", QStringLiteral("加入拒接名单"), [this] {
        if (m_model->rowCount() > 0 && currentCustId() >= 0)
            addToSpecialList(
                this, m_db, currentCustId(), SpecialList::Blacklist,
                {QStringLiteral("拒接该客户的所有号码??"), QStringLiteral("加入失败，请重新加入!")});
    });
    // This entry only tells the user to dial from the grid's first column.
    entry("acCall", QStringLiteral("呼叫客户"), [this] {
        Prompter::instance().message(this, QStringLiteral("提示"),
                                     QStringLiteral("请点击第一列的拨号图标,然后选择号码拨出!"));
    });
    entry("acSms", QStringLiteral("发送短信"),
          m_hooks.sendSms ? std::function<void()>([this] {
              if (m_model->rowCount() > 0)
                  smsToCustomer(this, m_db, m_hooks, currentCustId());
          })
                          : std::function<void()>());
    // prepareContextMenu runs before every popup, so the reject entry reflects the hook's answer
    // at that moment. `pos` is in viewport coordinates, which is why it is mapped through the
    // viewport.
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        prepareContextMenu();
        m_menu->popup(m_grid->viewport()->mapToGlobal(pos));
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(viewTitle(QStringLiteral("客户资料查询"), this));
    layout->addLayout(bar);
    layout->addWidget(m_grid, 1);

    connect(find, &QPushButton::clicked, this, &TfrmQryCust::btFindClick);
    connect(m_search, &CustomerSearchBar::entered, this, &TfrmQryCust::btFindClick);
    connect(m_print, &QPushButton::clicked, this, &TfrmQryCust::printResult);
}

// Reached from the Find button and from the search bar's entered signal. The query builder
// captures copies of the connection and the criteria, so it does not read this widget's members
// when it runs. On failure the error is shown and the print button and history boxes are left
// unchanged.
void TfrmQryCust::btFindClick()
{
    QString error;
    const QSqlDatabase db = m_db;
    const CustomerCriteria criteria = m_search->criteria();
    if (!m_model->setQuery(
            [db, criteria] { return BuildCustomerQuery(db, criteria, CustomerOrder::NewestFirst); },
            &error)) {
        Prompter::instance().message(this, QStringLiteral("错误"), error, QMessageBox::Critical);
        return;
    }
    // Only a successful query enables printing and stores the name, number and address texts in
    // their history boxes.
    m_print->setEnabled(true);
    for (HistoryComboBox* box : {m_search->nameBox(), m_search->numberBox(), m_search->addressBox()})
        box->remember();
}

QString TfrmQryCust::currentCustName() const
{
    // A number row belongs to the customer row above it.
    const QModelIndex top =
        m_model->isPhoneRow(m_grid->currentIndex()) ? m_grid->currentIndex().parent() : m_grid->currentIndex();
    // The index is taken with no parent, so it is the top-level customer row. Example: the current
    // index is the second number under customer row 3; its parent is row 3, and the Name cell of
    // row 3 is returned.
    return m_model->index(top.row(), CustomerListModel::Name).data().toString();
}

int TfrmQryCust::currentCustId() const
{
    // Callers treat a negative id as meaning no customer.
    return m_model->custId(m_grid->currentIndex());
}

void TfrmQryCust::prepareContextMenu()
{
    // When there is no hook, the optional is empty.
    const std::optional<bool> rejects = m_hooks.firstLineRejects ? m_hooks.firstLineRejects() : std::nullopt;
    // This parses as (rows > 0 && rejects.has_value()) ? *rejects : true. The hook's answer
    // decides only when there is a result and the hook gave an answer; in every other case the
    // entry is enabled.
    m_acReject->setEnabled(m_model->rowCount() > 0 && rejects.has_value() ? *rejects : true);
}

// Opens the editor modally on the current customer. If startEdit fails, nothing is shown. On
// Accepted the model refreshes, so the grid shows the edited data.
void TfrmQryCust::editCustomer()
{
    const int id = currentCustId();
    if (m_model->rowCount() == 0 || id < 0)
        return;
    TfrmNewCust editor(m_db, m_hooks, this);
    if (!editor.startEdit(id))
        return;
    if (execWindowModal(editor) == QDialog::Accepted)
        m_model->refresh();
}

void TfrmQryCust::printResult()
{
    // The model loads rows on demand, so every remaining batch is fetched first; otherwise the
    // printout would cover only the rows loaded so far.
    while (m_model->canFetchMore({}))
        m_model->fetchMore({});
    QPrinter printer;
    GridPrinter::setUpPage(&printer);
    QPrintPreviewDialog preview(&printer, this);
    // The preview emits paintRequested whenever it needs pages; each time, the whole model is
    // drawn under the page title.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) {
        GridPrinter::printGrid(m_model, QStringLiteral("客户资料查询"), p);
    });
    // The printer and the preview live on the stack and end with this method, after
    // execWindowModal returns.
    execWindowModal(preview);
}
