// SPDX-License-Identifier: GPL-3.0-or-later
#include "TicketRig.h"
#include "orders/TicketLayout.h"
#include "orders/TicketSettings.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// The rig supplies the header fields of the order. The line total is price times quantity, 28.5 ×
// 2 = 57. Quantities sum to 2+3+1+1 = 7, and totals to 57+6+5+12 = 80.
TEST(TicketQuery, ReadsHeaderLinesAndTotalsOfAnOrder)
{
    TicketRig rig;
    TicketRig::Order order;
    order.lines = {{"宫保鸡丁", "不要辣,多放花生", Money::fromText("28.5").value(), 2},
                   {"米饭", "   ", Money(2), 3},
                   {"可乐", QString(), Money(5), 1},
                   {"青菜", "", Money(12), 1}};
    const int id = rig.addOrder(order);

    const TicketJob job = rig.job({id});
    ASSERT_EQ(job.tickets.size(), 1);
    const Ticket& t = job.tickets.first();
    EXPECT_EQ(t.orderId, id);
    EXPECT_EQ(t.paymentName, "现金");
    EXPECT_EQ(t.custName, "张三");
    EXPECT_EQ(t.shipTel, "13800138000");
    EXPECT_EQ(t.shipAddr, "福州市鼓楼区五四路88号");
    EXPECT_EQ(t.remark, "少放辣");
    EXPECT_EQ(t.saleTime, "2026-12-13 11:45:30");
    EXPECT_EQ(t.shipTime, "12:30:00");
    ASSERT_EQ(t.lines.size(), 4);
    // The requirement text follows the name in ASCII parentheses unless it is blank or missing.
    EXPECT_EQ(t.lines[0].name, "宫保鸡丁(不要辣,多放花生)");
    // Requirement text of only spaces counts as blank, so the name prints alone, as it does for a
    // null or empty text.
    EXPECT_EQ(t.lines[1].name, "米饭");
    EXPECT_EQ(t.lines[2].name, "可乐");
    EXPECT_EQ(t.lines[3].name, "青菜");
    EXPECT_EQ(t.lines[0].total, Money(57));
    EXPECT_EQ(t.amountSum(), 7);
    EXPECT_EQ(t.totalSum(), Money(57 + 6 + 5 + 12));
}

// A payment id with no matching parameter prints an empty payment name instead of dropping the
// ticket.
TEST(TicketQuery, DeletedPaymentMissingOrdersAndHostileListText)
{
    TicketRig rig;
    TicketRig::Order order;
    order.payment = 9999; // no such parameter any more
    order.lines = {{"面", {}, Money(10), 1}};
    const int first = rig.addOrder(order);
    const int second = rig.addOrderWithLines(1);

    // Ids that do not exist print nothing; text that is not an id never reaches the statement.
    const QList<int> ids = TicketQuery::parseOrderList(QString(" %1, x, 0) or 1=1 --,%2,%1,-567,")
                                                           .arg(second)
                                                           .arg(first));
    // parseOrderList keeps every integer piece in order, duplicates and negatives included, and
    // drops pieces that are not integers.
    EXPECT_EQ(ids, (QList<int>{second, first, second, -567}));
    const TicketJob job = rig.job(ids);
    // The job holds each existing order once: the duplicate and the unknown id add nothing, and
    // the tickets come out as first then second although the list names second first.
    ASSERT_EQ(job.tickets.size(), 2);
    EXPECT_EQ(job.tickets[0].orderId, first);
    EXPECT_EQ(job.tickets[0].paymentName, "");
    EXPECT_EQ(job.tickets[1].orderId, second);
    EXPECT_TRUE(rig.job({}).tickets.isEmpty());
}

// The date part is dropped, and the hour loses its leading zero. Missing seconds become ":00", a
// date alone gives "0:00:00", and text that is no time is trimmed and printed as it is.
TEST(TicketQuery, DeliveryTimeIsPrintedWithoutItsDate)
{
    const QList<QPair<QString, QString>> cases = {
        {"2026-12-13 12:30:05", "12:30:05"}, {"09:05:00", "9:05:00"},          {"1899-12-30 18:00:00", "18:00:00"},
        {"7:15", "7:15:00"},                 {"2026-12-13", "0:00:00"},        {"", ""},
        {" 晚上 ", "晚上"}};
    for (const auto& [stored, printed] : cases)
        EXPECT_EQ(TicketQuery::deliveryTimeText(stored), printed) << stored.toStdString();
}

TEST(TicketSettings, CopiesAndWidthRules)
{
    // Copies are held between 1 and 5, so -3 prints once and 9 prints five times.
    const QList<QPair<int, int>> copies = {{-3, 1}, {0, 1}, {1, 1}, {2, 2}, {4, 4}, {5, 5}, {9, 5}};
    for (const auto& [setting, printed] : copies)
        EXPECT_EQ(TicketSettings::clampCopies(setting), printed) << setting;

    // Setting 0 gives 80 mm and 1 gives 75 mm; every other value, negative or unknown, falls back
    // to 58 mm, whose layout has no price column.
    const QList<QPair<int, double>> widths = {{0, 80}, {1, 75}, {2, 58}, {7, 58}, {-1, 58}};
    for (const auto& [type, paper] : widths)
        EXPECT_EQ(TicketLayout::forWidthSetting(type).paperWidthMm, paper) << type;
    EXPECT_FALSE(TicketLayout::mm58().price.exists());
    EXPECT_EQ(TicketLayout::mm80().text.total, 48);
    EXPECT_EQ(TicketLayout::mm75().text.total, 42);
    EXPECT_EQ(TicketLayout::mm58().text.total, 32);
}

TEST(TicketSettings, ReadFromConfWithDefaults)
{
    TicketRig rig;
    // An empty conf yields the built-in shop and service lines, one copy, width setting 0 and the
    // system default printer.
    TicketSettings s = TicketSettings::load(rig.conf);
    EXPECT_EQ(s.shop, "百年老店快餐配送");
    EXPECT_EQ(s.service, "贴心服务,客户至上,订餐电话:88888888");
    EXPECT_EQ(s.copies, 1);
    EXPECT_EQ(s.type, 0);
    EXPECT_EQ(s.target().kind, PrinterTarget::Kind::SystemDefault);

    ASSERT_TRUE(rig.conf.writeString("print", "shop", "老王面馆"));
    ASSERT_TRUE(rig.conf.writeInt("print", "copies", 9));
    ASSERT_TRUE(rig.conf.writeInt("print", "type", 7));
    ASSERT_TRUE(rig.conf.writeString("print", "printer", "tcp://192.168.1.50"));
    s = TicketSettings::load(rig.conf);
    EXPECT_EQ(s.shop, "老王面馆");
    EXPECT_EQ(s.printedCopies(), 5);
    EXPECT_EQ(s.layout().paperWidthMm, 58);
    EXPECT_EQ(s.target().kind, PrinterTarget::Kind::RawTcp);
    EXPECT_EQ(s.target().name, "192.168.1.50");
    EXPECT_EQ(s.target().port, 9100);
}

TEST(PrinterTarget, ParsesEveryForm)
{
    using K = PrinterTarget::Kind;
    struct Case
    {
        QString text;
        K kind;
        QString name;
        int port;
    };
    const QList<Case> cases = {
        {"", K::SystemDefault, "", 9100},
        {" Default ", K::SystemDefault, "", 9100},
        {"Kitchen_TM-T88", K::SystemNamed, "Kitchen_TM-T88", 9100},
        {"tcp://10.0.0.7:9101", K::RawTcp, "10.0.0.7", 9101},
        {"TCP://printer.local", K::RawTcp, "printer.local", 9100},
        {"/dev/usb/lp0", K::RawDevice, "/dev/usb/lp0", 9100},
        {"/dev/usb/../usb/lp1", K::RawDevice, "/dev/usb/lp1", 9100},
        {"tcp://", K::Invalid, "tcp://", 9100},
        {"tcp://host:70000", K::Invalid, "tcp://host:70000", 9100},
        {"tcp://host/x", K::Invalid, "tcp://host/x", 9100},
        {"http://host", K::Invalid, "http://host", 9100},
        {"./lp0", K::Invalid, "./lp0", 9100},
    };
    for (const Case& c : cases) {
        const PrinterTarget t = PrinterTarget::parse(c.text);
        EXPECT_EQ(t.kind, c.kind) << c.text.toStdString();
        EXPECT_EQ(t.name, c.name) << c.text.toStdString();
        EXPECT_EQ(t.port, c.port) << c.text.toStdString();
        // check() returns an empty message exactly for the forms that parse to a valid kind.
        EXPECT_EQ(PrinterTarget::check(c.text).isEmpty(), c.kind != K::Invalid) << c.text.toStdString();
    }
}

} // namespace
