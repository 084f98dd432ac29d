// SPDX-License-Identifier: GPL-3.0-or-later
#include "TicketRig.h"

#include "orders/TicketLayout.h"

#include <gtest/gtest.h>

// Adds the "现金" payment method as a type 1 system parameter and reads its id back as the largest
// id of that type, for orders that give no payment.
TicketRig::TicketRig()
{
    folder.exec("insert into sys_params(param_type_id, param_value, param_name) values (1, ?, ?)",
                {QStringLiteral("现金"), QStringLiteral("现金")});
    cashId = folder.scalar("select max(param_id) from sys_params where param_type_id=1").toInt();
}

// Writes the order and its lines as rows and returns the new order id. The total is the sum of
// price times amount; for the sample order in the render test that is 28.50×2 + 2×3 + 1234.50×1 =
// 1297.50. Rows from the customer and table lookups are not involved, because both ids are set to
// -999.
int TicketRig::addOrder(const Order& order)
{
    Money total;
    for (const Line& l : order.lines)
        total += l.price * l.amount;
    folder.exec("insert into orders(cust_id, cust_name, sale_time, order_type, status, payment, total_price,"
                " ship_date, ship_addr, ship_tel, tb_id, remark) values (-999, ?, ?, 0, 0, ?, ?, ?, ?, ?, -999, ?)",
                {order.custName, order.saleTime, order.payment.isValid() ? order.payment : QVariant(cashId),
                 total.toDb(), order.shipDate, order.addr, order.tel, order.remark});
    // The new id is read as the largest order_id, which holds because orders are added one at a
    // time.
    const int id = folder.scalar("select max(order_id) from orders").toInt();
    for (const Line& l : order.lines) {
        folder.exec("insert into order_detail(order_id, product_id, product_name, price, amount, total, special_desc)"
                    " values (?, 1, ?, ?, ?, ?, ?)",
                    {id, l.name, l.price.toDb(), l.amount, (l.price * l.amount).toDb(),
                     l.requirement.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(l.requirement)});
    }
    return id;
}

int TicketRig::addOrderWithLines(int lines)
{
    Order order;
    for (int i = 0; i < lines; ++i)
        order.lines.append({QStringLiteral("菜品%1").arg(i + 1), QString(), Money::fromRaw(120000 + i * 5000), 1 + i % 3});
    return addOrder(order);
}

TicketJob TicketRig::job(const QList<int>& orderIds) const
{
    TicketJob job;
    job.shop = QStringLiteral("百年老店快餐配送");
    job.service = QStringLiteral("贴心服务,客户至上,订餐电话:88888888");
    QString error;
    // A failed load is recorded as a non-fatal test failure, and the job is still returned.
    if (!TicketQuery::load(folder.db(), orderIds, &job.tickets, &error))
        ADD_FAILURE() << error.toStdString();
    return job;
}

// Records the order ids in the job's ticket order, with preview false, and returns the preset
// outcome.
RecordingPaper::Outcome RecordingPaper::print(const TicketJob& job, const TicketLayout& layout, int copies,
                                              const QString& printerName)
{
    Call call{{}, layout.caption, copies, printerName, false};
    for (const Ticket& t : job.tickets)
        call.orderIds.append(t.orderId);
    calls.append(call);
    return outcome;
}

void RecordingPaper::preview(const TicketJob& job, const TicketLayout& layout, int copies)
{
    // A preview is recorded with no printer name and preview true.
    Call call{{}, layout.caption, copies, {}, true};
    for (const Ticket& t : job.tickets)
        call.orderIds.append(t.orderId);
    calls.append(call);
}
