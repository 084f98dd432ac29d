// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/ui/CustomerScreenParts.h"

#include "common/ui/Prompter.h"
#include "common/ui/ViewParts.h"
#include "common/ui/WindowModal.h"
#include "customers/CustomerListModel.h"

#include <QAction>
#include <QDialog>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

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
    QObject::connect(tree, &QTreeView::expanded, tree, [tree, model, dial](const QModelIndex& customer) {
        for (int r = 0; r < model->rowCount(customer); ++r) {
            const QModelIndex cell = model->index(r, CustomerListModel::Addr2, customer);
            auto* button = new QPushButton(QStringLiteral("拨号"), tree);
            button->setObjectName(QStringLiteral("btDial"));
            button->setEnabled(bool(dial));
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
    if (!prompter.ask(parent, QStringLiteral("提示"), texts.question))
        return;
    if (AddCustomerToSpecialList(db, custId, list))
        prompter.message(parent, QStringLiteral("提示"), QStringLiteral("成功加入"));
    else
        prompter.message(parent, QStringLiteral("错误"), texts.failure, QMessageBox::Critical);
}

void orderForCustomer(QWidget* parent, const CustomerHooks& hooks, int custId)
{
    if (!hooks.openOrder || custId < 0)
        return;
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("frmOrderType"));
    dialog.setWindowTitle(QStringLiteral("选择订餐类型"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* kinds = new QListWidget(&dialog);
    kinds->setObjectName(QStringLiteral("lbOrderType"));
    kinds->addItems({QStringLiteral("外  卖"), QStringLiteral("自  取")});
    kinds->setCurrentRow(0);
    layout->addWidget(kinds);
    const DialogButtons buttons = okCancelButtons(&dialog, QStringLiteral("取消"));
    layout->addLayout(buttons.row);
    QObject::connect(buttons.ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(kinds, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    if (execWindowModal(dialog) != QDialog::Accepted)
        return;
    hooks.openOrder(parent, custId, kinds->currentRow() == 1 ? 2 : 0);
}

void markLaterRelease(QWidget* control)
{
    control->setEnabled(false);
    control->setToolTip(laterReleaseHint());
}

void markLaterRelease(QAction* entry)
{
    entry->setEnabled(false);
    entry->setToolTip(laterReleaseHint());
}
