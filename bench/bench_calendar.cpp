// SPDX-License-Identifier: GPL-3.0-or-later
// The memo calendar on a shop with 100,000 memos over two years, 5,000 of them in December 2026:
// - month_draw: the month view of that December laid out and drawn (target: under 30 ms);
// - next_month: one step to the next month and back, each reading the new month's entries from
//   the table and drawing them (target: under 20 ms per step);
// - baseline/window: reading today +-30 days whole, the way the workspace used to load its
//   entries once at start, on the same data.
#include "calendar/CalendarModel.h"
#include "calendar/CalendarStore.h"
#include "calendar/ui/CalendarView.h"
#include "common/DateText.h"
#include "support/BenchProgram.h"
#include "support/ShopGenerator.h"
#include "support/Timing.h"

#include <QImage>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int Memos = 100'000;
constexpr int InBusyMonth = 5'000;
const QDate BusyMonth(2026, 12, 1);

struct Fixture
{
    std::unique_ptr<GeneratedShop> shop;
    std::unique_ptr<CalendarStore> store;
    std::unique_ptr<CalendarModel> model;
    std::unique_ptr<CalendarView> view;
    QImage canvas{1280, 800, QImage::Format_RGB32};
};

Fixture* fixture = nullptr;

void fillMemos(const QSqlDatabase& db)
{
    QRandomGenerator random(20261214);
    QSqlQuery q(db);
    QSqlQuery(db).exec(QStringLiteral("BEGIN"));
    q.prepare(QStringLiteral("insert into date_info(ID,Type,Start,Finish,Options,Caption,RecurrenceIndex,"
                             "ReminderDate,ReminderMinutes,State,LabelColor) values(?,0,?,?,?,?,-1,?,15,2,?)"));
    const QDateTime first(QDate(2025, 6, 1), QTime(0, 0));
    for (int id = 1; id <= Memos; ++id) {
        const bool busy = id <= InBusyMonth;
        const QDateTime start = busy ? QDateTime(BusyMonth.addDays(random.bounded(31)),
                                                 QTime(random.bounded(8, 21), random.bounded(4) * 15))
                                     : first.addSecs(qint64(random.bounded(730 * 24)) * 3600);
        q.addBindValue(id);
        q.addBindValue(DateText::toDbText(start));
        q.addBindValue(DateText::toDbText(start.addSecs(1800)));
        q.addBindValue(id % 10 == 0 ? 6 : 2);
        q.addBindValue(QStringLiteral("回访客户 %1 确认送餐时间").arg(id));
        q.addBindValue(DateText::toDbText(start.addSecs(-900)));
        q.addBindValue(qint64(0x20000000));
        q.exec();
    }
    QSqlQuery(db).exec(QStringLiteral("COMMIT"));
}

Fixture* build()
{
    ShopSpec spec;
    spec.customers = 1'000;
    auto* f = new Fixture;
    f->shop = ShopGenerator::build(spec);
    const QSqlDatabase db = f->shop->database->connection();
    fillMemos(db);
    f->store = std::make_unique<CalendarStore>(db);
    f->model = std::make_unique<CalendarModel>(*f->store);
    f->view = std::make_unique<CalendarView>(*f->model);
    f->view->resize(f->canvas.size());
    f->view->setMode(CalendarViewMode::Month);
    f->view->setDate(BusyMonth.addDays(13));
    return f;
}

void draw(Fixture& f)
{
    f.view->render(&f.canvas);
}

void monthDraw(benchmark::State& state)
{
    std::vector<double> cpu;
    for (auto _ : state) {
        const double before = Timing::threadCpuMs();
        // Setting the mode again lays the month out anew without reading the table.
        fixture->view->setMode(CalendarViewMode::Month);
        draw(*fixture);
        cpu.push_back(Timing::threadCpuMs() - before);
    }
    state.counters["cpu_ms_median"] = Timing::median(cpu);
    state.counters["entries_in_month"] = double(fixture->model->entries().size());
}

void nextMonth(benchmark::State& state)
{
    int direction = 1;
    std::vector<double> cpu;
    for (auto _ : state) {
        const double before = Timing::threadCpuMs();
        fixture->view->step(direction);
        draw(*fixture);
        cpu.push_back(Timing::threadCpuMs() - before);
        direction = -direction;
    }
    state.counters["cpu_ms_median"] = Timing::median(cpu);
}

void baselineWindow(benchmark::State& state)
{
    const QDate today = BusyMonth.addDays(13);
    for (auto _ : state) {
        QString error;
        auto entries = fixture->store->entriesStartingIn(QDateTime(today.addDays(-30), QTime(0, 0)),
                                                         QDateTime(today.addDays(30), QTime(0, 0)), &error);
        benchmark::DoNotOptimize(entries);
    }
}

} // namespace

int main(int argc, char** argv)
{
    BenchProgram program(argc, argv, BenchProgram::Widgets);
    if (!program.argumentsAccepted())
        return 1;
    fixture = build();
    benchmark::RegisterBenchmark("calendar/month_draw", monthDraw)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("calendar/next_month", nextMonth)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("calendar/baseline/window", baselineWindow)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    program.run();
    std::printf("targets: month_draw under 30 ms with %d entries in the month, next_month under 20 ms with %d "
                "entries in the table\n",
                InBusyMonth, Memos);
    delete fixture;
    return 0;
}
