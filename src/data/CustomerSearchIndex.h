// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSqlDatabase>
#include <QString>

// The substring indexes behind customer search: FTS5 tables with the trigram tokenizer over the
// customer texts (cust_text_search) and over each customer's numbers (cust_phone_search), both
// with one row per customer and rowid = cust_id,
// their term lists (cust_text_terms, cust_phone_terms) and the triggers that keep them in step
// with cust_info and cust_phone whoever writes those. Standard SQLite objects only, so the file
// stays readable by any SQLite tool. Every indexed value is written with U+0001 markers around
// it (see CustomerSearch.cpp for why).
namespace CustomerSearchIndex {

// Creates the tables and triggers and indexes the rows already there. Runs inside the caller's
// transaction.
bool create(const QSqlDatabase& db, QString* error);

// Replaces the number index of older files (one row per number) by the one-row-per-customer form
// and indexes the numbers there. Runs inside the caller's transaction.
bool recreateNumberIndex(const QSqlDatabase& db, QString* error);

} // namespace CustomerSearchIndex
