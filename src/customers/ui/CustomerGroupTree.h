// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSqlDatabase>
#include <QWidget>
#include <optional>

class QTreeWidget;
class QTreeWidgetItem;

// The customer groups as a tree that loads a group's children when it is opened (a group with
// children shows its expand mark before), with "新建分组" below the chosen group: a new shop has
// no group yet, and an import needs one to put its customers in.
class CustomerGroupTree : public QWidget
{
    Q_OBJECT
public:
    CustomerGroupTree(const QSqlDatabase& db, QWidget* parent = nullptr);

    // The chosen group; empty when none is chosen.
    std::optional<int> selectedGroup() const;
    QString selectedName() const;
    void selectGroup(int group); // a top-level group, for tests and defaults
    QTreeWidget* tree() const { return m_tree; }
    void reload();
    // Asks for a name and creates the group below the chosen one (at the top with none chosen).
    void addGroup();

signals:
    void selectionChanged();

private:
    void fill(QTreeWidgetItem* parent, int parentGroup);
    QTreeWidgetItem* addItem(QTreeWidgetItem* parent, int id, const QString& name);

    QSqlDatabase m_db;
    QTreeWidget* m_tree = nullptr;
};
