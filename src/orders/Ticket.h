// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/Money.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// One dish line of a delivery ticket, as it is printed.
struct TicketLine
{
    QString name; // the dish name, with its requirement text in "()" unless that text is blank
    Money price;
    qint64 amount = 0;
    Money total;
};

// One order as its delivery ticket shows it: header rows, lines, totals and times, already in
// their printed text where the ticket formats them.
struct Ticket
{
    int orderId = 0;
    QString paymentName; // empty when the payment method is no longer among the parameters
    QString custName;
    QString shipTel;
    QString shipAddr;
    QString remark;
    QString saleTime; // date and time
    QString shipTime; // the delivery time only, "H:mm:ss"; the date is never printed
    QList<TicketLine> lines;

    qint64 amountSum() const;
    Money totalSum() const;
};

// What one print job prints: the shop's title and footer line around every order's ticket.
struct TicketJob
{
    QString shop;
    QString service;
    QList<Ticket> tickets;
};

namespace TicketQuery {

// The order ids of an order list text such as "193,194": numbers separated by ","; blanks around
// a number are allowed, anything that is not a whole number is skipped.
QList<int> parseOrderList(const QString& orderList);

// The tickets of the orders `orderIds`, in order number order; an id that has no order gives no
// ticket. False with the database's text in *error when the orders cannot be read.
bool load(const QSqlDatabase& db, const QList<int>& orderIds, QList<Ticket>* out, QString* error = nullptr);

// The delivery time of a stored ship_date: its time of day as "H:mm:ss", whether the column
// holds a date and time or a time alone; a date alone is midnight. Any other text is returned
// trimmed.
QString deliveryTimeText(const QString& shipDate);

} // namespace TicketQuery
