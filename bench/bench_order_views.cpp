// SPDX-License-Identifier: GPL-3.0-or-later
// The order lists on a shop with 1,000,000 orders and 3,000,000 lines: today's orders (300 orders
// with their lines), the settlement list (2,000 unsettled orders), settling 50 selected orders and
// the order query over 30 days by a customer-name fragment. Each is measured against the plain
// statements the lists were first written with, on the same data and in the same run.
//
// QUORVEL_BENCH_ORDERS=N builds a smaller shop (N orders) for a quick run.
#include "common/DateText.h"
#include "orders/OrderViews.h"
#include "support/BenchProgram.h"
#include "support/BenchSql.h"
#include "support/ShopGenerator.h"
#include "support/Timing.h"

#include <QSqlQuery>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using BenchSql::readAll;
using BenchSql::run;

// Filled by measure() and read by the table printed at the end of main.
std::map<std::string, double> g_median; // name -> median ms
std::map<std::string, double> g_cpu;    // name -> median processor ms of the measuring thread

// Times each work() call through Timing::Samples, which gives milliseconds, and reports it in
// seconds as manual time. undo runs after the timed part, so restoring the data costs nothing, and
// every iteration starts from the same rows.
void measure(benchmark::State& state, const std::string& name, const std::function<void()>& work,
             const std::function<void()>& undo = {})
{
    Timing::Samples samples;
    for (auto _ : state) {
        state.SetIterationTime(samples.add(work) / 1000);
        if (undo)
            undo();
    }
    g_median[name] = samples.wallMedian();
    g_cpu[name] = samples.cpuMedian();
    state.counters["median_ms"] = g_median[name];
    state.counters["median_cpu_ms"] = g_cpu[name];
}

} // namespace

int main(int argc, char** argv)
{
    BenchProgram program(argc, argv);
    if (!program.argumentsAccepted())
        return 1;

    ShopSpec spec;
    // One million orders is only the default handed to orderCount.
    spec.orders = BenchProgram::orderCount(1'000'000);
    spec.linesPerOrder = 3;
    std::unique_ptr<GeneratedShop> shop = ShopGenerator::build(spec);
    QSqlDatabase db = shop->database->connection();

    // The generated orders are all settled. The last 2,000 wait for settlement, and a day after
    // the generated ones has 300 orders of its own: today.
    run(db, "update orders set status=0 where order_id > (select max(order_id) from orders) - 2000");
    // The generated days end at firstDay + days − 1, so today falls two days later, with one empty
    // day in between.
    const QDate today = spec.firstDay.addDays(spec.days + 1);
    // All 1,200 inserts share one transaction, which keeps the setup to a single commit.
    run(db, "begin");
    for (int i = 0; i < 300; ++i) {
        // Order i is placed at 09:00 plus i·120 seconds, so i = 299 lands at 18:58 and all 300
        // stay within today.
        const QString at = QDateTime(today, QTime(9, 0)).addSecs(i * 120).toString("yyyy-MM-dd HH:mm:ss");
        // Customers 1–300 each get one settled order (status 1). Its total of 380000 equals the
        // sum of the three lines inserted below, 120000 + 130000 + 130000.
        run(db,
            "insert into orders(cust_id,cust_name,sale_time,order_type,status,total_price) "
            "values(?,?,?,0,1,?)",
            {1 + i, QStringLiteral("客户%1").arg(1 + i), at, 380000});
        // max(order_id) picks the order inserted just above, so each detail insert must directly
        // follow its order insert.
        run(db, "insert into Order_detail(order_id,product_id,product_name,price,amount,total) "
                "select max(order_id),1,'菜品1',120000,1,120000 from orders");
        run(db, "insert into Order_detail(order_id,product_id,product_name,price,amount,total) "
                "select max(order_id),2,'菜品2',130000,1,130000 from orders");
        run(db, "insert into Order_detail(order_id,product_id,product_name,price,amount,total) "
                "select max(order_id),3,'菜品3',130000,1,130000 from orders");
    }
    run(db, "commit");

    const OrderViewStore store(db);
    const DateText::DayRange day = DateText::dayRange(today, today);
    // byName covers the 30 days from lastGenerated − 29 through lastGenerated, both included.
    const QDate lastGenerated = spec.firstDay.addDays(spec.days - 1);
    OrderSelection byName;
    byName.mode = OrderSelection::Mode::Query;
    byName.first = lastGenerated.addDays(-29);
    byName.last = lastGenerated;
    byName.custName = QStringLiteral("客户123");
    const DateText::DayRange month = DateText::dayRange(byName.first, byName.last);

    QList<int> unsettled;
    {
        QSqlQuery q(db);
        // Today's orders were inserted with status 1, so these 50 highest unsettled ids all come
        // from the 2,000 marked for settlement.
        q.exec("select order_id from orders where status=0 order by order_id desc limit 50");
        while (q.next())
            unsettled << q.value(0).toInt();
    }
    QStringList idTexts;
    for (int id : unsettled)
        idTexts << QString::number(id);
    // The ids are joined with commas and spliced straight into the IN lists of both the literal
    // settle statement and unsettle.
    const QString idList = idTexts.join(',');
    // Run after each settle iteration to mark the 50 orders unsettled again, which keeps the
    // settlement list at exactly 2,000 whichever benchmark runs first.
    const auto unsettle = [&] {
        run(db, QStringLiteral("update orders set status=0 where order_id in (%1)").arg(idList));
    };

    const auto reg = [](const char* name, std::function<void(benchmark::State&)> body, int iterations) {
        benchmark::RegisterBenchmark(name, std::move(body))
            ->Iterations(iterations)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    };
    reg(
        "today/ours",
        [&](benchmark::State& s) {
            measure(s, "today/ours", [&] {
                OrderListData data;
                // qFatal ends the whole run on a wrong count, so a list that is fast because it is
                // wrong never reaches the table.
                if (!store.load(OrderSelection::today(today), &data, nullptr) || data.orders.size() != 300)
                    qFatal("today's list is wrong");
            });
        },
        50);
    reg(
        "today/literal",
        [&](benchmark::State& s) {
            measure(s, "today/literal", [&] {
                // The literal variant reads today's orders and then their lines with two plain
                // statements, bounded by sale_time ≥ from and < to.
                readAll(db, "select * from orders where sale_time>=? and sale_time<? order by order_id desc",
                        {day.from, day.to});
                readAll(db,
                        "select * from order_detail where order_id in (select order_id from orders where "
                        "sale_time>=? and sale_time<? )order by order_id desc",
                        {day.from, day.to});
            });
        },
        50);
    reg(
        "settlement/ours",
        [&](benchmark::State& s) {
            measure(s, "settlement/ours", [&] {
                OrderListData data;
                // Expects exactly the 2,000 orders set to status 0 during setup, which unsettle
                // restores after every settle iteration.
                if (!store.load(OrderSelection::settlement(), &data, nullptr) || data.orders.size() != 2000)
                    qFatal("settlement list is wrong");
            });
        },
        30);
    // It gets only 10 iterations, against 30 for its counterpart.
    reg(
        "settlement/literal",
        [&](benchmark::State& s) {
            measure(s, "settlement/literal", [&] {
                readAll(db, "select * from orders where status=0 order by order_id desc", {});
                readAll(db,
                        "select * from order_detail where order_id in (select order_id from orders where "
                        "status=0) "
                        "order by order_id desc",
                        {});
            });
        },
        10);
    reg(
        "settle_50/ours",
        [&](benchmark::State& s) {
            measure(
                s, "settle_50/ours",
                [&] {
                    if (!store.settle(unsettled, nullptr))
                        qFatal("settle failed");
                },
                unsettle);
        },
        30);
    reg(
        "settle_50/literal",
        [&](benchmark::State& s) {
            measure(
                s, "settle_50/literal",
                [&] {
                    run(db, QStringLiteral("update Orders set status=1 where order_id in (%1)").arg(idList));
                },
                unsettle);
        },
        30);
    reg(
        "query_30_days_name/ours",
        [&](benchmark::State& s) {
            // Only failure is checked here; the number of rows found is not.
            measure(s, "query_30_days_name/ours", [&] {
                OrderListData data;
                if (!store.load(byName, &data, nullptr))
                    qFatal("query failed");
            });
        },
        30);
    reg(
        "query_30_days_name/literal",
        [&](benchmark::State& s) {
            measure(s, "query_30_days_name/literal", [&] {
                // The same three values are bound to both statements, and the literal pattern
                // matches the fragment anywhere in the customer name.
                const QVariantList v{month.from, month.to, QStringLiteral("%客户123%")};
                readAll(db,
                        "select * from orders where sale_time>=? and sale_time<? and (cust_name like ?) "
                        "order by order_id desc",
                        v);
                readAll(db,
                        "select * from order_detail where order_id in (select order_id from orders where "
                        "sale_time>=? and sale_time<? and (cust_name like ?) )order by order_id desc",
                        v);
            });
        },
        30);
    program.run();

    std::printf("\n%d orders, %d lines per order (medians):\n", spec.orders, spec.linesPerOrder);
    // Each name is the prefix of a /ours and /literal pair in g_median and g_cpu, and target is in
    // milliseconds.
    const struct
    {
        const char* name;
        const char* what;
        double target;
    } rows[] = {{"today", "today's view, 300 orders with lines", 20},
                {"settlement", "settlement view, 2,000 unsettled orders", 30},
                {"settle_50", "settling 50 selected orders", 10},
                {"query_30_days_name", "order query, 30 days, name fragment", 50}};
    // Below 1, the ratio means ours is faster; for example, 8 ms against 40 ms prints 0.20. A
    // literal median of 0, which is also what an unmeasured name reads as, prints 0 instead of
    // dividing by zero.
    for (const auto& r : rows) {
        const double ours = g_median[std::string(r.name) + "/ours"];
        const double literal = g_median[std::string(r.name) + "/literal"];
        const double oursCpu = g_cpu[std::string(r.name) + "/ours"];
        const double literalCpu = g_cpu[std::string(r.name) + "/literal"];
        std::printf(
            "  %-42s %8.2f ms (target < %.0f)  literal %8.2f ms  ratio %.2f | processor %8.2f ms, literal "
            "%8.2f ms\n",
            r.what, ours, r.target, literal, literal > 0 ? ours / literal : 0.0, oursCpu, literalCpu);
    }
    return 0;
}
