// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/catalogue/ProductImport.h"
#include "common/Clock.h"
#include "common/TextCodec.h"
#include "orders/catalogue/CatalogueModels.h"
#include "orders/catalogue/GridExport.h"
#include "support/TempDataFolder.h"
#include "support/TestWorkbooks.h"

#include <QFile>
#include <QSqlQuery>
#include <functional>
#include <gtest/gtest.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Column headings shared by the sample sheet, the CSV writer and the scripted sources. The import
// takes columns by position: the bad.csv case further down uses other headings and its rows are
// still read as name, unit, price, code and category.
const QStringList Headings = {"菜名", "单位", "价格", "查询码", "类别"};

// Six rows that cover each kind of row the import must handle. Five are stored and one is
// discarded because its price is text that is not a number. The trailing comments on the rows give
// the rule each one checks.
Workbook::Sheet menuSheet()
{
    return {"菜谱",
            Headings,
            {
                {"宫保鸡丁", "份", 28.5, "gbjd", "川菜"},
                {" 酸辣汤 ", "碗", "12", "slt", "汤类"},
                {"凉拌黄瓜", "份", QVariant(), "lbhg", "凉菜"}, // empty price: 0; no such category
                {"蛋炒饭", "份", 10, "dcf", " 川菜"},           // the category is matched untrimmed
                {"鱼香肉丝", "份", "二十", "yxrs", "川菜"},     // a price that is not a number
                {"米饭", "碗", 1.5, 1001, "主食"},              // a numeric quick code
            },
            {}};
}

// What the catalogue holds, one line per product, in key order.
QStringList catalogue(const TempDataFolder& folder)
{
    // Reads the product table through the folder's own connection, so it sees what a finished or
    // rolled-back import left behind.
    QSqlQuery q(folder.db());
    // Ordering by product_id keeps rows in insert order, with the pre-existing row first. ifnull
    // turns a product without a category into '-', so an unmatched category shows up as a visible
    // value.
    q.exec(
        "select product_name, unit, price, presave8, ifnull(group_id,'-') from product order by product_id");
    QStringList rows;
    while (q.next())
        rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                            q.value(3).toString(), q.value(4).toString()}
                    .join(u'|');
    return rows;
}

// Builds CSV from the shared Headings, not from sheet.headings, so the heading line is always the
// five-column one. An invalid QVariant becomes an empty cell.
QByteArray csvOf(const Workbook::Sheet& sheet)
{
    QStringList lines{Headings.join(u',')};
    for (const QVariantList& row : sheet.rows) {
        QStringList cells;
        for (const QVariant& v : row) {
            QString text = v.toString();
            // Only cells holding a comma or a double quote are quoted, with each inner quote
            // doubled. For example, a"b becomes "a""b".
            if (text.contains(u',') || text.contains(u'"'))
                text =
                    QStringLiteral("\"%1\"").arg(text.replace(QStringLiteral("\""), QStringLiteral("\"\"")));
            cells << text;
        }
        lines << cells.join(u',');
    }
    // CRLF separators plus a trailing CRLF, so the last row also ends with a line break.
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

class Import : public ::testing::Test
{
protected:
    // Each test starts from three categories with ids 1 to 3 and one stored product whose price is
    // 50000 in the table's scaled units. That row is how the tests tell whether an import cleared
    // the catalogue.
    void SetUp() override
    {
        folder.exec("delete from product");
        folder.exec("delete from product_group");
        folder.exec("insert into product_group values (1, '川菜', -1), (2, '汤类', -1), (3, '主食', -1)");
        folder.exec(
            "insert into product(product_name, unit, price, presave8, group_id) values ('老菜', '份', 50000, "
            "'lc', 1)");
        // Snapshot that the failure tests compare against, to show a refused import left every row
        // unchanged.
        before = catalogue(folder);
    }
    // Runs a fresh importer on the fixture's connection and virtual clock. An empty optional means
    // the import was refused, with the reason in error.
    std::optional<ProductImport::Result> import(const QString& path, bool clear, QString* error = nullptr)
    {
        return ProductImport(folder.db(), clock).run(path, clear, error);
    }
    // A source that delivers the headings and `rows` good rows, then breaks.
    static ProductImport::Source breaksAfter(int rows)
    {
        // Delivers row 0 as the headings, then rows 1..rows, each with a valid price and a known
        // category. It then reports an error and returns false, so the import only learns of the
        // failure after it has already seen good rows.
        return [rows](const Workbook::RowSink& sink, QString* error) {
            sink("菜谱", 0, Headings);
            for (int r = 1; r <= rows; ++r)
                sink("菜谱", r, {QStringLiteral("菜%1").arg(r), "份", "10", "", "川菜"});
            *error = QStringLiteral("工作表已损坏");
            return false;
        };
    }

    TempDataFolder folder;
    // Fixed time that becomes each stored product's create_date, so the stored value can be
    // compared exactly.
    VirtualClock clock{QDateTime(QDate(2026, 3, 5), QTime(18, 30, 12))};
    QStringList before;
};

// Prices are stored times 10000: 28.5 becomes 285000, "12" becomes 120000, and 1.5 becomes 15000.
// The untrimmed " 川菜" and the unknown 凉菜 both end up without a category ('-'). The name " 酸辣汤 " is
// stored trimmed, and the numeric quick code 1001 is stored as text.
const QStringList ExpectedImported = {
    "老菜|份|50000|lc|1",   "宫保鸡丁|份|285000|gbjd|1", "酸辣汤|碗|120000|slt|2",
    "凉拌黄瓜|份|0|lbhg|-", "蛋炒饭|份|100000|dcf|-",    "米饭|碗|15000|1001|3",
};

TEST_F(Import, EveryFormatStoresTheSameRows)
{
    const QString xlsx = folder.file("menu.xlsx"), xls = folder.file("menu.xls"),
                  utf8 = folder.file("menu.csv"), gbk = folder.file("menu-gbk.csv");
    QString error;
    ASSERT_TRUE(TestWorkbooks::writeXlsx(xlsx, {menuSheet()}, &error)) << error.toStdString();
    ASSERT_TRUE(TestWorkbooks::writeXls(xls, {menuSheet()}, &error)) << error.toStdString();
    const QByteArray csv = csvOf(menuSheet());
    {
        QFile f(utf8);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // UTF-8 copy written with a byte-order mark in front. The GBK copy below has none, so the
        // reader has to tell the two encodings apart by itself.
        f.write("\xEF\xBB\xBF" + csv);
    }
    {
        QFile f(gbk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(TextCodec::encodeGbk(QString::fromUtf8(csv)).bytes);
    }
    for (const QString& path : {xlsx, xls, utf8, gbk}) {
        // Removes what the previous format imported while keeping the pre-existing row. Each
        // format then starts from the same state and must produce the same six lines.
        folder.exec("delete from product where product_name <> '老菜'");
        const auto result = import(path, false, &error);
        ASSERT_TRUE(result) << path.toStdString() << error.toStdString();
        EXPECT_EQ(result->stored, 5) << path.toStdString();
        EXPECT_EQ(result->discarded, 1) << path.toStdString();
        EXPECT_EQ(catalogue(folder), ExpectedImported) << path.toStdString();
    }
    EXPECT_EQ(folder.scalar("select create_date from product where product_name='米饭'"),
              "2026-03-05 18:30:12");
    // The summary joins the stored and discarded counts with a bare carriage return.
    EXPECT_EQ(ProductImport::summary({5, 1}), "成功导入5条数据\r丢弃1条数据");
}

TEST_F(Import, SheetWithFourColumnsIsDiscardedWholeOthersStillCount)
{
    // The first sheet has only four headings, so both of its rows count as discarded. The
    // five-column sheet after it is still imported: 1 stored, 2 discarded.
    Workbook::Sheet narrow{"四列", Headings.mid(0, 4), {{"甲", "份", 1, "a"}, {"乙", "份", 2, "b"}}, {}};
    Workbook::Sheet good{"五列", Headings, {{"丙", "份", 3, "c", "川菜"}}, {}};
    for (const char* ext : {"xlsx", "xls"}) {
        const QString path = folder.file(QStringLiteral("two.") + ext);
        ASSERT_TRUE(ext == QString("xls") ? TestWorkbooks::writeXls(path, {narrow, good})
                                          : TestWorkbooks::writeXlsx(path, {narrow, good}));
        folder.exec("delete from product where product_name <> '老菜'");
        const auto result = import(path, false);
        ASSERT_TRUE(result) << ext;
        EXPECT_EQ(result->stored, 1) << ext;
        EXPECT_EQ(result->discarded, 2) << ext;
    }
}

TEST_F(Import, ClearingTheCatalogueAndTheImportAreOneStep)
{
    const QString path = folder.file("menu.xlsx");
    ASSERT_TRUE(TestWorkbooks::writeXlsx(path, {menuSheet()}));
    ASSERT_TRUE(import(path, true));
    // With clear set, the pre-existing row is gone, so the catalogue equals the expected list
    // without its first entry.
    EXPECT_EQ(catalogue(folder), ExpectedImported.mid(1));
}

TEST_F(Import, UnreadableOrBrokenWorkbookLeavesTheCatalogueAsItWas)
{
    QString error;
    // Not a workbook at all, with "清空原有菜谱" checked.
    const QString junk = folder.file("junk.xls");
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A fixed eight-byte prefix followed by 600 filler bytes. The reader must reject this file
        // with a message rather than with an empty result.
        f.write(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, 'x'));
    }
    EXPECT_FALSE(import(junk, true, &error));
    EXPECT_FALSE(error.isEmpty());
    // A path that does not exist is refused the same way, even though clear is set.
    EXPECT_FALSE(import(folder.file("missing.xlsx"), true, &error));
    EXPECT_EQ(catalogue(folder), before);

    // A workbook that breaks after 100 good rows.
    EXPECT_FALSE(ProductImport(folder.db(), clock).run(breaksAfter(100), true, &error));
    EXPECT_EQ(error, "工作表已损坏");
    EXPECT_EQ(catalogue(folder), before);
}

// Files from outside that must never wipe the catalogue, fill the memory or pad rows: each is
// refused with a message saying why, and the catalogue stays exactly as it was.
TEST_F(Import, HostileAndEmptyFilesAreRefusedAndTheCatalogueStays)
{
    // Returns false unless every byte was written.
    const auto writeFile = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    // Minimal worksheet XML with one heading cell. Each raw case below inserts its own rows
    // between this start and sheetEnd.
    const QByteArray sheetStart =
        R"(<?xml version="1.0" encoding="UTF-8"?><worksheet )"
        R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
        R"(<row r="1"><c r="A1" t="inlineStr"><is><t>name</t></is></c></row>)";
    const QByteArray sheetEnd = "</sheetData></worksheet>";
    QByteArray manyRows = "name,unit,price,code,group\n";
    // One data row more than MaxRows allows, after a heading line.
    for (int r = 0; r < ProductImport::MaxRows + 1; ++r)
        manyRows += "d" + QByteArray::number(r) + ",份,1,,川菜\n";
    // The second line holds MaxColumns+1 commas before x, so x lands in column MaxColumns+2, just
    // past the limit.
    QByteArray wide =
        Headings.join(u',').toUtf8() + "\n" + QByteArray(ProductImport::MaxColumns + 1, ',') + "x\n";

    struct Case
    {
        const char* name;
        QString file;
        std::function<bool(const QString&)> write;
        // The refusal only has to contain this fragment, not match it word for word.
        const char* message; // a part of the refusal
    };
    // Each case writes a file, runs the import with clear set, and expects a refusal naming the
    // cause. The catalogue must stay as it was. The last two cases are files with nothing to
    // store: an empty sheet, and a file whose every price is non-numeric. For those the message
    // must also say that the old catalogue was not cleared.
    const QList<Case> cases = {
        {"one endless text", "text.xlsx",
         [&](const QString& p) { return TestWorkbooks::writeRawXlsx(p, sheetStart + sheetEnd, 8LL << 20); },
         "已损坏"},
        {"far cell", "far.xlsx",
         [&](const QString& p) {
             return TestWorkbooks::writeRawXlsx(
                 p, sheetStart + R"(<row r="2"><c r="ZZZZZZ2" t="inlineStr"><is><t>x</t></is></c></row>)" +
                        sheetEnd);
         },
         "超出第256列"},
        {"far row", "farrow.xlsx",
         [&](const QString& p) {
             return TestWorkbooks::writeRawXlsx(
                 p, sheetStart + R"(<row r="99999999"><c r="A99999999"><v>1</v></c></row>)" + sheetEnd);
         },
         "超过100000行"},
        {"text named .xls", "menu.xls", [&](const QString& p) { return writeFile(p, csvOf(menuSheet())); },
         "不是有效的Excel工作簿"},
        {"many rows", "many.csv", [&](const QString& p) { return writeFile(p, manyRows); }, "超过100000行"},
        {"many columns", "wide.csv", [&](const QString& p) { return writeFile(p, wide); }, "超出第256列"},
        {"sheet without rows", "empty.xlsx",
         [&](const QString& p) {
             return TestWorkbooks::writeXlsx(p, {{"菜谱", Headings, {}, {}}});
         },
         "原有菜谱没有清空"},
        {"every row discarded", "bad.csv",
         [&](const QString& p) { return writeFile(p, "a,b,c,d,e\n甲,份,十块,x,川菜\n乙,份,abc,y,川菜\n"); },
         "丢弃2条数据），原有菜谱没有清空"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.file(c.file);
        ASSERT_TRUE(c.write(path));
        QString error;
        EXPECT_FALSE(import(path, true, &error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << error.toStdString();
        EXPECT_EQ(catalogue(folder), before);
        // Removes the file so a later case using the same name cannot read a leftover.
        QFile::remove(path);
    }
}

// A zip whose parts unpack to more than a workbook may hold is refused as soon as the limit is
// passed, whatever sizes the archive states (the import's limit is 200 MB; the benchmark
// reads such a file).
TEST_F(Import, WorkbookUnpackingBeyondTheLimitIsRefused)
{
    const QString path = folder.file("bomb.xlsx");
    // The third argument, 3 MiB, sits between the two limits tried below. The read must fail at a
    // 2 MiB limit and succeed at 4 MiB.
    ASSERT_TRUE(TestWorkbooks::writeRawXlsx(
        path,
        R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
        R"(<sheetData><row r="1"><c r="A1"><v>1</v></c></row></sheetData></worksheet>)",
        3 << 20, "<x/>"));
    Workbook::Limits limits;
    limits.maxBytes = 2 << 20;
    int rows = 0;
    QString error;
    // The sink always returns true, so only the size limit can stop the read.
    EXPECT_FALSE(Workbook::read(
        path, [&](const QString&, int, const QStringList&) { return ++rows > 0; }, &error, limits));
    EXPECT_TRUE(error.contains("超过2 MB")) << error.toStdString();
    limits.maxBytes = 4 << 20;
    EXPECT_TRUE(Workbook::read(
        path, [&](const QString&, int, const QStringList&) { return ++rows > 0; }, &error, limits));
    // Default limit is 200 MiB, that is 209,715,200 bytes.
    EXPECT_EQ(Workbook::Limits().maxBytes, 200LL << 20);
}

TEST_F(Import, CancelledImportStoresNothing)
{
    const QString path = folder.file("menu.xlsx");
    ASSERT_TRUE(TestWorkbooks::writeXlsx(path, {menuSheet()}));
    // The flag is already set before run starts, so the import has to check it and stop. It
    // reports the library's own cancellation message and stores nothing.
    std::atomic<bool> cancel{true};
    ProductImport::Control control;
    control.cancel = &cancel;
    QString error;
    EXPECT_FALSE(ProductImport(folder.db(), clock).run(path, true, &error, control));
    EXPECT_EQ(error, QString::fromUtf8(ProductImport::CancelledMessage));
    EXPECT_EQ(catalogue(folder), before);
}

// Copies the .xlsx at `from` to `to` with the XML of its first worksheet changed by `change`.
bool rewriteFirstSheet(const QString& from, const QString& to,
                       const std::function<QByteArray(QByteArray)>& change)
{
    // Both archives are opened before anything is copied. A failed open returns false before any
    // entry is read.
    unzFile in = unzOpen64(QFile::encodeName(from).constData());
    zipFile out = zipOpen64(QFile::encodeName(to).constData(), APPEND_STATUS_CREATE);
    if (!in || !out)
        return false;
    for (int more = unzGoToFirstFile(in); more == UNZ_OK; more = unzGoToNextFile(in)) {
        char name[512];
        unz_file_info64 info;
        unzGetCurrentFileInfo64(in, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        // Each entry is read whole into a buffer of its stated uncompressed size. The name buffer
        // holds up to 511 characters plus the terminator.
        QByteArray data(qsizetype(info.uncompressed_size), '\0');
        unzOpenCurrentFile(in);
        unzReadCurrentFile(in, data.data(), unsigned(data.size()));
        unzCloseCurrentFile(in);
        // Only the first worksheet's XML is passed through change. Every other entry is copied
        // unchanged and recompressed with deflate.
        if (QByteArray(name) == "xl/worksheets/sheet1.xml")
            data = change(data);
        zipOpenNewFileInZip(out, name, nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                            Z_DEFAULT_COMPRESSION);
        zipWriteInFileInZip(out, data.constData(), unsigned(data.size()));
        zipCloseFileInZip(out);
    }
    unzClose(in);
    // The result reflects only whether the new archive could be closed.
    return zipClose(out, nullptr) == ZIP_OK;
}

// The same with the worksheet cut off half-way through its XML.
bool truncateFirstSheet(const QString& from, const QString& to)
{
    // Keeps the first half of the XML bytes. With 400 rows, that cut falls after many complete
    // rows, so the reader has already delivered rows before it hits broken XML.
    return rewriteFirstSheet(from, to, [](QByteArray data) { return data.left(data.size() / 2); });
}

TEST_F(Import, XlsxWhoseSheetBreaksHalfWayStoresNothing)
{
    Workbook::Sheet big{"菜谱", Headings, {}, {}};
    for (int r = 0; r < 400; ++r)
        big.rows << QVariantList{QStringLiteral("菜%1").arg(r), "份", 10, "", "川菜"};
    const QString good = folder.file("good.xlsx"), broken = folder.file("broken.xlsx");
    ASSERT_TRUE(TestWorkbooks::writeXlsx(good, {big}));
    ASSERT_TRUE(truncateFirstSheet(good, broken));

    int delivered = 0;
    QString error;
    EXPECT_FALSE(Workbook::read(
        broken, [&](const QString&, int, const QStringList&) { return ++delivered > 0; }, &error));
    // Shows that the read fails after more than 100 rows were handed out. The import below must
    // still store none of them.
    EXPECT_GT(delivered, 100) << "the sheet breaks after rows were already read";
    EXPECT_FALSE(import(broken, true, &error));
    EXPECT_TRUE(error.contains("菜谱")) << error.toStdString();
    EXPECT_EQ(catalogue(folder), before);
}

TEST_F(Import, APriceBeyondTheLimitsOrAFormulaWithoutItsResultImportsNothingAndNamesTheRow)
{
    const QString good = folder.file("good.xlsx"), formula = folder.file("formula.xlsx");
    ASSERT_TRUE(TestWorkbooks::writeXlsx(good, {menuSheet()}));
    // A program that does not calculate saves the formula alone: the price of 宫保鸡丁 (C2).
    ASSERT_TRUE(rewriteFirstSheet(good, formula, [](QByteArray xml) {
        // Swaps the 11-byte cached value of the first data row's price for a formula with no
        // value. If the text is not found, the sheet is left as it was.
        const qsizetype at = xml.indexOf("<v>28.5</v>");
        return at < 0 ? xml : xml.replace(at, 11, "<f>B3*2</f>");
    }));
    QString error;
    EXPECT_FALSE(import(formula, true, &error));
    // Row 2 because the heading is row 1, and column C because the price is the third column.
    EXPECT_TRUE(error.contains("工作表“菜谱”第2行C列的公式没有保存计算结果")) << error.toStdString();
    EXPECT_EQ(catalogue(folder), before);

    const struct
    {
        QVariant price;
        const char* refusal;
    } cases[] = {
        {1000000.01, "工作表“菜谱”第3行：“价格”不能大于1,000,000.00，没有导入任何菜谱"},
        {"99999999999999", "工作表“菜谱”第3行：“价格”不能大于1,000,000.00，没有导入任何菜谱"},
        {-0.5, "工作表“菜谱”第3行：“价格”不能为负数，没有导入任何菜谱"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal);
        Workbook::Sheet sheet = menuSheet();
        // rows[1] is the second data row, so the refusal names sheet row 3. The cases check both a
        // numeric and a text value above the maximum, and a negative price.
        sheet.rows[1][2] = c.price;
        const QString path = folder.file("limits.xlsx");
        QFile::remove(path);
        ASSERT_TRUE(TestWorkbooks::writeXlsx(path, {sheet}));
        EXPECT_FALSE(import(path, true, &error));
        EXPECT_EQ(error, QString::fromUtf8(c.refusal));
        EXPECT_EQ(catalogue(folder), before);
    }
    // The largest price there may be is taken.
    Workbook::Sheet sheet = menuSheet();
    // Exactly the maximum is accepted. 1000000 times 10000 gives the stored 10000000000.
    sheet.rows[1][2] = 1000000;
    ASSERT_TRUE(TestWorkbooks::writeXlsx(folder.file("max.xlsx"), {sheet}));
    ASSERT_TRUE(import(folder.file("max.xlsx"), false, &error)) << error.toStdString();
    EXPECT_EQ(folder.scalar("select price from product where product_name='酸辣汤'").toLongLong(),
              10000000000);
}

TEST_F(Import, ProgramKilledHalfWayLeavesTheCatalogueAsItWas)
{
    const QString file = folder.database().filePath();
    // The child process has its own connection to the same database file. It dies partway through
    // an import, so the parent can check what was left on disk.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child opens its own connection, clears the catalogue, stores 100 rows and dies
        // without any chance to clean up.
        QString error;
        QSqlDatabase db = Database::openConnection(file, QStringLiteral("killed"), &error);
        VirtualClock childClock;
        ProductImport(db, childClock)
            .run(
                [](const Workbook::RowSink& sink, QString*) {
                    sink("菜谱", 0, Headings);
                    for (int r = 1; r <= 100; ++r)
                        sink("菜谱", r, {QStringLiteral("菜%1").arg(r), "份", "10", "", "川菜"});
                    // _exit ends the child inside the source callback, after the clear and 100
                    // rows, with no destructors and no rollback. Exit code 9 tells the parent it
                    // died there. The _exit(0) after run would give 0 instead.
                    _exit(9);
                    return true;
                },
                true, &error);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 9) << "the child died inside the import";
    // Reopening reads the file afresh. The cleared and stored rows must not be visible, and
    // SQLite's integrity check must report ok.
    folder.reopen();
    EXPECT_EQ(catalogue(folder), before);
    EXPECT_EQ(folder.scalar("pragma integrity_check"), "ok");
}

TEST_F(Import, ExportedGridReadsBackThroughTheImport)
{
    // A price with four decimals, and a name containing a comma, both have to survive the export
    // and come back unchanged.
    folder.exec("update product set price = 1234567 where product_name='老菜'"); // 123.4567
    folder.exec(
        "insert into product(product_name, unit, price, presave8, group_id) values ('汤,面', '碗', 80000, "
        "'tm', 2)");
    auto model = CatalogueModels::products(folder.db(), clock);
    ASSERT_TRUE(model->select());
    CatalogueModels::setCategories(*model, *ProductCategories::list(folder.db(), nullptr));
    const QString path = folder.file("export.xlsx");
    QString error;
    using namespace CatalogueModels;
    ASSERT_TRUE(exportGrid(
        *model, {ProductName, ProductUnit, ProductPrice, ProductQuickCode, ProductGroup, ProductCreateDate},
        {ProductPrice}, "菜谱", path, &error))
        << error.toStdString();

    // Each line is the sheet name, the row index and the cells, joined by '|'. The three lines are
    // the heading and the two products.
    const QStringList rows = TestWorkbooks::readAll(path);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(0), "菜谱|0|菜谱名称|单位|价格|快速查询码*|类别|新增日期");

    // Importing the exported file with clear set gives back exactly the two products, with scaled
    // prices and category ids equal to the originals.
    const auto result = import(path, true, &error);
    ASSERT_TRUE(result) << error.toStdString();
    EXPECT_EQ(result->stored, 2);
    EXPECT_EQ(catalogue(folder), QStringList({"老菜|份|1234567|lc|1", "汤,面|碗|80000|tm|2"}));
}

} // namespace
