// SPDX-License-Identifier: GPL-3.0-or-later
#include "TicketRig.h"
#include "orders/TicketLayout.h"
#include "orders/ui/TicketRenderer.h"
#include "support/PdfText.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr double PointsPerMm = 72.0 / 25.4;

// The ticket of `job` as a PDF of the template's paper, as the fallback and the printer get it.
QString renderPdf(const QTemporaryDir& dir, const TicketJob& job, const TicketLayout& layout, int* pages = nullptr)
{
    const QString file = dir.filePath(layout.caption + ".pdf");
    QPdfWriter pdf(file);
    pdf.setPageLayout(QPageLayout(QPageSize(QSizeF(layout.paperWidthMm, layout.paperHeightMm), QPageSize::Millimeter),
                                  QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter));
    const int drawn = TicketRenderer(layout).render(job, &pdf);
    if (pages)
        *pages = drawn;
    // For looking at the tickets: QUORVEL_TICKET_PDF_DIR keeps a copy of each one.
    if (qEnvironmentVariableIsSet("QUORVEL_TICKET_PDF_DIR")) {
        const QString keep = qEnvironmentVariable("QUORVEL_TICKET_PDF_DIR") + "/"
                             + QString(::testing::UnitTest::GetInstance()->current_test_info()->name()).replace('/', '_')
                             + ".pdf";
        QFile::remove(keep);
        QFile::copy(file, keep);
    }
    return file;
}

// Checks that every text of `expected` occurs in `text`, each after the one before.
void expectInOrder(const QString& text, const QStringList& expected, const std::string& where)
{
    qsizetype at = 0;
    for (const QString& item : expected) {
        const qsizetype found = text.indexOf(item, at);
        ASSERT_GE(found, 0) << where << ": \"" << item.toStdString() << "\" missing after position " << at
                            << " in\n"
                            << text.toStdString();
        at = found + item.size();
    }
}

TicketRig::Order sampleOrder()
{
    TicketRig::Order order;
    order.lines = {{"宫保鸡丁", "不要辣", Money::fromText("28.5").value(), 2},
                   {"米饭", "  ", Money(2), 3},
                   {"酸辣土豆丝", {}, Money::fromText("1234.5").value(), 1}};
    return order;
}

class TicketRenderTest : public ::testing::TestWithParam<const TicketLayout*>
{
};

TEST_P(TicketRenderTest, EveryLabelValueAndTotalInOrder)
{
    const TicketLayout& layout = *GetParam();
    TicketRig rig;
    const int id = rig.addOrder(sampleOrder());
    QTemporaryDir dir;
    int pages = 0;
    const QString file = renderPdf(dir, rig.job({id}), layout, &pages);
    EXPECT_EQ(pages, 1);
    const QString text = PdfText::read(file, 0, {"-layout"});
    const QString flat = PdfText::withoutSpaces(text);
    const std::string where = layout.caption.toStdString();

    QStringList expected = {"百年老店快餐配送", "订单号:", QString::number(id)};
    expected += {"付款方式:", "现金", "姓名:", "张三", "电话:", "13800138000", "地址:", "福州市鼓楼区五四路88号",
                 "备注:", "少放辣", "菜名"};
    if (layout.price.exists())
        expected += "单价";
    expected += {"数量", "小计", "宫保鸡丁(不要辣)"};
    if (layout.price.exists())
        expected += "28.50";
    expected += {"57.00", "米饭"};
    if (layout.price.exists())
        expected += "2.00";
    expected += {"3", "6.00", "酸辣土豆丝", "1", "1,234.50", "合计:", "6", "1,297.50", "订餐时间:",
                 "2026-12-13 11:45:30", "送餐时间:", "12:30:00", "贴心服务,客户至上,订餐电话:88888888"};
    // Reading order: line by line, left to right; the flattened text keeps that order.
    QStringList flatExpected;
    for (const QString& e : expected)
        flatExpected += PdfText::withoutSpaces(PdfText::foldRadicals(e));
    expectInOrder(flat, flatExpected, where);
    // The blank requirement leaves the name alone; the narrow ticket has no unit prices.
    EXPECT_FALSE(flat.contains("米饭(")) << where;
    EXPECT_EQ(text.contains("单价"), layout.price.exists()) << where;
    EXPECT_EQ(flat.contains("28.50"), layout.price.exists()) << where;

    // The totals row lines up with the columns above it: its sum of subtotals ends where the
    // subtotals end.
    const QList<PdfText::Page> boxes = PdfText::words(file);
    ASSERT_EQ(boxes.size(), 1);
    double lineRight = -1, sumRight = -1;
    for (const PdfText::Word& w : boxes[0].words) {
        if (w.text == "57.00")
            lineRight = w.xMax;
        if (w.text == "1,297.50")
            sumRight = w.xMax;
    }
    ASSERT_GT(lineRight, 0) << where;
    ASSERT_GT(sumRight, 0) << where;
    EXPECT_NEAR(lineRight, sumRight, 1.0) << where;
    const double subtotalRight = (layout.printableLeftMm() + layout.subtotal.right()) * PointsPerMm;
    EXPECT_NEAR(sumRight, subtotalRight, 1.5) << where;
}

TEST_P(TicketRenderTest, LongTextsWrapInsideThePaper)
{
    const TicketLayout& layout = *GetParam();
    TicketRig rig;
    TicketRig::Order order;
    order.custName = "欧阳长名字的客户先生女士";
    order.addr = "福建省福州市鼓楼区五四路一百八十八号世界金龙大厦二十三层二三零八室前台转交";
    order.remark = "请在下午一点前送到，敲门三下，不要按门铃，孩子在睡觉；餐具两份，发票抬头写公司全称";
    order.tel = "0591-87654321,13800138000,13900139000";
    order.lines = {{"特别长的招牌菜名字红烧狮子头配秘制酱汁", "大份,加辣,不要葱,不要香菜,多加汤汁", Money(168), 12}};
    const int id = rig.addOrder(order);
    QTemporaryDir dir;
    const QString file = renderPdf(dir, rig.job({id}), layout);
    const std::string where = layout.caption.toStdString();

    const QList<PdfText::Page> pages = PdfText::words(file);
    ASSERT_FALSE(pages.isEmpty()) << where;
    const double right = (layout.printableLeftMm() + layout.printableWidthMm) * PointsPerMm;
    for (const PdfText::Page& page : pages) {
        EXPECT_NEAR(page.width, layout.paperWidthMm * PointsPerMm, 0.5) << where;
        EXPECT_NEAR(page.height, 152.4 * PointsPerMm, 0.5) << where;
        for (const PdfText::Word& w : page.words) {
            EXPECT_GE(w.xMin, layout.printableLeftMm() * PointsPerMm - 0.5) << where << " " << w.text.toStdString();
            EXPECT_LE(w.xMax, right + 0.5) << where << " " << w.text.toStdString();
        }
    }
    // Nothing was lost to the wrapping: header values read whole, and the dish name reads whole
    // once the cells printed beside its first row are taken out.
    const QString flat = PdfText::withoutSpaces(PdfText::read(file));
    for (const QString& whole : {order.custName, order.addr, order.remark, order.tel})
        EXPECT_TRUE(flat.contains(PdfText::withoutSpaces(PdfText::foldRadicals(whole)))) << where << " " << whole.toStdString();
    QString names = flat;
    for (const char* cell : {"168.00", "2,016.00", "12"})
        names.replace(cell, "");
    EXPECT_TRUE(names.contains("特别长的招牌菜名字红烧狮子头配秘制酱汁(大份,加辣,不要葱,不要香菜,多加汤汁)"))
        << where << "\n"
        << flat.toStdString();
    // Amounts too wide for their columns are set smaller, never run into their neighbours: the
    // quantity and the subtotals stay words of their own.
    int subtotals = 0;
    for (const PdfText::Page& page : pages) {
        for (const PdfText::Word& w : page.words)
            subtotals += w.text == "2,016.00" ? 1 : 0;
    }
    EXPECT_EQ(subtotals, 2) << where;
}

TEST_P(TicketRenderTest, ALongTicketGoesOnOverPagesWithoutLosingALine)
{
    const TicketLayout& layout = *GetParam();
    TicketRig rig;
    const int longOrder = rig.addOrderWithLines(45);
    const int shortOrder = rig.addOrderWithLines(2);
    QTemporaryDir dir;
    int pages = 0;
    const QString file = renderPdf(dir, rig.job({longOrder, shortOrder}), layout, &pages);
    const std::string where = layout.caption.toStdString();
    ASSERT_GE(pages, 2) << where;
    const QList<PdfText::Page> boxes = PdfText::words(file);
    ASSERT_EQ(boxes.size(), pages) << where;
    // Text stays above the empty page footer.
    for (const PdfText::Page& page : boxes) {
        for (const PdfText::Word& w : page.words)
            EXPECT_LE(w.yMax, (152.4 - layout.pageFooterMm) * PointsPerMm) << where << " " << w.text.toStdString();
    }
    const QString flat = PdfText::withoutSpaces(PdfText::read(file));
    QStringList dishes;
    for (int i = 1; i <= 45; ++i)
        dishes += QString("菜品%1").arg(i);
    dishes += {"合计:", "订单号:" + QString::number(shortOrder), "菜品1", "菜品2", "合计:"};
    expectInOrder(flat, dishes, where);
    // The short order is kept together on one page.
    const QString shortHeader = "订单号:" + QString::number(shortOrder);
    int found = 0;
    for (int page = 1; page <= pages; ++page) {
        const QString text = PdfText::withoutSpaces(PdfText::read(file, page));
        if (!text.contains(shortHeader))
            continue;
        ++found;
        expectInOrder(text, {shortHeader, "菜品1", "菜品2", "合计:", "订餐时间:", "贴心服务"}, where);
    }
    EXPECT_EQ(found, 1) << where;
}

INSTANTIATE_TEST_SUITE_P(Widths, TicketRenderTest,
                         ::testing::Values(&TicketLayout::mm80(), &TicketLayout::mm75(), &TicketLayout::mm58()),
                         [](const auto& info) { return QString::number(info.param->paperWidthMm).toStdString() + "mm"; });

} // namespace
