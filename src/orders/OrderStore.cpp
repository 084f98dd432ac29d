// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/OrderStore.h"

#include "data/CustomerPhones.h"

#include "common/DateText.h"
#include "common/Routines.h"
#include "core/UserRights.h"
#include "data/Keys.h"
#include "data/SqlUtil.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

constexpr int NoId = OrderEntryParams::NoId;

// Prepares, binds `values` positionally in list order, then executes. A failure at either step
// puts the database error text in *error when given and returns false. On success q sits before
// its first result row.
bool run(QSqlQuery& q, const QString& sql, const QVariantList& values, QString* error)
{
    if (!q.prepare(sql)) {
        if (error)
            *error = Sql::errorText(q.lastError());
        return false;
    }
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        if (error)
            *error = Sql::errorText(q.lastError());
        return false;
    }
    return true;
}

// A moment is stored as its DateText database text, passed through Sql::textOrNull.
QVariant dbMoment(const QDateTime& moment)
{
    return Sql::textOrNull(DateText::toDbText(moment));
}

} // namespace

// Categories by id with trimmed names. A failed query also returns an empty list, told apart only
// by *error.
QList<OrderCatalogue::Category> OrderCatalogue::categories(QString* error) const
{
    QList<Category> list;
    QSqlQuery q(m_db);
    if (!run(q, QStringLiteral("select group_id, group_name from product_group order by group_id"), {},
             error))
        return list;
    while (q.next())
        list.append({q.value(0).toInt(), q.value(1).toString().trimmed()});
    return list;
}

// Products of one group by id, priced through Money::fromDb. Quantity, requirement and surcharge
// keep the ProductRow defaults: 1, empty, empty.
QList<ProductRow> OrderCatalogue::products(int groupId, QString* error) const
{
    QList<ProductRow> list;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!run(q,
             QStringLiteral("select product_id, product_name, price, presave8 from product where group_id=? "
                            "order by product_id"),
             {groupId}, error))
        return list;
    while (q.next()) {
        ProductRow row;
        row.productId = q.value(0).toInt();
        row.name = q.value(1).toString();
        row.price = Money::fromDb(q.value(2));
        row.quickCode = q.value(3).toString();
        list.append(row);
    }
    return list;
}

// The first product whose quick code contains `code`, ordered by group then product. For example,
// "12" matches both "A12" and "123", and the lower group wins. The join skips products without an
// existing group. No match and a failed query both give nullopt; only a failure sets *error.
std::optional<int> OrderCatalogue::categoryOfQuickCode(const QString& code, QString* error) const
{
    if (code.isEmpty())
        return std::nullopt;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    // instr() compares case-sensitively, as the typed search does.
    if (!run(q,
             QStringLiteral("select p.group_id from product p join product_group g on g.group_id=p.group_id "
                            "where instr(p.presave8, ?) > 0 order by g.group_id, p.product_id limit 1"),
             {code}, error) ||
        !q.next())
        return std::nullopt;
    return q.value(0).toInt();
}

// The rows of sys_params with param_type_id 1, by id; their param_id is the value
// OrderHeader::payment holds.
QList<OrderCatalogue::PaymentMethod> OrderCatalogue::paymentMethods(QString* error) const
{
    QList<PaymentMethod> list;
    QSqlQuery q(m_db);
    if (!run(q,
             QStringLiteral(
                 "select param_id, param_value from sys_params where param_type_id=1 order by param_id"),
             {}, error))
        return list;
    while (q.next())
        list.append({q.value(0).toInt(), q.value(1).toString()});
    return list;
}

// NoId and a missing customer give nullopt, NoId without any query. Addresses come in column order
// with blanks skipped, so there are zero to two. A failed phone query still returns name and
// addresses, with *error set.
std::optional<OrderCatalogue::CustomerFields> OrderCatalogue::customer(int custId, QString* error) const
{
    if (custId == NoId)
        return std::nullopt;
    QSqlQuery q(m_db);
    if (!run(q, QStringLiteral("select cust_name, addr, addr2 from cust_info where cust_id=?"), {custId},
             error) ||
        !q.next())
        return std::nullopt;
    CustomerFields fields;
    fields.name = q.value(0).toString();
    for (int column : {1, 2}) {
        const QString address = q.value(column).toString().trimmed();
        if (!address.isEmpty())
            fields.addresses.append(address);
    }
    QSqlQuery phones(m_db);
    if (run(phones, QStringLiteral("select Tel from cust_phone where cust_id=? order by rowid"), {custId},
            error))
        while (phones.next())
            fields.phones.append(phones.value(0).toString().trimmed());
    return fields;
}

// A missing order, or a failure of either query, gives nullopt. A null cust_id becomes NoId and a
// null payment stays a null QVariant, so an unchanged header compares equal to storedHeader when
// saved.
std::optional<OrderCatalogue::StoredOrder> OrderCatalogue::order(int orderId, QString* error) const
{
    QSqlQuery q(m_db);
    if (!run(q,
             QStringLiteral(
                 "select order_id, cust_id, order_type, remark, cust_name, sale_time, payment, ship_date, "
                 "ship_addr, ship_tel, status from orders where order_id=?"),
             {orderId}, error) ||
        !q.next())
        return std::nullopt;
    StoredOrder order;
    order.orderId = q.value(0).toInt();
    order.custId = q.value(1).isNull() ? NoId : q.value(1).toInt();
    order.orderType = q.value(2).toInt();
    OrderHeader& h = order.header;
    h.remark = q.value(3).toString();
    h.custName = q.value(4).toString();
    h.saleTime = DateText::fromAnyText(q.value(5).toString());
    h.payment = q.value(6).isNull() ? QVariant() : QVariant(q.value(6).toInt());
    h.shipDate = DateText::fromAnyText(q.value(7).toString());
    h.shipAddr = q.value(8).toString();
    h.shipTel = q.value(9).toString();
    h.status = q.value(10).toInt();

    QSqlQuery lines(m_db);
    if (!run(lines,
             QStringLiteral(
                 "select product_id, product_name, price, amount, total, special_desc, Order_Detail_ID "
                 "from Order_detail where order_id=? order by Order_Detail_ID"),
             {orderId}, error))
        return std::nullopt;
    // Lines in detail-id order keep their stored ids, so a save never inserts them again. Their
    // quick code stays empty.
    while (lines.next()) {
        BasketLine line;
        line.productId = lines.value(0).toInt();
        line.productName = lines.value(1).toString();
        line.unitPrice = Money::fromDb(lines.value(2));
        line.quantity = lines.value(3).toInt();
        line.subtotal = Money::fromDb(lines.value(4));
        line.requirement = lines.value(5).toString();
        line.detailId = lines.value(6).toInt();
        order.lines.append(line);
    }
    return order;
}

// Empty text means the edit is allowed. A non-administrator is refused before any query; otherwise
// any non-zero status refuses. A failed query or a missing order gives no refusal, and its error
// is dropped.
QString OrderCatalogue::editRefusal(int orderId, int userId) const
{
    if (!UserRights::isAdministratorId(userId))
        return QStringLiteral("只有管理员才可以修改");
    QSqlQuery q(m_db);
    QString error;
    if (run(q, QStringLiteral("select status from orders where order_id=?"), {orderId}, &error) && q.next() &&
        q.value(0).toInt() != 0)
        return QStringLiteral("该订单已经结算，不能修改");
    return {};
}

bool insertCustomerNumber(const QSqlDatabase& db, int custId, const QString& digits, QString* error)
{
    CustomerPhoneRow phone;
    phone.custId = custId;
    phone.tel = digits;
    return CustomerPhones::insert(db, phone, error);
}

// Checks come before the transaction. A delivery needs a trimmed name and address, and a new order
// needs a line; an edit may save an empty basket once every line is removed.
OrderSaver::Outcome OrderSaver::save(const OrderEntryParams& params, const OrderDraft& draft) const
{
    Outcome outcome;
    const OrderHeader& h = draft.header;
    if (params.orderType == OrderType::Delivery &&
        (h.custName.trimmed().isEmpty() || h.shipAddr.trimmed().isEmpty())) {
        outcome.result = SaveResult::CustomerMissing;
        return outcome;
    }
    if (!params.edit && draft.lines().isEmpty()) {
        outcome.result = SaveResult::EmptyBasket;
        return outcome;
    }

    QSqlDatabase db = m_db;
    if (!db.transaction()) {
        outcome.error = Sql::errorText(db.lastError());
        return outcome;
    }
    // Rolls back and resets outcome so that it carries only the reason, never ids from the failed
    // attempt.
    const auto fail = [&](const QString& reason) {
        db.rollback();
        outcome = Outcome{};
        outcome.error = reason;
        return outcome;
    };

    QString error;
    int custId = params.custId;
    // Only a delivery resolves or creates its customer; other types keep params.custId.
    if (params.orderType == OrderType::Delivery && !resolveCustomer(custId, h, &error))
        return fail(error);

    // A missing payment is bound as a typed null int.
    const QVariant payment =
        h.payment.isValid() && !h.payment.isNull() ? h.payment : QVariant(QMetaType::fromType<int>());
    const std::optional<Money> sum = draft.total();
    // The total is checked before any write. An overflow rolls back the still-empty transaction.
    if (!sum) {
        db.rollback();
        outcome.error = QStringLiteral("订单总金额超出可以保存的范围，请检查各项的单价和数量");
        return outcome;
    }
    const qint64 total = sum->toDb();
    QSqlQuery q(db);
    int orderId = params.orderId;
    if (params.edit) {
        // The customer, the status and the table stay as they were stored, and so does every
        // header field the operator left alone: a time another tool wrote in another form is
        // kept as it stands, never rewritten (or emptied) by a window that only showed it.
        const OrderHeader* before = draft.storedHeader ? &*draft.storedHeader : nullptr;
        // Total and type are always written. `change` adds any column when there is no stored
        // header, otherwise only the columns that differ. For example, a changed remark alone
        // gives "update orders set total_price=?, order_type=?, remark=? where order_id=?".
        QStringList sets{QStringLiteral("total_price=?"), QStringLiteral("order_type=?")};
        QVariantList values{total, params.orderType};
        const auto change = [&](bool changed, const char* column, const QVariant& value) {
            if (!before || changed) {
                sets << QLatin1String(column) + QStringLiteral("=?");
                values << value;
            }
        };
        change(before && h.remark != before->remark, "remark", h.remark);
        change(before && h.custName != before->custName, "cust_name", h.custName.trimmed());
        change(before && h.saleTime != before->saleTime, "sale_time", dbMoment(h.saleTime));
        change(before && h.payment != before->payment, "payment", payment);
        change(before && h.shipDate != before->shipDate, "ship_date", dbMoment(h.shipDate));
        change(before && h.shipAddr != before->shipAddr, "ship_addr", h.shipAddr.trimmed());
        change(before && h.shipTel != before->shipTel, "ship_tel", h.shipTel.trimmed());
        // The order id is bound last, to match the final "?".
        values << orderId;
        if (!run(q,
                 QStringLiteral("update orders set %1 where order_id=?").arg(sets.join(QStringLiteral(", "))),
                 values, &error))
            return fail(error);
        // No row updated means the order is gone; the save rolls back.
        if (q.numRowsAffected() != 1)
            return fail(QStringLiteral("订单 %1 已不存在，未保存。").arg(orderId));
    } else {
        // A call id of 0 or less is stored as null.
        const QVariant callId =
            params.callId > 0 ? QVariant(params.callId) : QVariant(QMetaType::fromType<int>());
        if (!run(q,
                 QStringLiteral(
                     "insert into orders(remark, cust_id, cust_name, sale_time, total_price, payment, "
                     "ship_date, ship_addr, ship_tel, status, order_type, tb_id, call_id) "
                     "values(?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?)"),
                 {h.remark, custId, h.custName.trimmed(), dbMoment(h.saleTime), total, payment,
                  dbMoment(h.shipDate), h.shipAddr.trimmed(), h.shipTel.trimmed(), params.orderType,
                  params.tableId, callId},
                 &error))
            return fail(error);
        orderId = q.lastInsertId().toInt();
    }

    QList<int> newIds;
    // New lines are inserted before stored ones are deleted. newIds follow basket order, as
    // markStored expects.
    if (!insertLines(orderId, draft, newIds, &error))
        return fail(error);
    for (int detailId : draft.removedDetailIds()) {
        // The order_id condition means an id from another order deletes nothing.
        if (!run(q, QStringLiteral("delete from Order_detail where Order_Detail_ID=? and order_id=?"),
                 {detailId, orderId}, &error))
            return fail(error);
    }
    // A failed commit also goes through fail, which rolls back.
    if (!db.commit())
        return fail(Sql::errorText(db.lastError()));

    outcome.result = SaveResult::Stored;
    outcome.orderId = orderId;
    outcome.custId = custId;
    outcome.newDetailIds = newIds;
    return outcome;
}

// One prepared insert is reused for every line still NotStored; stored lines are skipped. A
// failure returns false, and save then rolls back.
bool OrderSaver::insertLines(int orderId, const OrderDraft& draft, QList<int>& newIds, QString* error) const
{
    QSqlQuery q(m_db);
    if (!q.prepare(QStringLiteral(
            "insert into Order_detail(order_id, product_id, product_name, price, amount, total, "
            "special_desc) values(?, ?, ?, ?, ?, ?, ?)"))) {
        if (error)
            *error = Sql::errorText(q.lastError());
        return false;
    }
    for (const BasketLine& line : draft.lines()) {
        if (line.detailId != BasketLine::NotStored)
            continue;
        q.addBindValue(orderId);
        q.addBindValue(line.productId);
        q.addBindValue(line.productName);
        q.addBindValue(line.unitPrice.toDb());
        q.addBindValue(line.quantity);
        q.addBindValue(line.subtotal.toDb());
        q.addBindValue(line.requirement);
        if (!q.exec()) {
            if (error)
                *error = Sql::errorText(q.lastError());
            return false;
        }
        newIds.append(q.lastInsertId().toInt());
    }
    return true;
}

// Finds the customer by phone digits when no id is given, then updates name and address, and
// creates a customer only when digits exist. With no digits and no id, custId stays NoId.
bool OrderSaver::resolveCustomer(int& custId, const OrderHeader& header, QString* error) const
{
    const QString name = header.custName.trimmed();
    const QString address = header.shipAddr.trimmed();
    const QString digits = DigitsOnly(header.shipTel);
    QSqlQuery q(m_db);

    // When several customers share the number, the oldest phone row wins.
    if (custId == NoId && !digits.isEmpty()) {
        if (!run(q, QStringLiteral("select cust_id from cust_phone where Tel=? order by rowid limit 1"),
                 {digits}, error))
            return false;
        if (q.next())
            custId = q.value(0).toInt();
    }

    if (custId != NoId) {
        if (!run(q, QStringLiteral("select cust_name, addr, addr2 from cust_info where cust_id=?"), {custId},
                 error))
            return false;
        // An id that matches no customer is treated as none, so a new customer may be created
        // below.
        if (!q.next()) {
            custId = NoId;
        } else {
            QString storedName = q.value(0).toString();
            QString addr = q.value(1).toString();
            QString addr2 = q.value(2).toString();
            bool changed = false;
            // An empty typed name never erases the stored one.
            if (!name.isEmpty() && name != storedName.trimmed()) {
                storedName = name;
                changed = true;
            }
            // For example, with addr "A" and addr2 "B", a typed "C" replaces addr2; addr is only
            // filled when it is blank.
            if (!address.isEmpty() && address != addr.trimmed() && address != addr2.trimmed()) {
                // A new address goes beside the customer's first one, never over it.
                if (addr.trimmed().isEmpty())
                    addr = address;
                else
                    addr2 = address;
                changed = true;
            }
            if (changed &&
                !run(q, QStringLiteral("update cust_info set cust_name=?, addr=?, addr2=? where cust_id=?"),
                     {storedName, addr, addr2, custId}, error))
                return false;
        }
    }

    if (custId == NoId && !digits.isEmpty()) {
        // The id comes from Keys::nextKey. A failure reports the connection's last error.
        const std::optional<int> newId = Keys::nextKey(m_db, KeyColumn::CustInfo);
        if (!newId) {
            if (error)
                *error = m_db.lastError().text();
            return false;
        }
        if (!run(q, QStringLiteral("insert into cust_info(cust_id, cust_name, addr) values(?, ?, ?)"),
                 {*newId, name, address}, error))
            return false;
        // Shorter numbers are extensions or typing slips: the call window could never match them
        // to a caller.
        if (digits.size() >= 4 && !insertCustomerNumber(m_db, *newId, digits, error))
            return false;
        // The caller receives the new id, which save writes into the order.
        custId = *newId;
    }
    return true;
}
