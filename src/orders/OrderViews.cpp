// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/OrderViews.h"

#include "common/DateText.h"
#include "data/IdChunks.h"
#include "data/SqlUtil.h"

#include <QSqlQuery>

// Codes 0, 1 and 2 get the list texts; any other code, say 7, comes back as "7", so a stray value
// still shows in the list instead of a blank cell.
QString orderTypeName(int orderType)
{
    switch (orderType) {
    case 0:
        return QStringLiteral("外卖");
    case 1:
        return QStringLiteral("堂食");
    case 2:
        return QStringLiteral("来取");
    default:
        return QString::number(orderType);
    }
}

// Keyed by the OrderStatus constants, so only 0 and 1 have names and any other status shows as its
// number.
QString orderStatusName(int status)
{
    switch (status) {
    case OrderStatus::Unsettled:
        return QStringLiteral("未结帐");
    case OrderStatus::Settled:
        return QStringLiteral("已结帐");
    default:
        return QString::number(status);
    }
}

// Adds the order totals as stored in orders.total_price, not the sums of the lines; an empty list
// gives a default-constructed Money.
Money OrderListData::totalPrice() const
{
    Money sum;
    for (const OrderListRow& o : orders)
        sum += o.totalPrice;
    return sum;
}

// Sets both ends to the same day, although conditionOf reads only `first` in Today mode.
OrderSelection OrderSelection::today(QDate day)
{
    OrderSelection s;
    s.mode = Mode::Today;
    s.first = day;
    s.last = day;
    return s;
}

// Dates, name and number stay unset because conditionOf ignores them in Settlement mode.
OrderSelection OrderSelection::settlement()
{
    OrderSelection s;
    s.mode = Mode::Settlement;
    return s;
}

// The output is reset before anything else, so a blank or bad entry never leaves an earlier number
// in place. " 42 " trims to 42; "12a" and "1.5" fail toInt and return false; blank text returns
// true with no number, which the selection reads as any order.
bool parseOrderNumber(const QString& text, std::optional<int>* orderId, QString* error)
{
    const QString trimmed = text.trimmed();
    orderId->reset();
    if (trimmed.isEmpty())
        return true;
    bool ok = false;
    const int value = trimmed.toInt(&ok);
    if (!ok) {
        if (error)
            *error = QStringLiteral("“%1”不是有效的订单号").arg(trimmed);
        return false;
    }
    *orderId = value;
    return true;
}

namespace {

// The column order is what orderFrom reads by index, order_id at 0 through call_id at 11;
// exportRows lists the same twelve in the same order and reads the line columns from index 12.
const QString kOrderColumns = QStringLiteral(
    "order_id,cust_id,cust_name,sale_time,order_type,status,payment,total_price,ship_addr,ship_tel,ship_date,"
    "call_id");

// The condition on orders of a selection, with its values. Only fixed texts go into the
// statement; what the operator typed is bound. Columns are those of `orders o`, so the same
// condition serves the statements that join the order lines.
BoundQuery conditionOf(const OrderSelection& s)
{
    // Settlement takes no dates, name or number: every order whose status is 0,
    // OrderStatus::Unsettled.
    if (s.mode == OrderSelection::Mode::Settlement)
        return {QStringLiteral("o.status=0"), {}};
    // Today mode uses `first` for both ends, so `last` need not be set. The bounds are compared as
    // from <= sale_time < to.
    const QDate last = s.mode == OrderSelection::Mode::Today ? s.first : s.last;
    const DateText::DayRange range = DateText::dayRange(s.first, last);
    BoundQuery c{QStringLiteral("o.sale_time>=? and o.sale_time<?"), {range.from, range.to}};
    // Name and number only narrow Query mode; in Today mode they are ignored even when set.
    if (s.mode == OrderSelection::Mode::Query) {
        if (!s.custName.isEmpty())
            c.andContains(QStringLiteral("o.cust_name"), s.custName);
        // The test is on the optional and not on its value, so order number 0 is still a filter.
        if (s.orderId)
            c.andWhere(QStringLiteral("o.order_id=?"), {*s.orderId});
    }
    return c;
}

// The lines of the selected orders, read with the orders as the outer loop. "cross join" keeps
// that order: asked as "order_id in (select order_id from orders where status=0)", SQLite reads
// the unsettled ids by scanning a covering index of every order (a quarter of a second at a
// million orders) instead of the small index of the unsettled ones.
const QString kLinesOfOrders =
    QStringLiteral("from orders o cross join Order_detail d on d.order_id=o.order_id where ");

// Reads twelve columns from index `first` in kOrderColumns order. A null cust_id becomes -999, the
// same value a default OrderListRow holds. payment stays a QVariant so that "none chosen" (null)
// can be told from an id.
OrderListRow orderFrom(const QSqlQuery& q, int first = 0)
{
    OrderListRow o;
    o.orderId = q.value(first).toInt();
    const QVariant cust = q.value(first + 1);
    o.custId = cust.isNull() ? -999 : cust.toInt();
    o.custName = q.value(first + 2).toString();
    o.saleTime = q.value(first + 3).toString();
    o.orderType = q.value(first + 4).toInt();
    o.status = q.value(first + 5).toInt();
    o.payment = q.value(first + 6);
    o.totalPrice = Money::fromDb(q.value(first + 7));
    o.shipAddr = q.value(first + 8).toString();
    o.shipTel = q.value(first + 9).toString();
    o.shipDate = q.value(first + 10).toString();
    o.callId = q.value(first + 11).toInt();
    return o;
}

// Reads seven line columns from index `first`; exportRows passes 12 to step over the order columns
// in front of them.
OrderLineRow lineFrom(const QSqlQuery& q, int first = 0)
{
    OrderLineRow l;
    l.detailId = q.value(first).toInt();
    l.orderId = q.value(first + 1).toInt();
    l.productName = q.value(first + 2).toString();
    l.price = Money::fromDb(q.value(first + 3));
    l.amount = q.value(first + 4).toInt();
    l.total = Money::fromDb(q.value(first + 5));
    l.specialDesc = q.value(first + 6).toString();
    return l;
}

// A null payment leaves paymentName empty, and so does an id missing from `names`, since
// QHash::value returns an empty string for it.
void namePayments(QList<OrderListRow>& orders, const QHash<int, QString>& names)
{
    for (OrderListRow& o : orders)
        if (!o.payment.isNull())
            o.paymentName = names.value(o.payment.toInt());
}

} // namespace

// Appends to data->orders and never clears, so callers start from an empty OrderListData. Orders
// come highest order id first.
bool OrderViewStore::readOrders(const QString& where, const QVariantList& values, OrderListData* data,
                                QString* error) const
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!Sql::exec(q,
                   QStringLiteral("select ") + kOrderColumns + QStringLiteral(" from orders o where ") +
                       where + QStringLiteral(" order by order_id desc"),
                   values, error))
        return false;
    while (q.next())
        data->orders.append(orderFrom(q));
    // A name that cannot be read only leaves the column empty; the orders themselves were read.
    namePayments(data->orders, paymentNames(nullptr));
    return true;
}

// Groups the lines into data->lines by their order id. Within each order they keep ascending
// detail-id order, because that is the statement's second sort key.
bool OrderViewStore::readLines(const QString& orderWhere, const QVariantList& values, OrderListData* data,
                               QString* error) const
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!Sql::exec(
            q,
            QStringLiteral("select d.Order_Detail_ID,d.order_id,d.product_name,d.price,d.amount,d.total,"
                           "d.special_desc ") +
                kLinesOfOrders + orderWhere + QStringLiteral(" order by o.order_id desc, d.Order_Detail_ID"),
            values, error))
        return false;
    while (q.next()) {
        OrderLineRow line = lineFrom(q);
        data->lines[line.orderId].append(std::move(line));
    }
    return true;
}

// Both reads share the one condition and its bound values. If either fails, data is cleared again,
// so the caller never gets orders without their lines; *error holds the failing read's message.
bool OrderViewStore::load(const OrderSelection& selection, OrderListData* data, QString* error) const
{
    *data = {};
    const BoundQuery c = conditionOf(selection);
    if (readOrders(c.sql, c.values, data, error) && readLines(c.sql, c.values, data, error))
        return true;
    *data = {};
    return false;
}

// The customer is the only filter, so every date and status is listed.
bool OrderViewStore::loadCustomer(int custId, OrderListData* data, QString* error) const
{
    *data = {};
    const QString where = QStringLiteral("o.cust_id=?");
    if (readOrders(where, {custId}, data, error) && readLines(where, {custId}, data, error))
        return true;
    *data = {};
    return false;
}

// The join is an inner one, so an order without lines gives no export row. Rows come in ascending
// order and detail id, unlike the newest-first lists.
bool OrderViewStore::exportRows(const OrderSelection& selection, QList<OrderExportRow>* rows,
                                QString* error) const
{
    rows->clear();
    const BoundQuery c = conditionOf(selection);
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!Sql::exec(q,
                   QStringLiteral("select o.order_id,o.cust_id,o.cust_name,o.sale_time,o.order_type,o.status,"
                                  "o.payment,o.total_price,o.ship_addr,o.ship_tel,o.ship_date,o.call_id,"
                                  "d.Order_Detail_ID,d.order_id,d.product_name,d.price,d.amount,d.total,"
                                  "d.special_desc ") +
                       kLinesOfOrders + c.sql + QStringLiteral(" order by o.order_id, d.Order_Detail_ID"),
                   c.values, error))
        return false;
    while (q.next())
        rows->append({orderFrom(q), lineFrom(q, 12)});
    // Payment names are filled the same way namePayments does it; a failed read leaves the names
    // empty and keeps the rows.
    const QHash<int, QString> names = paymentNames(nullptr);
    for (OrderExportRow& r : *rows)
        if (!r.order.payment.isNull())
            r.order.paymentName = names.value(r.order.payment.toInt());
    return true;
}

bool OrderViewStore::settle(const QList<int>& orderIds, QString* error) const
{
    // An empty selection returns true without opening a transaction.
    if (orderIds.isEmpty())
        return true;
    // A placeholder per id, nothing typed in the statement; a selection of any size in chunks,
    // all in one transaction, so the orders are settled together or not at all.
    return Sql::inTransaction(
        m_db,
        [&](QString* err) {
            return Sql::forIdChunks(orderIds, [&](const QString& marks, const QVariantList& values) {
                // status=1 is OrderStatus::Settled. An id that is already settled or no longer
                // exists matches nothing and is not an error.
                return Sql::exec(
                    m_db, QStringLiteral("update orders set status=1 where order_id in (%1)").arg(marks),
                    values, err);
            });
        },
        error);
}

// The lines are deleted before the order. Because of `&&`, a failed line delete skips the order
// delete, and the transaction undoes both.
bool OrderViewStore::deleteOrder(int orderId, QString* error) const
{
    return Sql::inTransaction(
        m_db,
        [&](QString* err) {
            return Sql::exec(m_db, QStringLiteral("delete from Order_detail where order_id=?"), {orderId},
                             err) &&
                   Sql::exec(m_db, QStringLiteral("delete from orders where order_id=?"), {orderId}, err);
        },
        error);
}

// Rows with param_type_id 1 are the payment methods. If an id occurs twice, the last row read
// wins, because QHash::insert replaces the earlier value.
QHash<int, QString> OrderViewStore::paymentNames(QString* error) const
{
    QHash<int, QString> names;
    QSqlQuery q = Sql::select(
        m_db, QStringLiteral("select param_id, param_value from sys_params where param_type_id=1"), {},
        error);
    while (q.next())
        names.insert(q.value(0).toInt(), q.value(1).toString());
    return names;
}
