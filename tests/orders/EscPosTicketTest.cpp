// SPDX-License-Identifier: GPL-3.0-or-later
#include "TicketRig.h"
#include "common/TextCodec.h"
#include "orders/EscPosTicket.h"
#include "orders/TicketLayout.h"
#include "support/QtPrinters.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The printed lines of raw ticket bytes: GBK decoded, commands taken out.
QStringList printedLines(const QByteArray& bytes)
{
    // Any byte that is not valid GBK fails the test at its offset, so a ticket carrying raw UTF-8
    // or a stray high byte is caught here, before the width checks run on text that may be wrong.
    const TextCodec::DecodeResult decoded = TextCodec::decodeGbk(bytes);
    EXPECT_TRUE(decoded.ok) << "not GBK at byte " << decoded.errorOffset;
    QString text = decoded.text;
    // Each alternative is one fixed command: a two-byte form, or a two-byte prefix followed by
    // exactly one argument byte of any value. Only the commands that were removed can leave their
    // bytes in the text.
    text.remove(QRegularExpression(QStringLiteral("\\x1b[\\x40]|\\x1c\\x26|\\x1b[\\x61\\x45\\x64].|\\x1d[\\x21\\x56].")));
    return text.split('\n');
}

TicketRig::Order richOrder()
{
    TicketRig::Order order;
    order.custName = "张三";
    order.addr = "福建省福州市鼓楼区五四路一百八十八号世界金龙大厦二十三层二三零八室";
    order.remark = QString("多给餐巾纸") + QChar(0x1b) + "@" + QChar(0x1d) + "V1"; // stray control characters
    order.lines = {{"宫保鸡丁", "不要辣", Money::fromText("28.5").value(), 2},
                   {"特别长的招牌菜名字红烧狮子头配秘制酱汁", "大份", Money(168), 1},
                   {"Coke Zero 330ml", "", Money(5), 10}};
    return order;
}

class EscPosTest : public ::testing::TestWithParam<const TicketLayout*>
{
};

TEST_P(EscPosTest, TicketTextFitsTheColumnsAndCarriesTheCommands)
{
    const TicketLayout& layout = *GetParam();
    const std::string where = layout.caption.toStdString();
    TicketRig rig;
    const int id = rig.addOrder(richOrder());
    // The last argument is the number of copies. With one copy there is one initialise at the
    // start and one feed-and-cut at the end.
    const QByteArray bytes = EscPosTicket::build(rig.job({id}), layout, 1);

    EXPECT_TRUE(bytes.startsWith(QByteArray(EscPosTicket::Initialise) + EscPosTicket::ChineseMode)) << where;
    const QByteArray titleOn = QByteArray(EscPosTicket::AlignCentre) + EscPosTicket::BoldOn;
    EXPECT_TRUE(bytes.contains(titleOn + TextCodec::encodeGbk("百年老店快餐配送\n").bytes)) << where;
    // Only the first three bytes of the size constants are searched. The checks that follow need
    // the double-height switch to come before the total and the normal-size switch after it, so
    // only the total line prints tall.
    const qsizetype big = bytes.indexOf(QByteArray(EscPosTicket::DoubleHeight, 3));
    const qsizetype total = bytes.indexOf(TextCodec::encodeGbk("合计:").bytes);
    const qsizetype normal = bytes.indexOf(QByteArray(EscPosTicket::NormalSize, 3));
    EXPECT_TRUE(big >= 0 && big < total && total < normal) << where;
    EXPECT_TRUE(bytes.endsWith(EscPosTicket::FeedAndCut)) << where;
    EXPECT_EQ(bytes.count(EscPosTicket::FeedAndCut), 1) << where;
    // The remark's control characters print as blanks instead of cutting the paper.
    EXPECT_EQ(bytes.count(QByteArray("\x1d\x56")), 1) << where;

    const QStringList lines = printedLines(bytes);
    for (const QString& line : lines)
        EXPECT_LE(EscPosTicket::textWidth(line), layout.text.total) << where << " [" << line.toStdString() << "]";
    const QString all = lines.join('\n');
    QString flat = all;
    // Removing every whitespace character joins wrapped rows and drops padding. For example, the
    // quantity 13 (2+1+10) and the sum 275.00 (57+168+50) then read "合计:13275.00", and date and
    // time run together.
    flat.remove(QRegularExpression("\\s"));
    for (const QString& expected :
         {QString("订单号:%1").arg(id), QString("付款方式:现金"), QString("姓名:张三"), QString("电话:13800138000"),
          QString("地址:福建省福州市鼓楼区五四路一百八十八号世界金龙大厦二十三层二三零八室"),
          QString("宫保鸡丁(不要辣)"), QString("57.00"),
          QString("168.00"), QString("CokeZero330ml"), QString("50.00"), QString("合计:13275.00"),
          QString("订餐时间:2026-12-1311:45:30"), QString("送餐时间:12:30:00"), QString("贴心服务,客户至上,订餐电话:88888888")})
        EXPECT_TRUE(flat.contains(expected)) << where << " " << expected.toStdString() << "\n" << all.toStdString();
    // A long dish name goes on below itself, with the prices on its first row.
    QString names = flat;
    // Removing digits and dots takes away the prices printed on the first row of the long name, so
    // its first row and the rows that continue it join into the full name.
    names.remove(QRegularExpression("[0-9.]"));
    EXPECT_TRUE(names.contains("特别长的招牌菜名字红烧狮子头配秘制酱汁(大份)")) << where;
    // The unit-price heading and the 28.50 unit price of the first dish appear only in layouts
    // that have a price column.
    EXPECT_EQ(all.contains("单价"), layout.price.exists()) << where;
    EXPECT_EQ(flat.contains("28.50"), layout.price.exists()) << where;

    // Subtotals end at the right edge, in line with the sum below them.
    for (const QString& line : lines) {
        // The subtotal 28.5×2=57.00 and the sum 275.00 must fill the line exactly, which shows
        // they are right-aligned to layout.text.total.
        if (line.endsWith("57.00") || line.endsWith("275.00")) {
            EXPECT_EQ(EscPosTicket::textWidth(line), layout.text.total) << where << " [" << line.toStdString() << "]";
        }
    }
}

// Each layout becomes one test instance, named from its paper width, such as "80mm".
INSTANTIATE_TEST_SUITE_P(Widths, EscPosTest,
                         ::testing::Values(&TicketLayout::mm80(), &TicketLayout::mm75(), &TicketLayout::mm58()),
                         [](const auto& info) { return QString::number(info.param->paperWidthMm).toStdString() + "mm"; });

TEST(EscPos, CopiesRepeatTheTicketAndForeignCharactersKeepTheColumns)
{
    TicketRig rig;
    TicketRig::Order order;
    // The two surrogates make up one character outside the basic plane.
    order.custName = QString("李") + QChar(0xD83D) + QChar(0xDE00) + "四"; // an emoji GBK cannot hold
    order.lines = {{"面", {}, Money(10), 1}};
    const int id = rig.addOrder(order);
    const QByteArray bytes = EscPosTicket::build(rig.job({id}), TicketLayout::mm80(), 3);
    EXPECT_EQ(bytes.count(EscPosTicket::FeedAndCut), 3);
    // Three copies repeat the ticket and its cut, but the printer is initialised only once, at the
    // start.
    EXPECT_EQ(bytes.count(EscPosTicket::Initialise), 1);
    // The surrogate pair becomes a single full-width question mark, two columns wide, so the line
    // keeps its width.
    EXPECT_TRUE(printedLines(bytes).contains("姓名:李？四"));
}

TEST(EscPos, WrapAndWidthCountChineseAsTwoColumns)
{
    // 1+1+2+2+1 = 7: the ASCII letters and comma take one column each, and each Chinese character
    // takes two.
    EXPECT_EQ(EscPosTicket::textWidth("ab中文,"), 7);
    // At width 4, "中文" fills a row. "abc" is 3 columns, and adding "中" would make 5, so it breaks
    // there.
    EXPECT_EQ(EscPosTicket::wrap("中文abc中文", 4), (QStringList{"中文", "abc", "中文"}));
    // Empty input gives one empty row, not an empty list.
    EXPECT_EQ(EscPosTicket::wrap("", 4), QStringList{""});
    // An embedded newline always starts a new row, even when the text would fit.
    EXPECT_EQ(EscPosTicket::wrap("ab\ncd", 10), (QStringList{"ab", "cd"}));
}

} // namespace
