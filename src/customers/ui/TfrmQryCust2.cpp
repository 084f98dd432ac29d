// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/ui/TfrmQryCust2.h"

#include "common/ui/HistoryComboBox.h"
#include "common/ui/Prompter.h"
#include "common/ui/ViewParts.h"
#include "common/ui/WindowModal.h"
#include "customers/CustomerListModel.h"
#include "customers/CustomerRecords.h"
#include "customers/ui/CustomerScreenParts.h"
#include "customers/ui/CustomerSearchBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeView>
#include <QVBoxLayout>

// Builds a picker. The grid gets empty hooks, and a double-click accepts the dialog the same way
// OK does.
TfrmQryCust2::TfrmQryCust2(const QSqlDatabase& db, CustomerHooks hooks, QWidget* parent)
    : QDialog(parent), m_db(db), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("frmQryCust2"));
    setWindowTitle(QStringLiteral("查询客户资料"));

    m_search = new CustomerSearchBar(this);
    QPushButton* find = namedButton(this, "btFind", QStringLiteral("查询(&F)"));
    // With auto-default off, Return in the search bar runs a search instead of pressing a dialog
    // button and closing the picker.
    find->setAutoDefault(false);
    auto* bar = new QHBoxLayout;
    bar->addWidget(m_search, 1);
    bar->addWidget(find);

    m_model = new CustomerListModel(m_db, this);
    // The picker only picks: its number rows are not dialled from here.
    m_grid = customerTree(this, "gridCust", m_model, CustomerHooks{});

    QPushButton* ok = namedButton(this, "btOk", QStringLiteral("确定(&Y)"));
    QPushButton* cancel = namedButton(this, "btCancel", QStringLiteral("取消(&C)"));
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    m_numberLabel = new QLabel(this);
    m_numberLabel->setObjectName(QStringLiteral("lbNumber"));
    status->addWidget(m_numberLabel);
    status->addWidget(
        new QLabel(QStringLiteral("操作提示：在查询结果中双击某客户，可将号码加入到该客户的电话列表"), this), 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(viewTitle(QStringLiteral("客户资料查询"), this));
    layout->addLayout(bar);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    layout->addWidget(status);
    resize(820, 480);

    connect(find, &QPushButton::clicked, this, &TfrmQryCust2::btFindClick);
    connect(m_search, &CustomerSearchBar::entered, this, &TfrmQryCust2::btFindClick);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The double-clicked row is already current, so finish picks that row.
    connect(m_grid, &QTreeView::doubleClicked, this, &QDialog::accept);
}

void TfrmQryCust2::setNumber(const QString& number)
{
    m_number = number;
    // Only the label shows the number; m_number is what finish attaches.
    m_numberLabel->setText(QStringLiteral("号码:") + number);
}

void TfrmQryCust2::btFindClick()
{
    QString error;
    const QSqlDatabase db = m_db;
    const CustomerCriteria criteria = m_search->criteria();
    // No order argument is passed, so BuildCustomerQuery's default order applies. On failure the
    // error is shown and nothing else changes.
    if (!m_model->setQuery([db, criteria] { return BuildCustomerQuery(db, criteria); }, &error)) {
        Prompter::instance().message(this, QStringLiteral("错误"), error, QMessageBox::Critical);
        return;
    }
    m_search->nameBox()->remember();
    m_search->numberBox()->remember();
    // Making the first row current lets OK pick it at once, without a click.
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, 0));
}

bool TfrmQryCust2::finish(bool ok)
{
    // The pick is recorded before `ok` is checked, so cancelling also updates pickedCustId.
    m_picked = m_model->custId(m_grid->currentIndex());
    // Nothing is attached on cancel, when no row resolves to a customer, or when the number is
    // empty or only spaces.
    if (!ok || m_picked < 0 || m_number.trimmed().isEmpty())
        return false;
    QString error;
    if (!CustomerRecords::attachNumber(m_db, m_picked, m_number, &error)) {
        Prompter::instance().message(this, QStringLiteral("错误"), error, QMessageBox::Critical);
        return false;
    }
    return true;
}

void TfrmQryCust2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Focus moves to the number box each time the dialog is shown.
    m_search->numberBox()->setFocus();
}

bool TfrmQryCust2::pickFor(const QString& number)
{
    setNumber(number);
    // Sets the number, shows the dialog modally, and then lets finish decide from the way it
    // closed.
    const bool ok = execWindowModal(*this) == QDialog::Accepted;
    return finish(ok);
}
