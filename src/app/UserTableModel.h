// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/UserAccounts.h"

#include <QAbstractTableModel>
#include <QSqlDatabase>
#include <QVector>

class Clock;

// The grid of the user management dialog. Rows are edited in memory and stored one at a time
// (submitRow) through the rules of UserManagerRules, like a form that posts its current row.
// The password column shows a mask when a password exists and takes a new password; it never
// holds a stored one.
class UserTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        NameColumn,
        PasswordColumn,
        RemarkColumn,
        CreateTimeColumn,
        UpdateTimeColumn,
        ColumnCount
    };
    static constexpr const char* PasswordMask = "******";

    UserTableModel(QSqlDatabase db, Clock& clock, QObject* parent = nullptr);

    // Reads every user and the next user_id.
    bool load(QString* error);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Appends an empty row being inserted; returns its index.
    int appendUser();
    bool isPending(int row) const;
    // Stores the row when it is new or changed. `messages` receives what the user must be told
    // (a refusal, a renamed user, a database error). False when the row could not be stored.
    bool submitRow(int row, QStringList* messages);
    // Stores every new or changed row; false when one could not be stored.
    bool submitAll(QStringList* messages);
    // Forgets the changes of a row; a row being inserted disappears.
    void revertRow(int row);
    // Deletes the row (a row never stored is simply dropped). False with the message when refused.
    bool deleteUser(int row, QString* message);

    // For tests and the screen: the user_id of a stored row.
    std::optional<int> userId(int row) const;

private:
    enum class State
    {
        Clean,
        Inserted,
        Modified
    };
    struct Entry
    {
        UserRow row;
        UserRow original;
        State state = State::Clean;
    };

    QSqlDatabase m_db;
    UserManagerRules m_rules;
    QVector<Entry> m_entries;
};
