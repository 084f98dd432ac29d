// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/ui/CategoryNameDialog.h"

#include "common/ui/Prompter.h"
#include "common/ui/ViewParts.h"
#include "common/ui/WindowModal.h"
#include "orders/catalogue/ProductCategories.h"

#include <QDialog>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QVBoxLayout>

std::optional<QString> askCategoryName(QWidget* parent)
{
    // The dialog lives on the stack and owns its layouts and field, so all are destroyed on
    // return.
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("frmCustGroup"));
    dialog.setWindowTitle(QString::fromUtf8(ProductCategories::NewCategoryCaption));
    auto* layout = new QVBoxLayout(&dialog);
    auto* form = new QFormLayout;
    auto* name = new QLineEdit(&dialog);
    name->setObjectName(QStringLiteral("edtName"));
    // The field takes at most 50 characters.
    name->setMaxLength(50);
    form->addRow(QStringLiteral("名称："), name);
    layout->addLayout(form);
    const DialogButtons buttons = okCancelButtons(&dialog, QStringLiteral("取消"));
    layout->addLayout(buttons.row);
    QObject::connect(buttons.ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    if (execWindowModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    // The text is returned as typed, untrimmed and possibly empty; rejecting it is left to
    // ProductCategories::create.
    return name->text();
}

// The asker is passed in, so another one can replace the dialog. Cancelling returns false without
// touching the database, and only Created returns true; every other outcome shows its message
// first.
bool addCategory(QWidget* parent, const CategoryNameAsker& ask, const QSqlDatabase& db)
{
    const std::optional<QString> name = ask(parent);
    if (!name)
        return false;
    QString error;
    switch (ProductCategories::create(db, *name, &error)) {
    case ProductCategories::CreateOutcome::Created:
        return true;
    case ProductCategories::CreateOutcome::Duplicate:
        Prompter::instance().message(parent, QStringLiteral("提示"),
                                     QString::fromUtf8(ProductCategories::DuplicateMessage));
        return false;
    case ProductCategories::CreateOutcome::EmptyName:
        Prompter::instance().message(parent, QStringLiteral("提示"),
                                     QString::fromUtf8(ProductCategories::EmptyNameMessage));
        return false;
    case ProductCategories::CreateOutcome::Failed:
        // Only a database failure shows the engine's text, as a critical message.
        Prompter::instance().message(parent, QStringLiteral("错误"), error, QMessageBox::Critical);
        return false;
    }
    // Reached only if create returns a value outside the four handled outcomes.
    return false;
}
