// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "customers/ui/ExchangeWizard.h"

struct AppContext;
class CustomerGroupTree;
class QLineEdit;
class QRadioButton;
class QTreeWidget;

// "通讯录数据同步": customers to an address-book file (vCard) that phones and desktop address
// books import, or the contacts of such a file into the customers. Out: a group tree, each
// customer with its group path as the contact's category. In: the file's categories as a tree;
// the chosen one and those below it are imported, groups made as the categories say.
class TfrmSyncOut : public ExchangeWizard
{
    Q_OBJECT
public:
    explicit TfrmSyncOut(AppContext& context, QWidget* parent = nullptr);

    QRadioButton* exportChoice() const { return m_toFile; }
    QRadioButton* importChoice() const { return m_fromFile; }
    CustomerGroupTree* groupTree() const { return m_groups; }
    QLineEdit* fileBox() const { return m_file; }
    QTreeWidget* folderTree() const { return m_folders; }
    // Reads the categories of the file in the file box into the folder tree.
    bool loadFolders();

signals:
    void syncFinished(bool ok);

protected:
    void showSummary() override;
    void runAction() override;

private:
    bool exporting() const;
    QString chosenFolder() const;
    void finish(bool ok, const QString& error, const QString& success);

    AppContext& m_context;
    QRadioButton* m_toFile = nullptr;
    QRadioButton* m_fromFile = nullptr;
    QWidget* m_groupPage = nullptr;
    QWidget* m_filePage = nullptr;
    CustomerGroupTree* m_groups = nullptr;
    QLineEdit* m_file = nullptr;
    QTreeWidget* m_folders = nullptr;
};
