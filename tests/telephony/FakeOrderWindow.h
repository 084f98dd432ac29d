// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "orders/OrderWindowPool.h"

// An order window that only remembers what it was given and whether it is showing.
class FakeOrderWindow : public OrderEntryWindow
{
public:
    bool isShowing() const override { return showing; }
    void prepare(int c, int t, Mode m, const QString& p) override
    {
        custId = c;
        orderType = t;
        mode = m;
        phone = p;
    }
    void setLastOrderList(const QStringList& l) override { lastOrder = l; }
    void showModeless() override { showing = true; }

    bool showing = false;
    int custId = 0;
    int orderType = -1;
    Mode mode = Mode::Modify;
    QString phone = QStringLiteral("x");
    QStringList lastOrder;
};
