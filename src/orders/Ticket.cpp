// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/Ticket.h"

#include "data/IdChunks.h"
#include "data/SqlUtil.h"

#include <QDate>
#include <QSet>
#include <QSqlQuery>
#include <QStringList>
#include <QTime>
#include <algorithm>

// Adds up the quantities of every line; a ticket with no lines gives 0.
qint64 Ticket::amountSum() const
{
    qint64 sum = 0;
    for (const TicketLine& line : lines)
        sum += line.amount;
    return sum;
}

// Adds the stored total of each line rather than recomputing price times quantity, so the sum
// always agrees with the line totals as they are printed.
Money Ticket::totalSum() const
{
    Money sum;
    for (const TicketLine& line : lines)
        sum += line.total;
    return sum;
}

namespace TicketQuery {

namespace {

// The payment name comes from the payment pick-list (parameter type 1); an order whose payment
// method was deleted keeps its ticket with an empty name.
const char* const kHeaderSql =
    "select a.order_id, a.cust_name, a.ship_tel, a.ship_addr, a.if_tax, a.total_price, a.sale_time,"
    " a.ship_date, c.payment_name, a.remark from orders a left outer join"
    " (select param_id as payment_id, param_value as payment_name from sys_params"
    " where param_type_id=1) as c on a.payment=c.payment_id"
    " where a.order_id in (%1) order by a.order_id";

// A blank requirement text (empty, spaces only or missing) leaves the dish name alone.
const char* const kLineSql =
    "select case when trim(coalesce(a.special_desc, ''))='' then coalesce(a.product_name, '')"
    " else coalesce(a.product_name, '') || '(' || a.special_desc || ')' end as product_name,"
    " a.price, a.amount, a.total from order_detail a where a.order_id = ? order by a.Order_Detail_ID";

// Appends to ticket.lines without clearing it, so it must run once per ticket, after the header is
// read. The rows come in Order_Detail_ID order, which is the order the lines were stored. False
// with the database text in *error when the statement fails.
bool loadLines(const QSqlDatabase& db, Ticket& ticket, QString* error)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QLatin1String(kLineSql));
    query.addBindValue(ticket.orderId);
    if (!Sql::exec(query, error))
        return false;
    while (query.next()) {
        TicketLine line;
        line.name = query.value(0).toString();
        line.price = Money::fromDb(query.value(1));
        line.amount = query.value(2).toLongLong();
        line.total = Money::fromDb(query.value(3));
        ticket.lines.append(line);
    }
    return true;
}

// Reads the columns of kHeaderSql by position. if_tax (4) and total_price (5) are selected but not
// read, so the printed totals come only from the lines. The stored ship_date keeps only its time
// of day.
Ticket ticketHeader(const QSqlQuery& query)
{
    Ticket ticket;
    ticket.orderId = query.value(0).toInt();
    ticket.custName = query.value(1).toString();
    ticket.shipTel = query.value(2).toString();
    ticket.shipAddr = query.value(3).toString();
    ticket.saleTime = query.value(6).toString().trimmed();
    ticket.shipTime = deliveryTimeText(query.value(7).toString());
    ticket.paymentName = query.value(8).toString();
    ticket.remark = query.value(9).toString();
    return ticket;
}

} // namespace

// Example: " 193, x ,194,," gives [193, 194]. Empty parts are dropped by the split, and " x "
// fails toInt. Duplicates are kept here and removed by load().
QList<int> parseOrderList(const QString& orderList)
{
    QList<int> ids;
    for (const QString& part : orderList.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        if (ok)
            ids.append(id);
    }
    return ids;
}

// *out is cleared first and only assigned at the end, so on any failure it is left empty.
bool load(const QSqlDatabase& db, const QList<int>& orderIds, QList<Ticket>* out, QString* error)
{
    out->clear();
    QList<int> ids;
    QSet<int> seen;
    // Removes duplicates, keeping the first occurrence. An empty or all-duplicate list returns
    // true with no tickets and no database access.
    for (int id : orderIds) {
        if (!seen.contains(id)) {
            seen.insert(id);
            ids.append(id);
        }
    }
    if (ids.isEmpty())
        return true;

    // In ascending chunks, so the tickets come out in order number order as one statement gives them.
    std::sort(ids.begin(), ids.end());
    QList<Ticket> tickets;
    // The callback gets the placeholder text for one chunk and its values. If Sql::exec fails, it
    // fills *error and returns false, and load() then returns false.
    const bool read = Sql::forIdChunks(ids, [&](const QString& marks, const QVariantList& values) {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!Sql::exec(query, QString::fromLatin1(kHeaderSql).arg(marks), values, error))
            return false;
        while (query.next())
            tickets.append(ticketHeader(query));
        return true;
    });
    if (!read)
        return false;
    // Lines are read only after every header, with one query per ticket. The first failure
    // abandons the whole load.
    for (Ticket& ticket : tickets) {
        if (!loadLines(db, ticket, error))
            return false;
    }
    *out = tickets;
    return true;
}

// Examples: a date followed by "12:30:00" gives "12:30:00"; "9:05" gives "9:05:00"; a yyyy-MM-dd
// date alone gives "0:00:00"; " soon " gives "soon". An empty text stays empty.
QString deliveryTimeText(const QString& shipDate)
{
    const QString text = shipDate.trimmed();
    // The time is the last blank-separated part: "2026-12-13 12:30:00" and "12:30:00" alike.
    const QString timePart = text.section(QLatin1Char(' '), -1);
    // The format with seconds is tried first. "9:05" fails it, then passes "H:mm", and is written
    // back with seconds added.
    for (const char* format : {"H:mm:ss", "H:mm"}) {
        const QTime time = QTime::fromString(timePart, QLatin1String(format));
        if (time.isValid())
            return time.toString(QStringLiteral("H:mm:ss"));
    }
    // A date alone stands for midnight of that day.
    if (QDate::fromString(timePart, QStringLiteral("yyyy-MM-dd")).isValid())
        return QStringLiteral("0:00:00");
    return text;
}

} // namespace TicketQuery
