// SPDX-License-Identifier: GPL-3.0-or-later
// Order entry under time pressure: saving a 10-line delivery order for a known customer into a
// shop with 1,000,000 orders (the durable commit included, and once more without the wait for the
// disk to show the commit's share); opening a pooled order window for a caller (30 categories,
// 300 dishes); one quick-code keystroke over 1,000 dishes.
#include "common/Clock.h"
#include "core/AppContext.h"
#include "core/ProgramValues.h"
#include "orders/OrderStore.h"
#include "orders/ui/TfrmNewOrder.h"
#include "support/BenchProgram.h"
#include "support/ShopGenerator.h"
#include "support/Timing.h"

#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Filled by record() as each benchmark ends and read by main once program.run() returns; a
// benchmark that recorded nothing is default-inserted there by operator[] as (0, 0), so its
// summary line prints zeros.
std::map<std::string, std::pair<double, double>> g_results; // name -> (median ms, max ms)

// Stores median_ms and max_ms as benchmark counters and keeps them for the closing summary. An
// empty sample list leaves both untouched, which happens when the first save fails and measureSave
// stops at once.
void record(benchmark::State& state, const std::string& name, std::vector<double>& ms)
{
    if (ms.empty())
        return;
    const double median = Timing::median(ms);
    const double max = *std::max_element(ms.begin(), ms.end());
    state.counters["median_ms"] = median;
    state.counters["max_ms"] = max;
    g_results[name] = {median, max};
}

// Fills the draft's header from the customer's stored name, address and phone, plus ten fixed
// product lines. Only the customer id goes into the returned params. The id is bound twice because
// the phone subquery's placeholder comes before the outer one. Neither exec() nor next() is
// checked, so an unknown customer leaves the three header texts empty.
OrderEntryParams knownCustomer(const QSqlDatabase& db, int custId, OrderDraft& draft)
{
    QSqlQuery q(db);
    q.prepare("select cust_name, addr, (select Tel from cust_phone where cust_id=?) from cust_info where cust_id=?");
    q.addBindValue(custId);
    q.addBindValue(custId);
    q.exec();
    q.next();
    draft.header.custName = q.value(0).toString();
    draft.header.shipAddr = q.value(1).toString();
    draft.header.shipTel = q.value(2).toString();
    draft.header.saleTime = QDateTime::currentDateTime();
    // Delivery is due 1800 seconds (half an hour) after the sale time.
    draft.header.shipDate = draft.header.saleTime.addSecs(1800);
    draft.header.payment = 1;
    // Line i has product id 1 + 7i (1, 8, …, 64), raw price 125000 + 10000i and a quantity cycling
    // 1, 2, 3. For example, i = 4 gives id 29, raw price 165000 and quantity 2.
    for (int i = 0; i < 10; ++i) {
        ProductRow row;
        row.productId = 1 + i * 7;
        row.name = QStringLiteral("菜%1").arg(i);
        row.price = Money::fromRaw(125000 + i * 10000);
        row.quantity = 1 + i % 3;
        draft.addProduct(row);
    }
    OrderEntryParams params;
    params.custId = custId;
    return params;
}

// The same draft and params are saved once per iteration, and only the save call is timed. durable
// picks synchronous=FULL, where the commit waits for the disk, or OFF, where it does not. The
// first outcome other than Stored skips the benchmark with the saver's error text, and the samples
// taken so far are still recorded.
void measureSave(benchmark::State& state, GeneratedShop* shop, bool durable)
{
    QSqlDatabase db = shop->database->connection();
    QSqlQuery(db).exec(durable ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=OFF");
    OrderDraft draft;
    const OrderEntryParams params = knownCustomer(db, 12345, draft);
    OrderSaver saver(db);
    std::vector<double> ms;
    for (auto _ : state) {
        const auto start = Timing::Clock::now();
        const OrderSaver::Outcome out = saver.save(params, draft);
        const double took = Timing::elapsedMs(start);
        if (out.result != SaveResult::Stored) {
            state.SkipWithError(out.error.toStdString().c_str());
            break;
        }
        ms.push_back(took);
        state.SetIterationTime(took / 1000);
    }
    // Puts the connection back to FULL, so anything later on this connection commits durably
    // again.
    QSqlQuery(db).exec("PRAGMA synchronous=FULL");
    record(state, durable ? "save/durable" : "save/no_fsync", ms);
}

// The context holds raw pointers to the caller's values and clock, so both must outlive every
// window built from it; both callers keep them as locals declared before the window.
AppContext contextFor(GeneratedShop* shop, ProgramValues& values, SystemClock& clock)
{
    AppContext context;
    context.database = shop->database.get();
    context.values = &values;
    context.clock = &clock;
    return context;
}

void measureOpen(benchmark::State& state, GeneratedShop* shop)
{
    ProgramValues values;
    SystemClock clock;
    TfrmNewOrder window(OrderEntryServices{contextFor(shop, values, clock), nullptr, nullptr});
    window.params().hideAfterSave = true;
    // QList::value gives an empty number when the shop has fewer than four sample mobiles.
    const QString number = shop->sampleMobiles.value(3);
    std::vector<double> ms;
    for (auto _ : state) {
        const auto start = Timing::Clock::now();
        // The same window is prepared and shown again on every iteration. The timed span runs from
        // prepare through one processEvents pass, and hiding it afterwards is left out of the
        // time.
        window.prepare(301, 0, OrderEntryWindow::Mode::New, number);
        window.setLastOrderList({QStringLiteral("最喜欢的菜:[菜]订了[3次]")});
        window.showModeless();
        QCoreApplication::processEvents(); // laid out and painted, as the operator sees it
        const double took = Timing::elapsedMs(start);
        window.hide();
        ms.push_back(took);
        state.SetIterationTime(took / 1000);
    }
    record(state, "open_pooled_window", ms);
}

void measureKeystroke(benchmark::State& state, GeneratedShop* shop)
{
    ProgramValues values;
    SystemClock clock;
    TfrmNewOrder window(OrderEntryServices{contextFor(shop, values, clock), nullptr, nullptr});
    window.params().orderType = 0;
    window.show();
    QTableView* grid = window.findChild<QTableView*>("grdProducts");
    // Codes of dishes spread over the list, typed in full and then cleared with Esc.
    QStringList keys;
    // p runs 997, 914, …, 84, 1, which gives thirteen codes. Eleven codes of five characters,
    // "c84x" and "c1x" make 62 characters, and with 13 Esc entries the list holds 75 keys.
    for (int p = 997; p > 0; p -= 83) {
        const QString code = QStringLiteral("c%1x").arg(p);
        for (const QChar c : code)
            keys << QString(c);
        keys << QStringLiteral("Esc");
    }
    std::vector<double> ms;
    qsizetype next = 0;
    for (auto _ : state) {
        // Wraps around the 75 keys, so the 500 iterations go through the list six full times and
        // part of a seventh.
        const QString key = keys.at(next++ % keys.size());
        const auto start = Timing::Clock::now();
        // "Esc" is a marker entry for the Escape key; every other entry is a single character,
        // sent as its Latin-1 key.
        if (key == QLatin1String("Esc"))
            QTest::keyClick(grid, Qt::Key_Escape);
        else
            QTest::keyClick(grid, key.at(0).toLatin1());
        const double took = Timing::elapsedMs(start);
        ms.push_back(took);
        state.SetIterationTime(took / 1000);
    }
    record(state, "quick_code_keystroke", ms);
}

} // namespace

int main(int argc, char** argv)
{
    // Widgets mode is needed because two of the benchmarks show real windows.
    BenchProgram program(argc, argv, BenchProgram::Widgets);
    if (!program.argumentsAccepted())
        return 1;

    ShopSpec catalogueSpec;
    catalogueSpec.customers = 10'000;
    std::unique_ptr<GeneratedShop> catalogue = ShopGenerator::build(catalogueSpec);
    ShopSpec bigCategory;
    bigCategory.customers = 1'000;
    bigCategory.categories = 1;
    bigCategory.products = 1'000;
    std::unique_ptr<GeneratedShop> dishes = ShopGenerator::build(bigCategory);
    // The generator writes no quick codes; give every dish one ("c" + id + "x") so that every
    // typed prefix narrows the list the way real codes do.
    QSqlQuery(dishes->database->connection()).exec("update product set presave8='c'||product_id||'x'");

    // With small shops only, the save benchmarks run on 100,000 orders instead of 1,000,000.
    const bool small = BenchProgram::smallShopsOnly();
    ShopSpec orderSpec;
    orderSpec.orders = small ? 100'000 : 1'000'000;
    std::unique_ptr<GeneratedShop> orders = ShopGenerator::build(orderSpec);

    // The lambdas capture raw pointers; the unique_ptrs that own the shops live in main until
    // after program.run(), so the pointers stay valid for every run.
    GeneratedShop* o = orders.get();
    benchmark::RegisterBenchmark("save_10_lines/durable", [o](benchmark::State& s) { measureSave(s, o, true); })
        ->Iterations(200)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("save_10_lines/no_fsync", [o](benchmark::State& s) { measureSave(s, o, false); })
        ->Iterations(200)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    GeneratedShop* c = catalogue.get();
    benchmark::RegisterBenchmark("open_pooled_window", [c](benchmark::State& s) { measureOpen(s, c); })
        ->Iterations(50)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    GeneratedShop* d = dishes.get();
    benchmark::RegisterBenchmark("quick_code_keystroke", [d](benchmark::State& s) { measureKeystroke(s, d); })
        ->Iterations(500)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    program.run();

    // The disk wait is the difference of the two medians. For example, durable at 4.1 ms and
    // no_fsync at 1.3 ms prints 2.8 ms.
    const auto& durable = g_results["save/durable"];
    const auto& noFsync = g_results["save/no_fsync"];
    std::printf("\nsave of a 10-line delivery order, %d orders: median %.2f ms (target < 5), of which the durable "
                "commit's wait for the disk %.2f ms (median without it %.2f ms)\n",
                orderSpec.orders, durable.first, durable.first - noFsync.first, noFsync.first);
    std::printf("open pooled order window, 30 categories / 300 dishes: median %.2f ms, max %.2f ms (target < 30)\n",
                g_results["open_pooled_window"].first, g_results["open_pooled_window"].second);
    std::printf("quick-code keystroke over 1,000 dishes: median %.3f ms, max %.3f ms (target: none over 5)\n",
                g_results["quick_code_keystroke"].first, g_results["quick_code_keystroke"].second);
    return 0;
}
