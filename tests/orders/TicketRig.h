// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/IniFile.h"
#include "common/Money.h"
#include "orders/Ticket.h"
#include "orders/TicketPrinting.h"
#include "support/TempDataFolder.h"

#include <QList>
#include <QString>

// A data folder with orders written the way order entry stores them, and a conf.ini, for the
// ticket tests.
struct TicketRig
{
    struct Line
    {
        QString name;
        QString requirement; // special_desc; a null text stores SQL NULL
        Money price;
        int amount = 1;
    };
    struct Order
    {
        QString custName = QStringLiteral("张三");
        QString tel = QStringLiteral("13800138000");
        QString addr = QStringLiteral("福州市鼓楼区五四路88号");
        QString remark = QStringLiteral("少放辣");
        QString saleTime = QStringLiteral("2026-12-13 11:45:30");
        QString shipDate = QStringLiteral("2026-12-13 12:30:00");
        QVariant payment; // sys_params.param_id; invalid: the rig's "现金"
        QList<Line> lines;
    };

    TempDataFolder folder;
    IniFile conf{folder.file("conf.ini")};
    int cashId = 0; // the payment method "现金"

    TicketRig();
    int addOrder(const Order& order);
    // An order of `lines` lines with distinct dishes.
    int addOrderWithLines(int lines);
    TicketJob job(const QList<int>& orderIds) const;
};

// Paper output that records what it was asked to print.
struct RecordingPaper : TicketPaperOutput
{
    struct Call
    {
        QList<int> orderIds;
        QString layout;
        int copies = 0;
        QString printer;
        bool preview = false;
    };
    QList<Call> calls;
    Outcome outcome{QStringLiteral("配送单已送到打印机“p”"), false};

    Outcome print(const TicketJob& job, const TicketLayout& layout, int copies, const QString& printerName) override;
    void preview(const TicketJob& job, const TicketLayout& layout, int copies) override;
};
