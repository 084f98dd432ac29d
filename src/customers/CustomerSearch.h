// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/KeysetQuery.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

// What the customer search boxes hold; each text is trimmed here, empty ones are left out.
struct CustomerCriteria
{
    QString name;    // part of cust_name
    QString number;  // part of any of the customer's cust_phone.Tel
    QString address; // part of addr, addr2, company_addr or nationality
};

enum class CustomerOrder { None, NewestFirst };

// How a one- or two-character fragment chooses between the index and reading customers in order:
// when at least `commonHits` of the `rows` newest customers match, reading in order fills a screen
// sooner than the index. rows = 0 always uses the index. Results are the same either way.
struct ShortFragmentProbe
{
    int rows = 1000;
    int commonHits = 15;
};

// "select * from cust_info" narrowed by every non-empty criterion (joined by AND); all empty
// gives every customer. Each text is searched literally as a substring: quotes, "%", "_" and
// backslashes match themselves, and ASCII letters match regardless of case, like the database's
// LIKE. The full-text indexes of the schema (cust_text_search, cust_phone_search) narrow the
// candidates first, so a search does not read every customer. In cust_id order, newest first
// with CustomerOrder::NewestFirst; a list reads it page by page (CustomerListModel), and as a
// BoundQuery it is the whole statement.
KeysetQuery BuildCustomerQuery(const QSqlDatabase& db, const CustomerCriteria& criteria,
                               CustomerOrder order = CustomerOrder::None,
                               const ShortFragmentProbe& probe = {});

// The management window's filter: customers whose name, delivery address, second delivery
// address or nearby street contains `text` (trimmed); every customer when it is empty. Columns
// as `columns` lists them, in cust_id order.
KeysetQuery BuildCustomerFilter(const QSqlDatabase& db, const QString& text, const QString& columns,
                                const ShortFragmentProbe& probe = {});
