// SPDX-License-Identifier: GPL-3.0-or-later
#include "voice/ui/TfrmSetPin.h"

#include "common/ui/Prompter.h"
#include "common/ui/ViewParts.h"
#include "voice/MailboxDirectory.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmSetPin::TfrmSetPin(const QString& boxName, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSetPin"));
    setWindowTitle(QStringLiteral("设置密码: ") + boxName);
    edPin = passwordBox(this, "edPin");
    edPinAgain = passwordBox(this, "edPinAgain");
    // Both entries are limited to 32 characters.
    for (QLineEdit* e : {edPin, edPinAgain})
        e->setMaxLength(32);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("新密码"), edPin);
    form->addRow(QStringLiteral("确认密码"), edPinAgain);
    const DialogButtons buttons = okCancelButtons(this, QStringLiteral("取消"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons.row);
    connect(buttons.ok, &QPushButton::clicked, this, &TfrmSetPin::btOkClick);
}

QString TfrmSetPin::pin() const
{
    // The text is returned exactly as typed, not trimmed.
    return edPin->text();
}

void TfrmSetPin::btOkClick()
{
    QString why;
    // Both entries must match first, so pinProblem only ever judges a PIN that was confirmed.
    if (edPin->text() != edPinAgain->text())
        why = QStringLiteral("两次输入的密码不一致，请重新输入");
    else
        why = MailboxDirectory::pinProblem(edPin->text());
    if (!why.isEmpty()) {
        Prompter::instance().message(this, QStringLiteral("提示"), why, QMessageBox::Warning);
        // Only the confirmation is cleared; the first entry stays, for the user to type again.
        edPinAgain->clear();
        return;
    }
    accept();
}
