// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/Money.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

// orders.order_type
namespace OrderType {
inline constexpr int Delivery = 0;
inline constexpr int DineIn = 1;
inline constexpr int PickUp = 2;
} // namespace OrderType

// What an opener tells the order window before showing it; read again on every show.
struct OrderEntryParams
{
    static constexpr int NoId = -999;

    bool edit = false;
    int orderId = NoId; // the order to edit; after a save, the stored order
    int custId = NoId;
    int orderType = OrderType::Delivery;
    int tableId = NoId;   // orders.tb_id of a new order
    QString callerNumber; // put into the contact phone
    bool hideAfterSave = false;
    int callId = 0; // call_info.call_id of the call the order is taken in; 0 when not from a call
};

// A dish of the product list as the operator prepares it for the basket.
struct ProductRow
{
    int productId = 0;
    QString name;
    Money price;
    int quantity = 1;
    QString requirement; // the chosen special requirements as text
    Money surcharge;     // what those requirements add to the unit price
    QString quickCode;   // product.presave8
};

// One line of the basket.
struct BasketLine
{
    static constexpr int NotStored = -999;

    int productId = 0;
    QString productName;
    Money unitPrice; // the product's price plus the surcharge of its requirements
    int quantity = 1;
    Money subtotal;
    QString requirement;
    int detailId = NotStored; // Order_detail.Order_Detail_ID once stored
    QString quickCode;
};

// The header of an order as the window edits it.
struct OrderHeader
{
    QString custName;
    QDateTime saleTime;
    QDateTime shipDate;
    QString shipAddr;
    QString shipTel;
    QVariant payment; // sys_params.param_id of the payment method; null when none is chosen
    QString remark;
    int status = 0;
};

// The order being taken: its header, its basket and the stored lines removed since the window
// was shown. Lines are never merged: every add is a new line, as the kitchen sees it.
class OrderDraft
{
public:
    OrderHeader header;
    // The header as it is stored, for an order already in the database: saving it again writes
    // only the fields that differ from this. Empty for a new order (every field is written).
    std::optional<OrderHeader> storedHeader;

    const QList<BasketLine>& lines() const { return m_lines; }
    const QList<int>& removedDetailIds() const { return m_removed; }

    // Appends a line for the row (unit price = price + surcharge) and resets the row for the
    // next add: quantity 1, no requirement, no surcharge. Returns the new line's index, or -1
    // with the message in *refusal (the row untouched) when its unit price or quantity is beyond
    // the limits of AmountLimits.
    int addProduct(ProductRow& row, QString* refusal = nullptr);
    // Removes the line at `index`, remembering its stored id so the save deletes it. An index
    // out of range does nothing.
    void removeLine(int index);
    // The basket of a stored order, loaded for editing.
    void setStoredLines(const QList<BasketLine>& lines);
    void clear();

    // After a successful save: the ids the new lines (those NotStored, in basket order) were
    // stored under; the removed list is done with; the header is what is stored now.
    void markStored(const QList<int>& newDetailIds);

    // The sum of the subtotals; empty when it is beyond what Money holds (lines of a stored
    // order written by another tool may hold any amount).
    std::optional<Money> total() const;
    int totalQuantity() const;

private:
    QList<BasketLine> m_lines;
    QList<int> m_removed;
};
