// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "orders/OrderDraft.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// What the order window reads: the catalogue by category, the payment methods, a customer's
// names, numbers and addresses, and a stored order for editing.
class OrderCatalogue
{
public:
    explicit OrderCatalogue(QSqlDatabase db) : m_db(std::move(db)) {}

    struct Category
    {
        int groupId = 0;
        QString name; // trimmed
    };
    QList<Category> categories(QString* error = nullptr) const;
    QList<ProductRow> products(int groupId, QString* error = nullptr) const;
    // The category of the first dish, categories in list order, whose quick code contains `code`
    // (case-sensitive); empty when no dish of any category has such a code.
    std::optional<int> categoryOfQuickCode(const QString& code, QString* error = nullptr) const;

    struct PaymentMethod
    {
        int paramId = 0;
        QString name;
    };
    QList<PaymentMethod> paymentMethods(QString* error = nullptr) const;

    struct CustomerFields
    {
        QString name;
        QStringList phones;    // every stored number, trimmed, in stored order
        QStringList addresses; // addr then addr2, each only when not empty
    };
    // Empty when the customer does not exist.
    std::optional<CustomerFields> customer(int custId, QString* error = nullptr) const;

    struct StoredOrder
    {
        int orderId = 0;
        int custId = OrderEntryParams::NoId;
        int orderType = OrderType::Delivery;
        OrderHeader header;
        QList<BasketLine> lines;
    };
    // Empty when there is no such order.
    std::optional<StoredOrder> order(int orderId, QString* error = nullptr) const;

    // Why `userId` may not edit the order, as the message to show; empty when allowed. Only the
    // administrator (user 0) edits, and never a settled order.
    QString editRefusal(int orderId, int userId) const;

private:
    QSqlDatabase m_db;
};

// Result codes of a save, as the host window reacts to them.
enum class SaveResult
{
    Stored = 1,
    EmptyBasket = 2,
    CustomerMissing = 3, // name or delivery address missing on a delivery order
    DatabaseError = 4,
};

// Stores an order: the customer resolution, the order row, its new lines and the removal of
// lines taken out of the basket, all in one transaction. On any failure nothing is stored and
// the caller's draft is left as it was, so the operator loses nothing typed.
class OrderSaver
{
public:
    explicit OrderSaver(QSqlDatabase db) : m_db(std::move(db)) {}

    struct Outcome
    {
        SaveResult result = SaveResult::DatabaseError;
        int orderId = OrderEntryParams::NoId; // the stored order
        int custId = OrderEntryParams::NoId;  // the customer after resolution
        QList<int> newDetailIds;              // ids of the draft's unstored lines, in basket order
        QString error;                        // the database's reason with DatabaseError
    };
    // `params` says new or edit, the order and customer ids, the order type, the table and the
    // call. The draft is not changed; apply the outcome with OrderDraft::markStored.
    Outcome save(const OrderEntryParams& params, const OrderDraft& draft) const;

private:
    bool resolveCustomer(int& custId, const OrderHeader& header, QString* error) const;
    bool insertLines(int orderId, const OrderDraft& draft, QList<int>& newIds, QString* error) const;

    QSqlDatabase m_db;
};

// Stores a customer's number digits-only, the form the call window finds it by.
bool insertCustomerNumber(const QSqlDatabase& db, int custId, const QString& digits, QString* error);
