// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/ui/TfrmCheckOut2.h"

#include "common/ui/ViewParts.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The dialog only shows the texts it is given and ends with accept or reject. The caller decides
// what OK does.
TfrmCheckOut2::TfrmCheckOut2(int orderCount, const QString& amount, const QString& orderIds, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCheckOut2"));
    setWindowTitle(QStringLiteral("结算"));
    auto* form = new QFormLayout;
    // The labels wrap, so a long list of order ids stays in the window. They can also be selected
    // with the mouse, so the ids can be copied.
    const auto value = [this](const char* name, const QString& text) {
        auto* label = new QLabel(text, this);
        label->setObjectName(QLatin1String(name));
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return label;
    };
    QLabel* amountLabel = value("lbAmount", amount);
    QFont big = amountLabel->font();
    big.setBold(true);
    // The amount is bold and 4 points above the dialog's font size, so it stands out from the
    // count and ids.
    big.setPointSize(big.pointSize() + 4);
    amountLabel->setFont(big);
    form->addRow(QStringLiteral("订单数："), value("lbCount", QString::number(orderCount)));
    form->addRow(QStringLiteral("总金额："), amountLabel);
    form->addRow(QStringLiteral("订单号："), value("lbOrderIds", orderIds));

    QPushButton* ok = namedButton(this, "btOk", QStringLiteral("确定(&O)"));
    QPushButton* cancel = namedButton(this, "btCancel", QStringLiteral("取消(&C)"));
    // OK is the default button, so Enter confirms.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(360, 200);
}
