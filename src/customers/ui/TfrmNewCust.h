// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "customers/CustomerRecords.h"
#include "customers/ui/CustomerHooks.h"

#include <QDialog>
#include <QSqlDatabase>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

// The customer editor: the customer's visible fields, its numbers, and its orders and order
// statistics pages. Everything is edited in memory and written by "保存(&S)" in one transaction
// (customer and numbers together), so a cancelled or failed edit leaves the database as it was.
class TfrmNewCust : public QDialog
{
    Q_OBJECT
public:
    TfrmNewCust(const QSqlDatabase& db, CustomerHooks hooks, QWidget* parent = nullptr);

    // A new customer (caption "新增客户资料", placeholder id -1000, no numbers), first page shown.
    void startNew();
    // A new customer with one number already in the list (a caller turned into a customer), typed
    // mobile or fixed by the number's start.
    void startNewWithNumber(const QString& number);
    // An existing customer (caption "修改客户资料") with its numbers; false when it is gone
    // (*gone set) or could not be read. A read error is shown here and the editor is left as it
    // was: editing without the numbers would delete them on save.
    bool startEdit(int custId, bool* gone = nullptr);

    // The customer as last saved (its real id after a successful save of a new one).
    const CustomerRecord& customer() const { return m_customer; }
    // The numbers as the grid holds them now, edits included.
    QList<CustomerNumber> phones() const;

    // The phone list's buttons and the dialog's own, for the screens and tests that drive them.
    void btAddPhoneClick();
    void btDeletePhoneClick();
    void btSavePhoneClick();
    void btCancelPhoneClick();
    void btSaveClick();
    void btCancelClick();

    // Every way out but saving (Cancel, Esc, the close box) asks "确定不保存吗？" first; No keeps
    // the editor open with its input.
    void reject() override;

private:
    void buildUi();
    void setPhones(const QList<CustomerNumber>& phones);
    void appendPhoneRow(const CustomerNumber& phone);
    CustomerNumber phoneAt(int row) const;
    void writePhoneRow(int row, const CustomerNumber& phone);
    int phoneRowCount() const;
    void dialRow(int row);
    void pageShown(int index);
    void collectFields();
    void print();

    QSqlDatabase m_db;
    CustomerHooks m_hooks;
    CustomerRecord m_customer;
    QList<CustomerNumber> m_committed; // per grid row: the row as last saved; cancel goes back to it
    QList<bool> m_rowSaved;           // whether the row was ever saved (an unsaved new row is dropped)
    QList<QPair<int, QString>> m_attributes;

    QLineEdit* m_name = nullptr;
    QComboBox* m_sex = nullptr;
    QLineEdit* m_addr = nullptr;
    QLineEdit* m_addr2 = nullptr;
    QLineEdit* m_companyAddr = nullptr;
    QLineEdit* m_nationality = nullptr;
    QLineEdit* m_remark = nullptr;
    QTabWidget* m_pages = nullptr;
    QTableWidget* m_phoneGrid = nullptr;
    QWidget* m_ordersPage = nullptr;
    QWidget* m_statisticsPage = nullptr;
    QWidget* m_smsPage = nullptr;
};
