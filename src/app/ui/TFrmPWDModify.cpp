// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/TFrmPWDModify.h"

#include "app/UserAccounts.h"
#include "common/ui/Prompter.h"
#include "common/ui/ViewParts.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The dialog only collects the three entries; every check is done by UserAccounts::changePassword
// for this user id.
TFrmPWDModify::TFrmPWDModify(QSqlDatabase db, int currentUserId, QWidget* parent)
    : QDialog(parent), m_db(std::move(db)), m_userId(currentUserId)
{
    setObjectName(QStringLiteral("FrmPWDModify"));
    setWindowTitle(QStringLiteral("更改密码"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_old = passwordBox(this, "edOldPassword");
    m_new = passwordBox(this, "edNewPassword");
    m_confirm = passwordBox(this, "edConfirmPassword");
    form->addRow(QStringLiteral("旧密码："), m_old);
    form->addRow(QStringLiteral("新密码："), m_new);
    form->addRow(QStringLiteral("确认新密码："), m_confirm);
    layout->addLayout(form);
    const DialogButtons buttons = okCancelButtons(this, QStringLiteral("取消"));
    layout->addLayout(buttons.row);
    // Only OK is connected here; the dialog closes only after a successful change.
    connect(buttons.ok, &QPushButton::clicked, this, &TFrmPWDModify::btOkClick);
}

void TFrmPWDModify::btOkClick()
{
    using Result = UserAccounts::PasswordChange::Result;
    // All three entries are passed untrimmed, and the result decides which boxes are kept.
    const auto change =
        UserAccounts::changePassword(m_db, m_userId, m_old->text(), m_new->text(), m_confirm->text());
    const QString caption = QStringLiteral("系统提示：");
    switch (change.result) {
    case Result::Changed:
        Prompter::instance().message(this, caption, change.message, QMessageBox::Information);
        accept();
        return;
    case Result::OldPasswordWrong:
        // A wrong old password keeps the new entries and sends focus to the old password box.
        Prompter::instance().message(this, caption, change.message, QMessageBox::Critical);
        m_old->setFocus();
        return;
    case Result::ConfirmationMismatch:
    case Result::NewPasswordRefused:
        // A mismatch or a refused password clears both new boxes, so the user types them again
        // from the start.
        Prompter::instance().message(this, caption, change.message, QMessageBox::Critical);
        m_new->clear();
        m_confirm->clear();
        m_new->setFocus();
        return;
    case Result::Failed:
        // On failure the dialog stays open with every entry left as it was.
        Prompter::instance().message(this, caption, change.message, QMessageBox::Critical);
        return;
    }
}
