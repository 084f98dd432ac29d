// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A column of the ticket's line rows, in mm from the left edge of the printable area. A width of
// 0 means the template has no such column.
struct TicketColumn
{
    double x = 0;
    double width = 0;
    bool exists() const { return width > 0; }
    double right() const { return x + width; }
};

// Character columns of the raw (ESC/POS) form of a ticket row, in Latin character widths; a
// Chinese character takes two. The dish name gets what the other columns leave.
struct TicketTextColumns
{
    int total = 48;
    int price = 0; // 0: no unit price column
    int amount = 0;
    int subtotal = 0;
    int name() const { return total - price - amount - subtotal; }
};

// The figures of one ticket template. The three templates share one drawing; only these
// figures tell them apart.
struct TicketLayout
{
    QString caption; // "80毫米", as the settings list names it
    double paperWidthMm = 80;
    double paperHeightMm = 152.4;
    double printableWidthMm = 71.173;
    double pageFooterMm = 3.7; // kept empty at the foot of every page

    // Order header: the minimum height of the section, where its first row starts, the distance
    // between rows, where labels and values start.
    double headerHeightMm = 37.835;
    double firstRowMm = 9.0;
    double rowPitchMm = 5.0;
    double labelX = 2.1;
    double paymentLabelX = 34.7; // beside the order number; ignored when paymentOnOwnRow
    double valueX = 13.0;
    bool paymentOnOwnRow = false;

    TicketColumn name{1.3, 35.7};
    TicketColumn price{36.8, 10.3};
    TicketColumn amount{47.1, 4.8};
    TicketColumn subtotal{51.9, 13.5};
    // The narrow ticket gives each line two rows: the name over the full width, then quantity
    // and subtotal.
    bool lineOnTwoRows = false;
    double lineFontPt = 10;

    TicketTextColumns text;

    // The printable area sits in the middle of the paper: receipt printers cannot print the
    // outer millimetres of a roll.
    double printableLeftMm() const { return (paperWidthMm - printableWidthMm) / 2; }

    static const TicketLayout& mm80();
    static const TicketLayout& mm75();
    static const TicketLayout& mm58();
    // The print width setting: 0 the 80 mm template, 1 the 75 mm one, anything else 58 mm.
    static const TicketLayout& forWidthSetting(int type);
};
