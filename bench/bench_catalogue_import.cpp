// SPDX-License-Identifier: GPL-3.0-or-later
// The product import and the catalogue window's quick search at the size of a large menu: a
// 5,000-row workbook (.xlsx and .xls) imported into a catalogue of 5,000 dishes in one
// transaction, and the quick-search filter over 5,000 dishes per keystroke.
#include "common/Clock.h"
#include "orders/catalogue/CatalogueModels.h"
#include "orders/catalogue/ProductImport.h"
#include "support/BenchProgram.h"
#include "support/PeakMemory.h"
#include "support/ShopGenerator.h"
#include "support/TestWorkbooks.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

constexpr int Dishes = 5000;

// The shared shop with a catalogue of 5,000 dishes, and two 5,000-row workbooks whose dishes use
// the shop's category names.
struct Shop
{
    Shop()
    {
        ShopSpec spec;
        spec.customers = 0;
        spec.products = Dishes;
        generated = ShopGenerator::build(spec);
        QSqlQuery q(db());
        q.exec("select group_name from product_group order by group_id");
        QStringList categories;
        while (q.next())
            categories << q.value(0).toString();
        q.exec("select product_name from product order by product_id");
        while (q.next())
            names << q.value(0).toString();

        Workbook::Sheet sheet{"菜谱", {"菜名", "单位", "价格", "查询码", "类别"}, {}, {2}};
        for (int i = 0; i < Dishes; ++i)
            sheet.rows << QVariantList{QStringLiteral("新菜%1").arg(i), "份", 12.5 + i % 50,
                                       QStringLiteral("n%1").arg(i), categories.at(i % categories.size())};
        xlsx = generated->folder.filePath("menu.xlsx");
        xls = generated->folder.filePath("menu.xls");
        QString error;
        if (!TestWorkbooks::writeXlsx(xlsx, {sheet}, &error) ||
            !TestWorkbooks::writeXls(xls, {sheet}, &error))
            qFatal("cannot write the workbooks: %s", qPrintable(error));
    }
    QSqlDatabase db() const { return generated->database->connection(); }
    void dropImported()
    {
        QSqlQuery q(db());
        q.prepare("delete from product where product_id > ?");
        q.addBindValue(Dishes);
        q.exec();
    }

    std::unique_ptr<GeneratedShop> generated;
    VirtualClock clock;
    QString xlsx, xls;
    QStringList names;
};

Shop& shop()
{
    static Shop s;
    return s;
}

void importWorkbook(benchmark::State& state, const QString& path)
{
    Shop& s = shop();
    for (auto _ : state) {
        QString error;
        const auto result = ProductImport(s.db(), s.clock).run(path, false, &error);
        if (!result || result->stored != Dishes)
            state.SkipWithError(qPrintable(error));
        state.PauseTiming();
        s.dropImported();
        state.ResumeTiming();
    }
    state.counters["rows/s"] =
        benchmark::Counter(double(Dishes) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ImportXlsx(benchmark::State& state)
{
    importWorkbook(state, shop().xlsx);
}
BENCHMARK(BM_ImportXlsx)->Unit(benchmark::kMillisecond);

void BM_ImportXls(benchmark::State& state)
{
    importWorkbook(state, shop().xls);
}
BENCHMARK(BM_ImportXls)->Unit(benchmark::kMillisecond);

// Reading alone, to show how the import's time splits between the file and the database.
void BM_ReadOnlyXlsx(benchmark::State& state)
{
    for (auto _ : state) {
        int rows = 0;
        Workbook::read(
            shop().xlsx, [&](const QString&, int, const QStringList&) { return ++rows > 0; }, nullptr);
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_ReadOnlyXlsx)->Unit(benchmark::kMillisecond);

void BM_ReadOnlyXls(benchmark::State& state)
{
    for (auto _ : state) {
        int rows = 0;
        Workbook::read(
            shop().xls, [&](const QString&, int, const QStringList&) { return ++rows > 0; }, nullptr);
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_ReadOnlyXls)->Unit(benchmark::kMillisecond);

// Hostile files through the import (which refuses each): the time until the refusal and the peak
// memory of the process while reading, reset before each file (VmHWM after clear_refs 5). A zip
// of 0.2 MB that unpacks to 210 MB, a cell at column ZZZZZZ, and a text file of 1,000,000 rows.
QString hostileFile(int which)
{
    const QString dir = shop().generated->folder.path();
    const QByteArray start =
        R"(<?xml version="1.0" encoding="UTF-8"?><worksheet )"
        R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)";
    const QByteArray end = "</sheetData></worksheet>";
    QString path;
    bool ok = true;
    if (which == 0) {
        path = dir + "/bomb.xlsx";
        ok = QFile::exists(path) || TestWorkbooks::writeRawXlsx(path, start + end, 210LL << 20, "<x/>");
    } else if (which == 1) {
        path = dir + "/far.xlsx";
        ok = QFile::exists(path) ||
             TestWorkbooks::writeRawXlsx(path,
                                         start + R"(<row r="2"><c r="ZZZZZZ2"><v>1</v></c></row>)" + end);
    } else {
        path = dir + "/million.csv";
        if (!QFile::exists(path)) {
            QFile f(path);
            ok = f.open(QIODevice::WriteOnly);
            f.write("name,unit,price,code,group\n");
            for (int r = 0; r < 1000000 && ok; ++r)
                ok = f.write("dish" + QByteArray::number(r) + ",份,12.5,c,川菜\n") > 0;
        }
    }
    if (!ok)
        qFatal("cannot write the hostile file %d", which);
    return path;
}

void BM_HostileFileRefused(benchmark::State& state)
{
    Shop& s = shop();
    const QString path = hostileFile(int(state.range(0)));
    qint64 peak = 0;
    const qint64 before = (PeakMemory::reset(), PeakMemory::kilobytes());
    for (auto _ : state) {
        QString error;
        const auto result = ProductImport(s.db(), s.clock).run(path, true, &error);
        if (result)
            state.SkipWithError("the hostile file was imported");
        peak = std::max(peak, PeakMemory::kilobytes());
    }
    state.counters["peak_MB_above_start"] = double(peak - before) / 1024.0;
    state.SetLabel(state.range(0) == 0   ? "zip bomb 210 MB"
                   : state.range(0) == 1 ? "far cell ZZZZZZ2"
                                         : "1,000,000 rows");
}
BENCHMARK(BM_HostileFileRefused)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);

// What a user types into the quick-search box, one keystroke at a time: a dish name typed and
// deleted again.
QStringList keystrokes()
{
    const QString name = shop().names.at(1234);
    QStringList keys;
    for (qsizetype n = 1; n <= name.size(); ++n)
        keys << name.left(n);
    for (qsizetype n = name.size() - 1; n >= 0; --n)
        keys << name.left(n);
    return keys;
}

// The catalogue window's filter over the loaded grid model.
void BM_QuickSearchKeystroke(benchmark::State& state)
{
    Shop& s = shop();
    auto model = CatalogueModels::products(s.db(), s.clock);
    model->select();
    const QStringList Keystrokes = keystrokes();
    ProductSearchFilter filter;
    filter.setSourceModel(model.get());
    qsizetype k = 0;
    for (auto _ : state) {
        filter.setSearchText(Keystrokes.at(k++ % Keystrokes.size()));
        benchmark::DoNotOptimize(filter.rowCount());
    }
}
BENCHMARK(BM_QuickSearchKeystroke)->Unit(benchmark::kMicrosecond);

// Baseline: asking the database again on every keystroke with the two LIKE patterns.
void BM_QuickSearchKeystrokeBySql(benchmark::State& state)
{
    Shop& s = shop();
    const QStringList Keystrokes = keystrokes();
    QSqlQuery q(s.db());
    q.setForwardOnly(true);
    q.prepare("select product_id, product_name, unit, price, presave8, group_id from product "
              "where product_name like ? or presave8 like ?");
    qsizetype k = 0;
    for (auto _ : state) {
        const QString pattern = u'%' + Keystrokes.at(k++ % Keystrokes.size()) + u'%';
        q.addBindValue(pattern);
        q.addBindValue(pattern);
        q.exec();
        int rows = 0;
        while (q.next())
            ++rows;
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_QuickSearchKeystrokeBySql)->Unit(benchmark::kMicrosecond);

// Loading the grid model itself (the window's refresh).
void BM_CatalogueModelLoad(benchmark::State& state)
{
    Shop& s = shop();
    auto model = CatalogueModels::products(s.db(), s.clock);
    for (auto _ : state) {
        model->select();
        benchmark::DoNotOptimize(model->rowCount());
    }
}
BENCHMARK(BM_CatalogueModelLoad)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return BenchProgram::runRegistered(argc, argv);
}
