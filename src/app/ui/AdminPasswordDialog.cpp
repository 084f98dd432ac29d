// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/AdminPasswordDialog.h"

#include "app/UserAccounts.h"
#include "common/ui/Prompter.h"
#include "common/ui/ViewParts.h"
#include "data/SeedData.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Builds a label, a form with the password box and its confirmation box, and a button row whose
// second button carries the given caption. Only the OK button is connected here, to btOkClick,
// which alone decides whether the dialog is accepted.
AdminPasswordDialog::AdminPasswordDialog(QSqlDatabase db, QWidget* parent)
    : QDialog(parent), m_db(std::move(db))
{
    setObjectName(QStringLiteral("AdminPasswordDialog"));
    setWindowTitle(QStringLiteral("设置管理员密码"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QStringLiteral("这是第一次启动，请为系统管理员 admin 设置登陆密码。"), this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* form = new QFormLayout;
    m_password = passwordBox(this, "edPassword");
    m_confirm = passwordBox(this, "edConfirmPassword");
    form->addRow(QStringLiteral("管理员密码："), m_password);
    form->addRow(QStringLiteral("确认密码："), m_confirm);
    layout->addLayout(form);
    const DialogButtons buttons = okCancelButtons(this, QStringLiteral("退出"));
    layout->addLayout(buttons.row);
    connect(buttons.ok, &QPushButton::clicked, this, &AdminPasswordDialog::btOkClick);
}

// Checks in a fixed order: the password rules, then that both boxes match, then storing the
// password. Each failure shows a message and returns with the dialog still open.
void AdminPasswordDialog::btOkClick()
{
    const QString caption = QStringLiteral("系统提示：");
    // Only the first box is checked against the rules. The second box can only pass by matching
    // it, so a password that breaks a rule is reported even when it was typed the same way twice.
    if (const QString problem = UserAccounts::passwordProblem(m_password->text()); !problem.isEmpty()) {
        Prompter::instance().message(this, caption, problem, QMessageBox::Warning);
        m_password->setFocus();
        return;
    }
    if (m_password->text() != m_confirm->text()) {
        Prompter::instance().message(this, caption, QStringLiteral("两次输入的密码不一致，请重新输入！"),
                                     QMessageBox::Warning);
        // Both boxes are cleared because the code cannot tell which one was mistyped.
        m_password->clear();
        m_confirm->clear();
        m_password->setFocus();
        return;
    }
    QString error;
    // When storing fails, the typed text stays in both boxes, so pressing OK again retries without
    // retyping. The message shown is whatever setAdministratorPassword wrote into `error`.
    if (!SeedData::setAdministratorPassword(m_db, m_password->text(), &error)) {
        Prompter::instance().message(this, caption, error, QMessageBox::Critical);
        return;
    }
    accept();
}
