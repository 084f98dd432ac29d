// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/ui/CustomerScreenParts.h"

#include "common/ui/Prompter.h"
#include "common/ui/ViewParts.h"
#include "customers/CustomerListModel.h"
#include "customers/CustomerMobiles.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTreeView>

QTreeView* customerTree(QWidget* parent, const char* name, CustomerListModel* model, const CustomerHooks& hooks)
{
    auto* tree = new QTreeView(parent);
    tree->setObjectName(QString::fromLatin1(name));
    tree->setModel(model);
    tree->setUniformRowHeights(true);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setAlternatingRowColors(true);
    tree->header()->setStretchLastSection(true);
    tree->header()->setDefaultSectionSize(140);
    // The dial buttons exist only while their customer is expanded.
    const auto dial = hooks.dial;
    // Runs on every expansion of a customer row and puts one button per number row in its Addr2
    // cell. setIndexWidget deletes any widget already in that cell, so expanding again does not
    // stack buttons.
    QObject::connect(tree, &QTreeView::expanded, tree, [tree, model, dial](const QModelIndex& customer) {
        for (int r = 0; r < model->rowCount(customer); ++r) {
            const QModelIndex cell = model->index(r, CustomerListModel::Addr2, customer);
            auto* button = new QPushButton(QStringLiteral("拨号"), tree);
            button->setObjectName(QStringLiteral("btDial"));
            // With no dial hook the button is disabled; the click handler checks the hook again.
            button->setEnabled(bool(dial));
            // The number is read and captured when the row expands, so a later change in the model
            // reaches the button only after the row is expanded again.
            const QString number = model->phoneNumber(model->index(r, 0, customer)).trimmed();
            QObject::connect(button, &QPushButton::clicked, tree, [dial, number] {
                if (dial && !number.isEmpty())
                    dial(number);
            });
            tree->setIndexWidget(cell, button);
        }
    });
    return tree;
}

void addToSpecialList(QWidget* parent, const QSqlDatabase& db, int custId, SpecialList list,
                      const SpecialListTexts& texts)
{
    Prompter& prompter = Prompter::instance();
    // Answering No does nothing further.
    if (!prompter.ask(parent, QStringLiteral("提示"), texts.question))
        return;
    if (AddCustomerToSpecialList(db, custId, list))
        prompter.message(parent, QStringLiteral("提示"), QStringLiteral("成功加入"));
    else
        prompter.message(parent, QStringLiteral("错误"), texts.failure, QMessageBox::Critical);
}

void orderForCustomer(QWidget* parent, const CustomerHooks& hooks, int custId)
{
    // A negative id means no customer; then, or with no hook, nothing happens.
    if (hooks.openNewOrder && custId >= 0)
        hooks.openNewOrder(parent, custId);
}

void smsToCustomer(QWidget* parent, const QSqlDatabase& db, const CustomerHooks& hooks, int custId)
{
    if (!hooks.sendSms || custId < 0)
        return;
    // The recipients are looked up in the database at the moment of the click.
    hooks.sendSms(parent, CustomerMobiles::ofCustomer(db, custId));
}
