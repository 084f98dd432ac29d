// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "customers/ui/CustomerHooks.h"

#include <QSqlDatabase>
#include <QWidget>

class CustomerListModel;
class QAction;
class QComboBox;
class QMenu;
class QPushButton;
class QTreeView;
class TfrmNewCust;

// The customer management window ("客户资料管理", a multi-document window named "frmCustInfo"):
// every customer with its numbers, a filter that narrows the list as the operator types, and the
// customer actions of its buttons and context menu.
class TfrmCustInfo : public QWidget
{
    Q_OBJECT
public:
    TfrmCustInfo(const QSqlDatabase& db, CustomerHooks hooks, QWidget* parent = nullptr);

    CustomerListModel* model() const { return m_model; }
    QTreeView* grid() const { return m_grid; }
    QMenu* contextMenu() const { return m_menu; }
    TfrmNewCust* editor() const { return m_editor; }
    // The context menu as it is when it opens (the blacklist entry's rule applied).
    void prepareContextMenu();
    // Narrows the list to customers whose name or addresses contain `text`.
    void setFilterText(const QString& text);

    void addCustomer();
    void editCustomer();
    void deleteCustomers();
    void orderForCurrent();
    void callCustomer();
    void addToDoNotRecord();
    void addToBlacklist();
    void closeWindow();

private:
    int currentCustId() const;
    void applyFilter(const QString& text);
    void rememberSearch();
    bool eventFilter(QObject* watched, QEvent* event) override;

    QSqlDatabase m_db;
    CustomerHooks m_hooks;
    CustomerListModel* m_model = nullptr;
    QTreeView* m_grid = nullptr;
    QComboBox* m_search = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_acBlacklist = nullptr;
    TfrmNewCust* m_editor = nullptr;
};
