// SPDX-License-Identifier: GPL-3.0-or-later
#include "sms/ui/TFrmAddPhone.h"

#include "common/ui/Prompter.h"
#include "common/ui/ViewParts.h"
#include "customers/CustomerMobiles.h"
#include "customers/ui/CustomerGroupTree.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Column-0 items of the customer table carry the customer id under this role; listCustomers sets
// it and addCustomer reads it back to look up that customer's mobile numbers.
constexpr int CustIdRole = Qt::UserRole;

// Builds a read-only table with one column per caption. It selects whole rows, one at a time,
// shows no row numbers and stretches its last column to the table's width.
QTableWidget* table(QWidget* parent, const char* name, const QStringList& captions)
{
    auto* t = new QTableWidget(0, int(captions.size()), parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setHorizontalHeaderLabels(captions);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}
} // namespace

TFrmAddPhone::TFrmAddPhone(const QSqlDatabase& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("FrmAddPhone"));
    setWindowTitle(QStringLiteral("选择收信人"));

    auto* groupBox = new QGroupBox(QStringLiteral("请选择客户分组"), this);
    m_groups = new CustomerGroupTree(m_db, groupBox);
    // Choosing recipients creates no groups.
    if (auto* add = m_groups->findChild<QPushButton*>(QStringLiteral("btAddGroup")))
        add->hide();
    QPushButton* refresh = namedButton(groupBox, "btRefresh", QStringLiteral("刷新"));
    auto* groupLayout = new QVBoxLayout(groupBox);
    groupLayout->addWidget(m_groups, 1);
    groupLayout->addWidget(refresh);

    auto* customerBox = new QGroupBox(QStringLiteral("客户列表"), this);
    m_customers = table(customerBox, "lvCustomers", {QStringLiteral("客户名称"), QString()});
    auto* customerLayout = new QVBoxLayout(customerBox);
    customerLayout->addWidget(m_customers);

    QPushButton* one = namedButton(this, "btAdd", QStringLiteral(">"));
    // This button has the same object name "btAddGroup" as the group tree's hidden button. The
    // findChild lookup above searches only under m_groups and runs before this button exists, so
    // it is left visible.
    QPushButton* group = namedButton(this, "btAddGroup", QStringLiteral(">>"));
    QPushButton* all = namedButton(this, "btAddAll", QStringLiteral("加入所有客户"));
    auto* middle = new QVBoxLayout;
    middle->addStretch(1);
    middle->addWidget(one);
    middle->addWidget(group);
    middle->addWidget(all);
    middle->addStretch(1);

    auto* chosenBox = new QWidget(this);
    m_chosen = table(chosenBox, "lvChosen", {QStringLiteral("客户名称"), QStringLiteral("客户手机")});
    m_delete = namedButton(chosenBox, "btDelete", QStringLiteral("删除"));
    QPushButton* clear = namedButton(chosenBox, "btClear", QStringLiteral("清空"));
    auto* chosenButtons = new QHBoxLayout;
    chosenButtons->addWidget(m_delete);
    chosenButtons->addWidget(clear);
    chosenButtons->addStretch(1);
    auto* chosenLayout = new QVBoxLayout(chosenBox);
    chosenLayout->setContentsMargins(0, 0, 0, 0);
    chosenLayout->addWidget(new QLabel(QStringLiteral("已选收信人："), chosenBox));
    chosenLayout->addWidget(m_chosen, 1);
    chosenLayout->addLayout(chosenButtons);

    QPushButton* ok = namedButton(this, "btOK", QStringLiteral("确定"));
    QPushButton* cancel = namedButton(this, "btCancel", QStringLiteral("取消"));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(ok);
    bottom->addWidget(cancel);

    auto* body = new QHBoxLayout;
    // The stretch factors 2, 2 and 3 give the group tree and the customer list equal widths and
    // the chosen list the widest share; the middle button column takes only the width it needs.
    body->addWidget(groupBox, 2);
    body->addWidget(customerBox, 2);
    body->addLayout(middle);
    body->addWidget(chosenBox, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(bottom);
    resize(820, 480);

    connect(m_groups, &CustomerGroupTree::selectionChanged, this, &TFrmAddPhone::listCustomers);
    // The reload rebuilds the tree, so the first group is selected again. The customer table is
    // then rebuilt directly, which also leaves it empty when the tree has no groups.
    connect(refresh, &QPushButton::clicked, this, [this] {
        m_groups->reload();
        if (m_groups->tree()->topLevelItemCount() > 0)
            m_groups->tree()->setCurrentItem(m_groups->tree()->topLevelItem(0));
        listCustomers();
    });
    // currentRow() is -1 when no row is current; addCustomer then finds no item and does nothing.
    connect(one, &QPushButton::clicked, this, [this] { addCustomer(m_customers->currentRow()); });
    connect(group, &QPushButton::clicked, this, &TFrmAddPhone::addGroup);
    connect(all, &QPushButton::clicked, this, &TFrmAddPhone::addEveryone);
    // Removes the current row of the chosen list; Delete is enabled only while that list has a
    // selection.
    connect(m_delete, &QPushButton::clicked, this, [this] {
        m_chosen->removeRow(m_chosen->currentRow());
        updateButtons();
    });
    connect(clear, &QPushButton::clicked, this, [this] {
        m_chosen->setRowCount(0);
        updateButtons();
    });
    connect(m_chosen, &QTableWidget::itemSelectionChanged, this, &TFrmAddPhone::updateButtons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Selecting the first group on opening shows its customers at once. updateButtons then
    // disables Delete, since the chosen list starts empty.
    if (m_groups->tree()->topLevelItemCount() > 0)
        m_groups->tree()->setCurrentItem(m_groups->tree()->topLevelItem(0));
    listCustomers();
    updateButtons();
}

// Rebuilds the customer table for the selected group. Rows are cleared first, so the table stays
// empty when no group is selected. Each row gets the name with its customer id in column 0 and an
// "添加" button in column 1.
void TFrmAddPhone::listCustomers()
{
    m_customers->setRowCount(0);
    const std::optional<int> group = m_groups->selectedGroup();
    if (!group)
        return;
    const QList<CustomerMobiles::CustomerEntry> list = CustomerMobiles::customersOfGroup(m_db, *group);
    m_customers->setRowCount(int(list.size()));
    for (int i = 0; i < list.size(); ++i) {
        auto* item = new QTableWidgetItem(list.at(i).name);
        item->setData(CustIdRole, list.at(i).custId);
        m_customers->setItem(i, 0, item);
        auto* add = new QPushButton(QStringLiteral("添加"), m_customers);
        // The lambda keeps the item rather than i and asks item->row() on each click, so the
        // button adds whichever row its item is in at that moment.
        connect(add, &QPushButton::clicked, this, [this, item] { addCustomer(item->row()); });
        m_customers->setCellWidget(i, 1, add);
    }
    // Making the first customer current lets ">" add it without a click in the table.
    if (!list.isEmpty())
        m_customers->setCurrentCell(0, 0);
}

// Compares trimmed text, so " 13800000000" matches a stored "13800000000". Rows are checked in
// order until one matches.
bool TFrmAddPhone::contains(const QString& number) const
{
    for (int i = 0; i < m_chosen->rowCount(); ++i)
        if (m_chosen->item(i, 1)->text().trimmed() == number.trimmed())
            return true;
    return false;
}

// Each number is checked against the list as it grows, so a number given twice in one call is
// added once and reported once. For {"1", "2", "1"}, two rows are added and {"1"} is returned.
// Name and number are stored trimmed.
QStringList TFrmAddPhone::append(const QString& name, const QStringList& numbers)
{
    QStringList already;
    for (const QString& number : numbers) {
        if (contains(number)) {
            already << number;
            continue;
        }
        const int row = m_chosen->rowCount();
        m_chosen->insertRow(row);
        m_chosen->setItem(row, 0, new QTableWidgetItem(name.trimmed()));
        m_chosen->setItem(row, 1, new QTableWidgetItem(number.trimmed()));
    }
    updateButtons();
    return already;
}

void TFrmAddPhone::addCustomer(int row)
{
    QTableWidgetItem* item = m_customers->item(row, 0);
    if (!item)
        return;
    const QString name = item->text().trimmed();
    // The customer id comes from the role set by listCustomers; toInt() gives 0 when the item
    // holds no id.
    const QStringList numbers = CustomerMobiles::ofCustomer(m_db, item->data(CustIdRole).toInt());
    // A customer without mobile numbers adds nothing and gets a warning that names the customer.
    if (numbers.isEmpty()) {
        Prompter::instance().message(
            this, QStringLiteral("提示"),
            name + QStringLiteral("没有移动电话号码！\r\r\n请检查该客户电话列表并设置正确的号码类型!"),
            QMessageBox::Warning);
        return;
    }
    // Numbers not yet listed are still added. The note only says that at least one of this
    // customer's numbers was already in the list.
    if (!append(name, numbers).isEmpty())
        Prompter::instance().message(this, QStringLiteral("提示"),
                                     name + QStringLiteral("已在收信人列表中！"), QMessageBox::Information);
}

void TFrmAddPhone::addGroup()
{
    const std::optional<int> group = m_groups->selectedGroup();
    if (!group)
        return;
    // Each recipient brings one number. Numbers already in the list are skipped without a message,
    // unlike in addCustomer.
    for (const CustomerMobiles::Recipient& r : CustomerMobiles::ofGroup(m_db, *group))
        append(r.name, {r.number});
}

void TFrmAddPhone::addEveryone()
{
    // Same as addGroup, but over every customer; numbers already listed are skipped silently.
    for (const CustomerMobiles::Recipient& r : CustomerMobiles::ofEveryone(m_db))
        append(r.name, {r.number});
}

void TFrmAddPhone::updateButtons()
{
    // Delete removes the current row, so it is enabled only while some item of the chosen list is
    // selected.
    m_delete->setEnabled(!m_chosen->selectedItems().isEmpty());
}

QStringList TFrmAddPhone::chosenNumbers() const
{
    QStringList numbers;
    // Column 1 holds the numbers, already trimmed by append.
    for (int i = 0; i < m_chosen->rowCount(); ++i)
        numbers << m_chosen->item(i, 1)->text();
    return numbers;
}
