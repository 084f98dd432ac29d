// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/ui/CustomerGroupTree.h"

#include "common/ui/Prompter.h"
#include "common/ui/ViewParts.h"
#include "customers/exchange/CustomerGroups.h"

#include <QHBoxLayout>
#include <QInputDialog>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Item data role holding the group id of each tree item; selection, expansion and the lookup after
// an add all read it back.
constexpr int GroupRole = Qt::UserRole;
// Item data role saying whether the item's child groups have been fetched; addItem sets it false
// and fill sets it true, so each item queries the database once until refilled.
constexpr int LoadedRole = Qt::UserRole + 1;
} // namespace

CustomerGroupTree::CustomerGroupTree(const QSqlDatabase& db, QWidget* parent) : QWidget(parent), m_db(db)
{
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("tvGroups"));
    m_tree->setHeaderHidden(true);
    QPushButton* add = namedButton(this, "btAddGroup", QStringLiteral("新建分组"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(add);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree, 1);
    layout->addLayout(buttons);

    // The first expansion of an item fetches its child groups; later expansions reuse the items
    // already there.
    connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        if (!item->data(0, LoadedRole).toBool())
            fill(item, item->data(0, GroupRole).toInt());
    });
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &CustomerGroupTree::selectionChanged);
    connect(add, &QPushButton::clicked, this, &CustomerGroupTree::addGroup);
    // At construction only the top-level groups are loaded; deeper levels wait for expansion.
    reload();
}

void CustomerGroupTree::reload()
{
    // clear deletes every item, so all expansion state and loaded flags start over.
    m_tree->clear();
    fill(nullptr, CustomerGroups::TopLevel);
}

QTreeWidgetItem* CustomerGroupTree::addItem(QTreeWidgetItem* parent, int id, const QString& name)
{
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
    item->setText(0, name);
    item->setData(0, GroupRole, id);
    item->setData(0, LoadedRole, false);
    // Asks the database per item whether it has children, so the expand mark shows before any
    // child is loaded.
    item->setChildIndicatorPolicy(CustomerGroups::hasChildren(m_db, id) ? QTreeWidgetItem::ShowIndicator
                                                                       : QTreeWidgetItem::DontShowIndicator);
    return item;
}

void CustomerGroupTree::fill(QTreeWidgetItem* parent, int parentGroup)
{
    // A parent's old children are deleted first so a refill after an add shows no duplicates; the
    // top level is not cleared here, which is why reload clears the tree before calling.
    if (parent) {
        qDeleteAll(parent->takeChildren());
        parent->setData(0, LoadedRole, true);
    }
    for (const CustomerGroup& g : CustomerGroups::children(m_db, parentGroup))
        addItem(parent, g.id, g.name);
}

std::optional<int> CustomerGroupTree::selectedGroup() const
{
    const QList<QTreeWidgetItem*> items = m_tree->selectedItems();
    if (items.isEmpty())
        return std::nullopt;
    // Only the first selected item counts.
    return items.first()->data(0, GroupRole).toInt();
}

QString CustomerGroupTree::selectedName() const
{
    const QList<QTreeWidgetItem*> items = m_tree->selectedItems();
    return items.isEmpty() ? QString() : items.first()->text(0);
}

void CustomerGroupTree::selectGroup(int group)
{
    // Searches only the top level, so a nested group id leaves the selection unchanged; if several
    // items match, the last one becomes current.
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        if (m_tree->topLevelItem(i)->data(0, GroupRole).toInt() == group)
            m_tree->setCurrentItem(m_tree->topLevelItem(i));
}

void CustomerGroupTree::addGroup()
{
    // The parent is taken from the selection before the dialog opens; with nothing selected the
    // group goes to the top level.
    const std::optional<int> parentGroup = selectedGroup();
    bool ok = false;
    const QString name = QInputDialog::getText(this, QStringLiteral("新建分组"),
                                               parentGroup ? QStringLiteral("在“%1”下新建分组：").arg(selectedName())
                                                           : QStringLiteral("新建分组："),
                                               QLineEdit::Normal, QString(), &ok);
    // Only Cancel stops here; an empty name is still handed to create, and a refusal shows the
    // error text it fills in.
    if (!ok)
        return;
    QString error;
    const std::optional<int> id =
        CustomerGroups::create(m_db, name, parentGroup.value_or(CustomerGroups::TopLevel), &error);
    if (!id) {
        Prompter::instance().message(this, QStringLiteral("提示"), error, QMessageBox::Warning);
        return;
    }
    // Refilling the parent replaces its children with a fresh list that includes the new group;
    // the expand mark is forced on because the parent now has a child.
    QTreeWidgetItem* parent = parentGroup ? m_tree->selectedItems().first() : nullptr;
    if (parent) {
        fill(parent, *parentGroup);
        parent->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        parent->setExpanded(true);
    } else {
        // A top-level add rebuilds the whole tree, collapsing any expanded group.
        reload();
    }
    // Several groups may share a name, so the items found by the trimmed name are filtered by the
    // new id; only loaded items are searched.
    const QList<QTreeWidgetItem*> found = m_tree->findItems(name.trimmed(), Qt::MatchExactly | Qt::MatchRecursive);
    for (QTreeWidgetItem* item : found)
        if (item->data(0, GroupRole).toInt() == *id)
            m_tree->setCurrentItem(item);
}
