// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "customers/ui/CustomerHooks.h"

#include <QSqlDatabase>
#include <QWidget>

class CustomerListModel;
class CustomerSearchBar;
class QAction;
class QMenu;
class QPushButton;
class QTreeView;

// The customer query page of the workspace ("客户资料查询"): customers found by a piece of name,
// number and address, newest first, with the customer actions in the context menu.
class TfrmQryCust : public QWidget
{
    Q_OBJECT
public:
    TfrmQryCust(const QSqlDatabase& db, CustomerHooks hooks, QWidget* parent = nullptr);

    CustomerSearchBar* searchBar() const { return m_search; }
    CustomerListModel* model() const { return m_model; }
    QTreeView* grid() const { return m_grid; }
    QMenu* contextMenu() const { return m_menu; }
    void prepareContextMenu();

    void btFindClick();
    void editCustomer();

private:
    int currentCustId() const;
    QString currentCustName() const;
    void printResult();

    QSqlDatabase m_db;
    CustomerHooks m_hooks;
    CustomerSearchBar* m_search = nullptr;
    QPushButton* m_print = nullptr;
    CustomerListModel* m_model = nullptr;
    QTreeView* m_grid = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_acReject = nullptr;
};
