// SPDX-License-Identifier: GPL-3.0-or-later
// Customers in and out at the size of a large shop: 100,000 customers imported from an .xlsx
// workbook into a shop of 1,000,000 (read, taken numbers looked up, stored in one transaction,
// then found by the number search at once), and all 1,000,000 customers exported to .xlsx and to
// a vCard file, with the peak memory of each export. Beside them the statement the export no
// longer runs: the rewrite of every customer's nine transfer columns before each export.
// QUORVEL_BENCH_SMALL=1 uses a shop of 100,000 and a workbook of 10,000.
#include "common/Clock.h"
#include "customers/exchange/ContactExchange.h"
#include "customers/exchange/CustomerExport.h"
#include "customers/exchange/CustomerGroups.h"
#include "customers/exchange/CustomerImport.h"
#include "support/BenchProgram.h"
#include "support/PeakMemory.h"
#include "support/ShopGenerator.h"
#include "support/TestWorkbooks.h"

#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

struct Shop
{
    Shop()
    {
        const bool small = BenchProgram::smallShopsOnly();
        ShopSpec spec;
        spec.customers = small ? 100'000 : 1'000'000;
        imported = small ? 10'000 : 100'000;
        generated = ShopGenerator::build(spec);
        group = *CustomerGroups::create(db(), "导入", CustomerGroups::TopLevel, nullptr);
        Workbook::Sheet sheet{"客户", ExchangeLayout::headings(), {}, {}};
        for (int i = 0; i < imported; ++i)
            sheet.rows << QVariantList{QStringLiteral("新客户%1").arg(i), i % 2 ? "男" : "女",
                                       QStringLiteral("新华路%1号").arg(i), "", "附近", "", "",
                                       QStringLiteral("186%1").arg(i, 8, 10, QChar('0')),
                                       "", "", QStringLiteral("0591-6%1").arg(i, 7, 10, QChar('0'))};
        xlsx = generated->folder.filePath("customers.xlsx");
        QString error;
        if (!TestWorkbooks::writeXlsx(xlsx, {sheet}, &error))
            qFatal("cannot write the workbook: %s", qPrintable(error));
    }
    QSqlDatabase db() const { return generated->database->connection(); }
    void dropImported() const
    {
        QSqlQuery q(db());
        q.exec("begin");
        q.prepare("delete from cust_phone where cust_id > ?");
        q.addBindValue(generated->spec.customers);
        q.exec();
        q.prepare("delete from cust_info where cust_id > ?");
        q.addBindValue(generated->spec.customers);
        q.exec();
        q.exec("commit");
    }

    std::unique_ptr<GeneratedShop> generated;
    VirtualClock clock;
    QString xlsx;
    int imported = 0;
    int group = 0;
};

Shop& shop()
{
    static Shop s;
    return s;
}

void BM_ImportXlsxIntoLargeShop(benchmark::State& state)
{
    Shop& s = shop();
    for (auto _ : state) {
        QString error;
        const auto rows = CustomerImport::read(s.xlsx, &error);
        const auto taken = rows ? CustomerImport::takenNumbers(s.db(), *rows, &error) : QList<CustomerImport::TakenNumber>{};
        const auto result = rows ? CustomerImport::store(s.db(), s.clock, *rows, s.group,
                                                         CustomerImport::TakenNumbers::Skip, &error, {}, &taken)
                                 : std::nullopt;
        // The generated shop may already hold one of the file's numbers: those rows are skipped.
        if (!result || result->stored + result->skipped != s.imported || result->skipped != taken.size()) {
            state.SkipWithError(qPrintable(QStringLiteral("import: %1 (%2 taken)").arg(error).arg(taken.size())));
            break;
        }
        // Searchable at once: the last imported customer by a fragment of its number.
        const QString number = QStringLiteral("186%1").arg(s.imported - 2, 8, 10, QChar('0'));
        QSqlQuery found(s.db());
        found.prepare("select count(*) from cust_phone where Tel=?");
        found.addBindValue(number);
        if (!found.exec() || !found.next() || found.value(0).toInt() != 1) {
            state.SkipWithError("the imported number is not found");
            break;
        }
        state.PauseTiming();
        s.dropImported();
        state.ResumeTiming();
    }
    state.counters["rows/s"] =
        benchmark::Counter(double(s.imported) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ImportXlsxIntoLargeShop)->Unit(benchmark::kMillisecond)->Iterations(1);

template <typename Export> void exportAll(benchmark::State& state, const QString& name, Export run)
{
    Shop& s = shop();
    const QString path = s.generated->folder.filePath(name);
    PeakMemory::reset();
    const qint64 before = PeakMemory::kilobytes();
    for (auto _ : state) {
        QString error;
        const std::optional<int> written = run(s.db(), path, &error);
        if (!written || *written != s.generated->spec.customers) {
            state.SkipWithError(qPrintable(QStringLiteral("export: %1 (%2 written)").arg(error).arg(written.value_or(-1))));
            break;
        }
    }
    state.counters["peak_MB_above_start"] = double(PeakMemory::kilobytes() - before) / 1024.0;
    state.counters["customers/s"] = benchmark::Counter(double(s.generated->spec.customers) * double(state.iterations()),
                                                       benchmark::Counter::kIsRate);
}

void BM_ExportAllToXlsx(benchmark::State& state)
{
    exportAll(state, "all.xlsx", [](const QSqlDatabase& db, const QString& path, QString* error) {
        return CustomerExport::run(db, {}, CustomerExport::Format::Excel, path, error);
    });
}
BENCHMARK(BM_ExportAllToXlsx)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ExportAllToVCard(benchmark::State& state)
{
    exportAll(state, "all.vcf", [](const QSqlDatabase& db, const QString& path, QString* error) {
        return ContactExchange::exportContacts(db, {}, path, error);
    });
}
BENCHMARK(BM_ExportAllToVCard)->Unit(benchmark::kMillisecond)->Iterations(1);

// What every export cost before it read the numbers straight from the number list: the nine
// transfer columns of every customer cleared (and then rewritten row by row), here only the
// clearing statement, rolled back.
void BM_LiteralTransferColumnRewrite(benchmark::State& state)
{
    Shop& s = shop();
    for (auto _ : state) {
        QSqlQuery q(s.db());
        q.exec("begin");
        if (!q.exec("update cust_info set mp1='', mp2='', mp3='', home_tel1='', home_tel2='', home_tel3='', "
                    "comp_tel1='', comp_tel2='', comp_tel3=''"))
            state.SkipWithError("update failed");
        q.exec("rollback");
    }
}
BENCHMARK(BM_LiteralTransferColumnRewrite)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return BenchProgram::runRegistered(argc, argv);
}
