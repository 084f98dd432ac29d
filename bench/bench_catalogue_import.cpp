// SPDX-License-Identifier: GPL-3.0-or-later
// The product import and the catalogue window's quick search at the size of a large menu: a
// 5,000-row workbook (.xlsx and .xls) imported into a catalogue of 5,000 dishes in one
// transaction, and the quick-search filter over 5,000 dishes per keystroke.
#include "common/Clock.h"
#include "orders/catalogue/CatalogueModels.h"
#include "orders/catalogue/ProductImport.h"
#include "support/TempDataFolder.h"
#include "support/TestWorkbooks.h"

#include <QApplication>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

constexpr int Dishes = 5000;
constexpr int Categories = 20;

const char* const Words[] = {"宫保", "鱼香", "红烧", "清蒸", "干煸", "糖醋", "麻婆", "水煮", "回锅", "酸辣"};
const char* const Foods[] = {"鸡丁", "肉丝", "排骨", "鲈鱼", "豆角", "里脊", "豆腐", "牛肉", "白菜", "土豆"};

QString dishName(int i)
{
    return QString::fromUtf8(Words[i % 10]) + QString::fromUtf8(Foods[(i / 10) % 10]) + QString::number(i);
}

// A data folder whose catalogue holds 5,000 dishes in 20 categories, and the two workbooks.
struct Shop
{
    Shop()
    {
        QSqlDatabase db = folder.db();
        db.transaction();
        QSqlQuery q(db);
        q.prepare("insert into product_group values (?, ?, -1)");
        for (int c = 1; c <= Categories; ++c) {
            q.addBindValue(c);
            q.addBindValue(QStringLiteral("类别%1").arg(c));
            q.exec();
        }
        q.prepare("insert into product (product_id, product_name, unit, price, presave8, group_id) "
                  "values (?, ?, '份', ?, ?, ?)");
        for (int i = 1; i <= Dishes; ++i) {
            q.addBindValue(i);
            q.addBindValue(dishName(i));
            q.addBindValue(100000 + i * 100);
            q.addBindValue(QStringLiteral("q%1").arg(i));
            q.addBindValue(1 + i % Categories);
            q.exec();
        }
        db.commit();

        Workbook::Sheet sheet{"菜谱", {"菜名", "单位", "价格", "查询码", "类别"}, {}, {2}};
        for (int i = 0; i < Dishes; ++i)
            sheet.rows << QVariantList{dishName(i + Dishes), "份", 12.5 + i % 50,
                                       QStringLiteral("n%1").arg(i),
                                       QStringLiteral("类别%1").arg(1 + i % Categories)};
        xlsx = folder.file("menu.xlsx");
        xls = folder.file("menu.xls");
        QString error;
        if (!TestWorkbooks::writeXlsx(xlsx, {sheet}, &error) ||
            !TestWorkbooks::writeXls(xls, {sheet}, &error))
            qFatal("cannot write the workbooks: %s", qPrintable(error));
    }
    void dropImported() { folder.exec("delete from product where product_id > ?", {Dishes}); }

    TempDataFolder folder;
    VirtualClock clock;
    QString xlsx, xls;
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
        const auto result = ProductImport(s.folder.db(), s.clock).run(path, false, &error);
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

// What a user types into the quick-search box, one keystroke at a time.
const QStringList Keystrokes = {"宫",     "宫保", "宫保鸡", "宫保鸡丁", "宫保鸡丁1", "宫保鸡丁",
                                "宫保鸡", "宫保", "宫",     "",         "q",         "q1",
                                "q12",    "q123", "q12",    "q1",       "q",         ""};

// The catalogue window's filter over the loaded grid model.
void BM_QuickSearchKeystroke(benchmark::State& state)
{
    Shop& s = shop();
    auto model = CatalogueModels::products(s.folder.db(), s.clock);
    model->select();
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
    QSqlQuery q(s.folder.db());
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
    auto model = CatalogueModels::products(s.folder.db(), s.clock);
    for (auto _ : state) {
        model->select();
        benchmark::DoNotOptimize(model->rowCount());
    }
}
BENCHMARK(BM_CatalogueModelLoad)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
