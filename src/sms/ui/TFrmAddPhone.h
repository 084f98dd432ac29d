// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QSqlDatabase>
#include <QStringList>

class CustomerGroupTree;
class QPushButton;
class QTableWidget;

// "选择收信人": customers by group, each with its mobile numbers, into a chosen list (name and
// number) that never holds one number twice.
class TFrmAddPhone : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmAddPhone(const QSqlDatabase& db, QWidget* parent = nullptr);

    // The numbers of the chosen list, in its order.
    QStringList chosenNumbers() const;
    CustomerGroupTree* groups() const { return m_groups; }
    QTableWidget* customers() const { return m_customers; }
    QTableWidget* chosen() const { return m_chosen; }

    // "添加" of a customer row, or ">" for the current one.
    void addCustomer(int row);
    // ">>": every mobile number of the chosen group; "加入所有客户": of every customer.
    void addGroup();
    void addEveryone();

private:
    void listCustomers();
    // Appends what is not in the list yet; the numbers that were.
    QStringList append(const QString& name, const QStringList& numbers);
    bool contains(const QString& number) const;
    void updateButtons();

    QSqlDatabase m_db;
    CustomerGroupTree* m_groups = nullptr;
    QTableWidget* m_customers = nullptr;
    QTableWidget* m_chosen = nullptr;
    QPushButton* m_delete = nullptr;
};
