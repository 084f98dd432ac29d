// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/UserAccounts.h"

#include <QDialog>
#include <QPoint>

class ProgramValues;
class QComboBox;
class QLineEdit;
class QPushButton;

// The login dialog of the program's start. Accepted: CurrentUserId and CurrentUserName are set.
// Rejected ("退出" or the third wrong password): the program ends.
class TFrmLogin : public QDialog
{
    Q_OBJECT
public:
    TFrmLogin(QSqlDatabase db, ProgramValues& values, QWidget* parent = nullptr);

    void btLoginClick();
    void btExitClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

public slots:
    void reject() override;

private:
    void showMessage(const QString& text);

    ProgramValues& m_values;
    LoginSession m_session;
    QComboBox* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QPushButton* m_login = nullptr;
    bool m_leaving = false;
    QPoint m_dragOffset;
};
