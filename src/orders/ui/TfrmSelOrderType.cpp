// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/ui/TfrmSelOrderType.h"

#include "common/ui/ViewParts.h"
#include "common/ui/WindowModal.h"
#include "orders/OrderDraft.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// A small modal dialog in which the operator picks delivery or pick-up from a two-item list. OK or
// a double-click accepts it. choose runs it and maps the current row to an order type, or gives
// nothing when the dialog is not accepted.
TfrmSelOrderType::TfrmSelOrderType(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelOrderType"));
    setWindowTitle(QStringLiteral("选择订餐类型"));
    auto* layout = new QVBoxLayout(this);
    m_types = new QListWidget(this);
    m_types->setObjectName(QStringLiteral("lbOrderTypes"));
    m_types->addItem(QStringLiteral("外  卖"));
    m_types->addItem(QStringLiteral("自  取"));
    // Delivery is preselected, so OK on its own picks it.
    m_types->setCurrentRow(0);
    QFont big = m_types->font();
    big.setPointSize(big.pointSize() + 4);
    m_types->setFont(big);
    // The height fits exactly two rows plus 8 pixels, so both items show without scrolling.
    m_types->setFixedHeight(m_types->sizeHintForRow(0) * 2 + 8);
    layout->addWidget(m_types);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    QPushButton* ok = namedButton(this, "btOk", QStringLiteral("确定(&S)"));
    ok->setDefault(true);
    row->addWidget(ok);
    layout->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_types, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

int TfrmSelOrderType::orderType() const
{
    // Only row 1 means pick-up. Row 0, or no current row at all (-1), gives delivery.
    return m_types->currentRow() == 1 ? OrderType::PickUp : OrderType::Delivery;
}

std::optional<int> TfrmSelOrderType::choose(QWidget* parent)
{
    TfrmSelOrderType dialog(parent);
    // The dialog lives on the stack. Any result other than Accepted, closing included, gives
    // nullopt.
    if (execWindowModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.orderType();
}
