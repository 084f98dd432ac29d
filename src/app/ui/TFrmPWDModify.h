// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QSqlDatabase>

class QLineEdit;

// The logged-in user changes his own password.
class TFrmPWDModify : public QDialog
{
    Q_OBJECT
public:
    TFrmPWDModify(QSqlDatabase db, int currentUserId, QWidget* parent = nullptr);

    void btOkClick();

private:
    QSqlDatabase m_db;
    int m_userId;
    QLineEdit* m_old = nullptr;
    QLineEdit* m_new = nullptr;
    QLineEdit* m_confirm = nullptr;
};
