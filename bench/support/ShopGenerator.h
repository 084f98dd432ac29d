// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The realistic shop every benchmark measures on: customers with Chinese names and addresses and
// their numbers, a catalogue, orders with their lines over two years, and calls. Everything is
// drawn from one seeded random stream, so two runs build the same shop.
//
// Usage:
//     ShopSpec spec;                 // 100,000 customers, catalogue, nothing else
//     spec.orders = 1'000'000;       // ask only for what the benchmark reads
//     std::unique_ptr<GeneratedShop> shop = ShopGenerator::build(spec);
//     QSqlDatabase db = shop->database->connection();
//
// The shop lives in a temporary data folder that is removed with the GeneratedShop. It is written
// in one transaction with the journal off, then the database is put back to WAL and
// synchronous=FULL, so measured statements run on the program's normal settings. Any failure
// while building stops the process with a message: a benchmark on a half-built shop means nothing.

#include "data/Database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

struct ShopSpec
{
    int customers = 100'000;      // cust_info rows, cust_id 1..customers
    int numbersPerCustomer = 2;   // cust_phone rows per customer: a mobile, then fixed lines
    int categories = 30;          // product_group rows
    int products = 300;           // product rows, spread over the categories
    int orders = 0;               // orders rows in time order over `days`, random customers
    int linesPerOrder = 3;        // Order_detail rows per order
    int calls = 0;                // call_info rows in time order over `days`
    int messages = 0;             // SmsRecordTable rows in time order over `days`, both ways
    QDate firstDay = QDate(2024, 1, 1);
    int days = 730;               // two years
    quint64 seed = 20260105;
    int sampleEvery = 100;        // keep every n-th customer's numbers and texts as samples
};

struct GeneratedShop
{
    QTemporaryDir folder;                 // the data folder (program folder) of the shop
    std::unique_ptr<Database> database;   // opened on `folder`, schema as the program creates it
    ShopSpec spec;

    // Samples of what was written, for benchmarks that need realistic search input:
    // every `sampleEvery`-th customer's mobile number, the local part (without area code) of its
    // fixed line, its name and its delivery address, in customer order.
    QStringList sampleMobiles;
    QStringList sampleLocalNumbers;
    QStringList sampleNames;
    QStringList sampleAddresses;
};

namespace ShopGenerator {

// Builds a fresh shop as `spec` says. Never returns null (stops the process on failure).
std::unique_ptr<GeneratedShop> build(const ShopSpec& spec);

} // namespace ShopGenerator
