// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/Money.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// A dish as order entry offers it.
struct ProductListing
{
    int id = 0;        // product_id
    QString name;      // product_name
    QString unit;      // unit
    Money price;       // price: the unit price of an order line, before any surcharge
    QString quickCode; // presave8, typed by the operator to find the dish
    int groupId = 0;   // group_id; 0 when the dish has no category
    friend bool operator==(const ProductListing&, const ProductListing&) = default;
};

// Read-only product look-ups for other screens (order entry, statistics).
namespace ProductQueries {

// The dishes of one category, in key order.
std::optional<QList<ProductListing>> inCategory(const QSqlDatabase& db, int groupId,
                                                QString* error = nullptr);
// Every dish, in key order.
std::optional<QList<ProductListing>> all(const QSqlDatabase& db, QString* error = nullptr);
// One dish; empty when it does not exist (or on a database error, in *error).
std::optional<ProductListing> byId(const QSqlDatabase& db, int productId, QString* error = nullptr);

} // namespace ProductQueries
