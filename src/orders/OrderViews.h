// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/Money.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>

// orders.status
namespace OrderStatus {
inline constexpr int Unsettled = 0;
inline constexpr int Settled = 1;
} // namespace OrderStatus

// The names the lists show for the coded columns: "外卖", "堂食", "来取"; "未结帐", "已结帐".
// An unknown code shows as its number.
QString orderTypeName(int orderType);
QString orderStatusName(int status);

// One order as the order lists show it.
struct OrderListRow
{
    int orderId = 0;
    int custId = -999;
    QString custName;
    QString saleTime; // stored text "yyyy-MM-dd HH:mm:ss"
    int orderType = 0;
    int status = 0;
    QVariant payment; // sys_params.param_id; null when none was chosen
    QString paymentName;
    Money totalPrice;
    QString shipAddr;
    QString shipTel;
    QString shipDate;
    int callId = 0; // the call the order was taken in; 0 when none
};

// One line of an order.
struct OrderLineRow
{
    int detailId = 0;
    int orderId = 0;
    QString productName;
    Money price;
    int amount = 0;
    Money total;
    QString specialDesc;
};

// What an order list shows: the orders, newest first, and each order's lines in stored order.
struct OrderListData
{
    QList<OrderListRow> orders;
    QHash<int, QList<OrderLineRow>> lines; // by order id

    Money totalPrice() const;
};

// One row of the order export: an order line with its order's columns.
struct OrderExportRow
{
    OrderListRow order;
    OrderLineRow line;
};

// Which orders an order view lists.
struct OrderSelection
{
    enum class Mode
    {
        Query = 0,     // `first` to `last` (both included), name fragment and order number
        Today = 1,     // the day `first`
        Settlement = 2 // every unsettled order
    };
    Mode mode = Mode::Today;
    QDate first;
    QDate last;
    QString custName;           // a fragment of orders.cust_name, searched literally; empty: any
    std::optional<int> orderId; // empty: any

    static OrderSelection today(QDate day);
    static OrderSelection settlement();
};

// Reads "订单号" as typed: empty gives no number, a whole number gives it, anything else gives
// false with the message to show in *error.
bool parseOrderNumber(const QString& text, std::optional<int>* orderId, QString* error);

// The stored orders as the order views and the customer order lists read and change them.
// Every value is bound; a name fragment is searched literally (quotes, "%" and "_" included).
class OrderViewStore
{
public:
    explicit OrderViewStore(QSqlDatabase db) : m_db(std::move(db)) {}

    bool load(const OrderSelection& selection, OrderListData* data, QString* error) const;
    // Every order of one customer, newest first.
    bool loadCustomer(int custId, OrderListData* data, QString* error) const;
    // One row per order line of the selection (query mode), by order then line.
    bool exportRows(const OrderSelection& selection, QList<OrderExportRow>* rows, QString* error) const;

    // Marks the orders settled, all or none.
    bool settle(const QList<int>& orderIds, QString* error) const;
    // Deletes the order and its lines in one transaction. Deleting an order that is gone
    // succeeds.
    bool deleteOrder(int orderId, QString* error) const;

    // param_value of the payment methods by param_id.
    QHash<int, QString> paymentNames(QString* error) const;

private:
    bool readOrders(const QString& where, const QVariantList& values, OrderListData* data, QString* error) const;
    bool readLines(const QString& orderWhere, const QVariantList& values, OrderListData* data,
                   QString* error) const;

    QSqlDatabase m_db;
};
