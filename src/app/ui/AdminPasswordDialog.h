// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QSqlDatabase>

class QLineEdit;

// Asked once, on the first start of a new database: the administrator's password, typed twice.
// Until it is set nobody can log in.
class AdminPasswordDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AdminPasswordDialog(QSqlDatabase db, QWidget* parent = nullptr);

    void btOkClick();

private:
    QSqlDatabase m_db;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_confirm = nullptr;
};
