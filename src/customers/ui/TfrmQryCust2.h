// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "customers/ui/CustomerHooks.h"

#include <QDialog>
#include <QSqlDatabase>

class CustomerListModel;
class CustomerSearchBar;
class QLabel;
class QTreeView;

// The customer picker ("查询客户资料") with which a call window attaches the caller's number to
// an existing customer. Created once per call window and kept, with its last result, between uses.
class TfrmQryCust2 : public QDialog
{
    Q_OBJECT
public:
    TfrmQryCust2(const QSqlDatabase& db, CustomerHooks hooks, QWidget* parent = nullptr);

    // Shows the picker for `number`; on OK with a customer in the result the number is attached
    // to it. True when a number was attached.
    bool pickFor(const QString& number);

    // The number passed in, shown in the status bar.
    void setNumber(const QString& number);
    // The customer of the current result row when the dialog last closed; -999 before any.
    int pickedCustId() const { return m_picked; }
    CustomerSearchBar* searchBar() const { return m_search; }
    CustomerListModel* model() const { return m_model; }
    QTreeView* grid() const { return m_grid; }

    void btFindClick();
    // Closing: picks the current row, and on OK attaches the number. Returns what it attached.
    bool finish(bool ok);

private:
    QSqlDatabase m_db;
    CustomerHooks m_hooks;
    QString m_number;
    int m_picked = -999;
    CustomerSearchBar* m_search = nullptr;
    CustomerListModel* m_model = nullptr;
    QTreeView* m_grid = nullptr;
    QLabel* m_numberLabel = nullptr;
};
