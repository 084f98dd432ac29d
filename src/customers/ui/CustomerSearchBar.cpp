// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/ui/CustomerSearchBar.h"

#include "common/ui/HistoryComboBox.h"

#include <QHBoxLayout>
#include <QLabel>

CustomerSearchBar::CustomerSearchBar(QWidget* parent)
    : QWidget(parent), m_name(new HistoryComboBox(this)), m_number(new HistoryComboBox(this)),
      m_address(new HistoryComboBox(this))
{
    m_name->setObjectName(QStringLiteral("edName"));
    // Only the name box gets a tooltip, since it searches both company and customer names.
    m_name->setToolTip(QStringLiteral("公司名称或客户名称"));
    m_number->setObjectName(QStringLiteral("edTel"));
    m_address->setObjectName(QStringLiteral("edAddr"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("名 称"), this));
    layout->addWidget(m_name, 1);
    layout->addWidget(new QLabel(QStringLiteral("电话号码"), this));
    layout->addWidget(m_number, 1);
    layout->addWidget(new QLabel(QStringLiteral("地 址"), this));
    layout->addWidget(m_address, 1);
    // All three boxes forward Enter to one signal; the receiver then reads criteria() to get every
    // box at once.
    for (HistoryComboBox* box : {m_name, m_number, m_address})
        connect(box, &HistoryComboBox::entered, this, &CustomerSearchBar::entered);
}

CustomerCriteria CustomerSearchBar::criteria() const
{
    // Aggregate order is name, number, address and must match CustomerCriteria's field order; each
    // text is passed exactly as its box holds it.
    return {m_name->text(), m_number->text(), m_address->text()};
}
