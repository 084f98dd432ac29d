// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/OrderDraft.h"

int OrderDraft::addProduct(ProductRow& row)
{
    BasketLine line;
    line.productId = row.productId;
    line.productName = row.name;
    line.unitPrice = row.price + row.surcharge;
    line.quantity = row.quantity;
    line.subtotal = line.unitPrice * row.quantity;
    line.requirement = row.requirement;
    line.quickCode = row.quickCode;
    m_lines.append(line);
    row.requirement.clear();
    row.surcharge = Money();
    row.quantity = 1;
    return int(m_lines.size()) - 1;
}

void OrderDraft::removeLine(int index)
{
    if (index < 0 || index >= m_lines.size())
        return;
    if (m_lines.at(index).detailId != BasketLine::NotStored)
        m_removed.append(m_lines.at(index).detailId);
    m_lines.removeAt(index);
}

void OrderDraft::setStoredLines(const QList<BasketLine>& lines)
{
    m_lines = lines;
    m_removed.clear();
}

void OrderDraft::clear()
{
    m_lines.clear();
    m_removed.clear();
    storedHeader.reset();
}

void OrderDraft::markStored(const QList<int>& newDetailIds)
{
    int next = 0;
    for (BasketLine& line : m_lines)
        if (line.detailId == BasketLine::NotStored && next < newDetailIds.size())
            line.detailId = newDetailIds.at(next++);
    m_removed.clear();
    storedHeader = header;
}

Money OrderDraft::total() const
{
    Money sum;
    for (const BasketLine& line : m_lines)
        sum += line.subtotal;
    return sum;
}

int OrderDraft::totalQuantity() const
{
    int sum = 0;
    for (const BasketLine& line : m_lines)
        sum += line.quantity;
    return sum;
}
