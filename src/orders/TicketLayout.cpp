// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/TicketLayout.h"

// Keeps every default of TicketLayout except the caption and the text columns. Its 48 characters
// split into price 10, quantity 6 and subtotal 10, which leaves 22 for the name. The static is
// built on the first call, and the returned reference stays valid for the whole run.
const TicketLayout& TicketLayout::mm80()
{
    static const TicketLayout layout = [] {
        TicketLayout l;
        l.caption = QStringLiteral("80毫米");
        l.text = {48, 10, 6, 10};
        return l;
    }();
    return layout;
}

// Text columns: 42 − 9 − 5 − 10 leaves 18 characters for the name.
const TicketLayout& TicketLayout::mm75()
{
    static const TicketLayout layout = [] {
        TicketLayout l;
        l.caption = QStringLiteral("75毫米");
        l.paperWidthMm = 75;
        l.printableWidthMm = 63.5;
        l.labelX = 0.5;
        l.paymentLabelX = 29.4;
        l.valueX = 11.4;
        l.name = {0, 33.3};
        l.price = {33.6, 9.0};
        l.amount = {42.6, 4.5};
        l.subtotal = {47.1, 13.0};
        l.text = {42, 9, 5, 10};
        return l;
    }();
    return layout;
}

// The empty price column makes exists() false, and text.price 0 drops the unit price from the raw
// form too. That leaves 32 − 6 − 10 = 16 name characters. Each line takes two rows, with the name
// across the full printable width.
const TicketLayout& TicketLayout::mm58()
{
    static const TicketLayout layout = [] {
        TicketLayout l;
        l.caption = QStringLiteral("58毫米");
        l.paperWidthMm = 58;
        l.printableWidthMm = 48.153;
        l.headerHeightMm = 41.804;
        l.labelX = 0.5;
        l.valueX = 13.0;
        l.paymentOnOwnRow = true;
        l.name = {0, 48.153};
        l.price = {};
        l.amount = {23.0, 7.2};
        l.subtotal = {30.2, 11.1};
        l.lineOnTwoRows = true;
        l.lineFontPt = 9;
        l.text = {32, 0, 6, 10};
        return l;
    }();
    return layout;
}

// Any value other than 0 or 1, negative ones included, selects the 58 mm template.
const TicketLayout& TicketLayout::forWidthSetting(int type)
{
    switch (type) {
    case 0:
        return mm80();
    case 1:
        return mm75();
    default:
        return mm58();
    }
}
