// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/GridPrinter.h"
#include "support/PdfText.h"

#include <QHeaderView>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

using PdfText::withoutSpaces;

// The tests read the whole document's text with page 0, the default, and pass 1 and up for single
// pages.
QString pdfText(const QString& file, int page = 0)
{
    return PdfText::read(file, page);
}

// Members are built in declaration order, so dir must come before file, which asks dir for a path.
// The temporary folder and the PDF in it go away when the fixture goes out of scope.
struct PdfFixture
{
    QTemporaryDir dir;
    QString file = dir.filePath("grid.pdf");
    QPrinter printer{QPrinter::HighResolution};
    PdfFixture()
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        // setUpPage is applied before any printing, so every test prints on the page layout
        // GridPrinter sets up.
        GridPrinter::setUpPage(&printer);
    }
};

// Builds a model of the given number of rows by three columns, with cells that differ per row: row
// 5 gives 0105, 城市5 and 省份甲5. The model owns its items, and the caller owns the model through the
// returned pointer.
std::unique_ptr<QStandardItemModel> areaModel(int rows)
{
    auto model = std::make_unique<QStandardItemModel>(rows, 3);
    model->setHorizontalHeaderLabels({"区号", "城市名", "省份"});
    for (int r = 0; r < rows; ++r) {
        model->setItem(r, 0, new QStandardItem(QString("0%1").arg(100 + r)));
        model->setItem(r, 1, new QStandardItem(QString("城市%1").arg(r)));
        model->setItem(r, 2, new QStandardItem(QString("省份甲%1").arg(r)));
    }
    return model;
}

} // namespace

TEST(GridPrinter, PrintsTitleHeadersAndChineseCells)
{
    PdfFixture f;
    auto model = areaModel(3);
    // printGrid returns the number of pages it printed, and three rows fit on one page.
    ASSERT_EQ(GridPrinter::printGrid(model.get(), "电话区号表", &f.printer), 1);
    const QString text = pdfText(f.file);
    for (const char* expected :
         {"电话区号表", "区号", "城市名", "省份", "0100", "城市0", "省份甲2", "第 1 页"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
}

TEST(GridPrinter, LongListRunsOverPagesWithHeadersOnEach)
{
    PdfFixture f;
    auto model = areaModel(150);
    // 150 rows must spill onto more pages. Each page is then read on its own and must repeat the
    // title, a column header and the total page count.
    const int pages = GridPrinter::printGrid(model.get(), "电话区号表", &f.printer);
    ASSERT_GE(pages, 2);
    for (int p = 1; p <= pages; ++p) {
        const QString page = pdfText(f.file, p);
        EXPECT_TRUE(page.contains("电话区号表")) << p;
        EXPECT_TRUE(page.contains("城市名")) << p;
        EXPECT_TRUE(page.contains(QString("共 %1 页").arg(pages))) << p;
    }
    // Every row lands on exactly one page.
    const QString all = pdfText(f.file);
    // The trailing newline pins each match to a whole cell; without it, 城市1 would also be counted
    // inside 城市14 and 城市149. Rows 0, 1, 74, 148 and 149 cover both ends and the middle.
    for (int r : {0, 1, 74, 148, 149})
        EXPECT_EQ(all.count(QString("城市%1\n").arg(r)), 1) << r;
}

TEST(GridPrinter, LongTextWrapsInsteadOfBeingCut)
{
    PdfFixture f;
    QStandardItemModel model(1, 2);
    model.setHorizontalHeaderLabels({"电话号码", "描述"});
    QString remark;
    // Twelve segments make a remark far longer than one line at the column's width, so it has to
    // wrap.
    for (int i = 0; i < 12; ++i)
        remark += QString("第%1段很长的描述文字").arg(i);
    model.setItem(0, 0, new QStandardItem("88888888"));
    model.setItem(0, 1, new QStandardItem(remark));
    // Only the description column, so the wrapped lines read back one after the other.
    ASSERT_EQ(GridPrinter::printGrid(&model, "常用电话列表", &f.printer, {{1, 100}}), 1);
    // Comparing without spaces lets the remark match as one string even though wrapping splits it
    // over several lines in the extracted text.
    EXPECT_TRUE(withoutSpaces(pdfText(f.file)).contains(remark));
}

TEST(GridPrinter, ViewColumnsFollowScreenOrderAndLeaveHiddenOnesOut)
{
    auto model = areaModel(2);
    QTableView view;
    view.setModel(model.get());
    // moveSection changes only the visual order. visibleColumns must report the logical sections
    // in that order, skip the hidden one, and take each column's on-screen width as its weight.
    view.horizontalHeader()->moveSection(2, 0); // 省份 first
    view.setColumnHidden(1, true);
    view.setColumnWidth(0, 60);
    view.setColumnWidth(2, 180);

    const QList<GridPrinter::Column> columns = GridPrinter::visibleColumns(view.horizontalHeader());
    ASSERT_EQ(columns.size(), 2);
    EXPECT_EQ(columns[0].section, 2);
    EXPECT_EQ(columns[1].section, 0);
    EXPECT_EQ(columns[0].weight, 180);
    EXPECT_EQ(columns[1].weight, 60);

    PdfFixture f;
    ASSERT_EQ(GridPrinter::printGrid(model.get(), "电话区号表", &f.printer, columns), 1);
    const QString text = pdfText(f.file);
    // The hidden city column leaves no text, and the moved province column prints before the area
    // code.
    EXPECT_FALSE(text.contains("城市0"));
    EXPECT_LT(text.indexOf("省份甲0"), text.indexOf("0100"));
}

TEST(GridPrinter, EmptyListStillPrintsOnePageWithItsHeaders)
{
    PdfFixture f;
    auto model = areaModel(0);
    // Zero rows still produce one page carrying the title and the headers, not zero pages.
    ASSERT_EQ(GridPrinter::printGrid(model.get(), "电话区号表", &f.printer), 1);
    EXPECT_TRUE(pdfText(f.file).contains("城市名"));
}

TEST(GridPrinter, ColumnsAreSizedToTheirContentSoNumbersAndTimesStayWhole)
{
    // A call history: many columns, numbers and times that must not break, a long remark that
    // may wrap, and a check box column.
    QStandardItemModel model(6, 8);
    model.setHorizontalHeaderLabels({"客户名", "电话号码", "时间", "时长", "类型", "状态", "录音", "备注"});
    QStringList numbers, times;
    for (int r = 0; r < 6; ++r) {
        // r = 5 gives 13905916555. Each number comes back as one unbroken word only if its column
        // is wide enough not to wrap it.
        numbers << QString("1390591%1").arg(1000 + r * 1111);
        times << QString("2026-12-13 1%1:4%2:0%3").arg(r).arg(r).arg(r);
        model.setItem(r, 0, new QStandardItem(r == 0 ? "福州鑫源贸易有限公司" : "王建国"));
        model.setItem(r, 1, new QStandardItem(numbers.last()));
        model.setItem(r, 2, new QStandardItem(times.last()));
        model.setItem(r, 3, new QStandardItem(QString("%1分%2秒").arg(r * 7).arg(r * 9)));
        model.setItem(r, 4, new QStandardItem("来电"));
        model.setItem(r, 5, new QStandardItem("已接"));
        auto* record = new QStandardItem;
        record->setCheckable(true);
        // Odd rows (1, 3 and 5) are checked and even rows are not, which gives the three-and-three
        // count checked at the end.
        record->setCheckState(r % 2 ? Qt::Checked : Qt::Unchecked);
        model.setItem(r, 6, record);
        model.setItem(r, 7,
                      new QStandardItem(
                          QString("客户要求送餐时先打电话，备注第%1条，地址在五四路口东侧的大楼里").arg(r)));
    }
    PdfFixture f;
    ASSERT_EQ(GridPrinter::printGrid(&model, "通话记录", &f.printer), 1);
    // PdfText::words splits each page into words, so a number broken by wrapping would show up as
    // two shorter words and fail the contains checks below.
    const QList<PdfText::Page> pages = PdfText::words(f.file);
    ASSERT_EQ(pages.size(), 1);
    QStringList words;
    for (const PdfText::Word& w : pages.first().words)
        words << w.text;
    for (int r = 0; r < 6; ++r) {
        EXPECT_TRUE(words.contains(numbers[r])) << numbers[r].toStdString() << " is broken";
        // section(' ', 1) is the time after the space and section(' ', 0, 0) is the date. Each
        // must come back as a whole word, though the two parts may be apart.
        EXPECT_TRUE(words.contains(times[r].section(' ', 1))) << times[r].toStdString() << " is broken";
        EXPECT_TRUE(words.contains(times[r].section(' ', 0, 0))) << times[r].toStdString() << " is broken";
    }
    // The check boxes print as words.
    EXPECT_EQ(words.count("是"), 3);
    EXPECT_EQ(words.count("否"), 3);
}
