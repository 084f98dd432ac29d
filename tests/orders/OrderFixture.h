// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "orders/OrderDraft.h"
#include "orders/OrderStore.h"
#include "support/TempDataFolder.h"

// A fresh shop with two categories and a few dishes, and helpers to take orders in it.
class OrderShop
{
public:
    OrderShop()
    {
        // Rows already in these tables are deleted first, so each test sees only the four dishes
        // below.
        folder.exec("delete from product_group");
        folder.exec("delete from product");
        // The padded name lets tests check that category names are trimmed when read.
        folder.exec("insert into product_group(group_id, group_name) values(1, ' 招牌菜 '), (2, '汤类')");
        // Prices in 1/10000 units: 12.5, 38, 15.
        folder.exec("insert into product(product_id, product_name, presave8, group_id, price) values"
                    "(1, '荔枝肉', 'lzr', 1, 380000), (2, '醉排骨', 'zpg', 1, 125000), "
                    "(3, '鱼丸汤', 'ywt', 2, 150000), (4, '鱼香肉丝', 'yxrs', 1, 280000)");
    }

    // priceRaw is in 1/10000 units, and the quantity defaults to one.
    static ProductRow product(int id, const QString& name, qint64 priceRaw, int quantity = 1)
    {
        ProductRow row;
        row.productId = id;
        row.name = name;
        row.price = Money::fromRaw(priceRaw);
        row.quantity = quantity;
        return row;
    }

    // A delivery draft with the given header and `lines` dishes of 12.5.
    static OrderDraft draft(const QString& name, const QString& address, const QString& phone, int lines)
    {
        OrderDraft d;
        d.header.custName = name;
        d.header.shipAddr = address;
        d.header.shipTel = phone;
        // Fixed sale and ship times make stored dates predictable, as "2026-12-13 12:00:00".
        d.header.saleTime = QDateTime(QDate(2026, 12, 13), QTime(12, 0));
        d.header.shipDate = QDateTime(QDate(2026, 12, 13), QTime(12, 30));
        for (int i = 0; i < lines; ++i) {
            // A new row is made on each pass, because addProduct resets the row it is given.
            ProductRow row = product(2, "醉排骨", 125000);
            d.addProduct(row);
        }
        return d;
    }

    OrderSaver::Outcome save(const OrderEntryParams& params, const OrderDraft& d)
    {
        // A new saver on the folder's database for every save, so no state carries over between
        // saves.
        return OrderSaver(folder.db()).save(params, d);
    }

    int count(const QString& sql, const QVariantList& values = {}) const
    {
        // Values bind to the statement's placeholders in order. The first column of the first row
        // is returned as an int.
        return folder.scalar(sql, values).toInt();
    }

    TempDataFolder folder;
};
