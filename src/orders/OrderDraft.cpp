// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/OrderDraft.h"

#include "orders/AmountLimits.h"

#include <limits>

int OrderDraft::addProduct(ProductRow& row, QString* refusal)
{
    // checkedSum is empty when price plus surcharge overflows; the largest raw value then makes
    // priceRefusal report it as over MaxPrice.
    const std::optional<Money> unitPrice = Money::checkedSum(row.price, row.surcharge);
    QString problem = AmountLimits::priceRefusal(
        QStringLiteral("单价"), unitPrice.value_or(Money::fromRaw(std::numeric_limits<qint64>::max())));
    if (problem.isEmpty())
        problem = AmountLimits::quantityRefusal(QStringLiteral("数量"), row.quantity);
    // On a refusal the row is left unchanged and -1 is returned; the message is written only when
    // a pointer was given.
    if (!problem.isEmpty()) {
        if (refusal)
            *refusal = row.name + QStringLiteral("：") + problem;
        return -1;
    }
    BasketLine line;
    line.productId = row.productId;
    line.productName = row.name;
    line.unitPrice = *unitPrice;
    line.quantity = row.quantity;
    line.subtotal = line.unitPrice * row.quantity; // both bounded: exact
    line.requirement = row.requirement;
    line.quickCode = row.quickCode;
    m_lines.append(line);
    // After a line is added, the row keeps its product and price but is reset for the next entry:
    // no requirement, no surcharge, quantity 1.
    row.requirement.clear();
    row.surcharge = Money();
    row.quantity = 1;
    return int(m_lines.size()) - 1;
}

void OrderDraft::removeLine(int index)
{
    if (index < 0 || index >= m_lines.size())
        return;
    // Lines already in the database are remembered by their detail id so that storing can delete
    // them; lines never stored are simply dropped.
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
    // The new ids go to the unstored lines in basket order, so they must come in the order those
    // lines were inserted; unstored lines beyond the given ids stay NotStored.
    for (BasketLine& line : m_lines)
        if (line.detailId == BasketLine::NotStored && next < newDetailIds.size())
            line.detailId = newDetailIds.at(next++);
    m_removed.clear();
    storedHeader = header;
}

std::optional<Money> OrderDraft::total() const
{
    // An empty basket totals zero; the result is empty as soon as a running sum would overflow
    // Money.
    std::optional<Money> sum = Money();
    for (const BasketLine& line : m_lines) {
        sum = Money::checkedSum(*sum, line.subtotal);
        if (!sum)
            break;
    }
    return sum;
}

int OrderDraft::totalQuantity() const
{
    int sum = 0;
    for (const BasketLine& line : m_lines)
        sum += line.quantity;
    return sum;
}
