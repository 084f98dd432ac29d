// SPDX-License-Identifier: GPL-3.0-or-later
// Pop-up latency of an incoming call: the caller lookup and the spending summary on a shop with
// 100,000 customers, 200,000 numbers, 1,000,000 orders and 3,000,000 order lines, against the
// plain "Tel like '%' || number" scan on the same data in the same run.
#include "data/CustomerPhones.h"
#include "data/Database.h"
#include "telephony/CallerLookup.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <random>
#include <sqlite3.h>

namespace {

constexpr int Customers = 100'000;
constexpr int NumbersPerCustomer = 2;
constexpr int Orders = 1'000'000;
constexpr int LinesPerOrder = 3;
constexpr int Products = 300;
constexpr int Callers = 1'000;
constexpr const char* TargetMedianMs = "5";
constexpr double TargetRatio = 100.0;

sqlite3* handleOf(const QSqlDatabase& db)
{
    const QVariant v = db.driver()->handle();
    return *static_cast<sqlite3* const*>(v.constData());
}

void check(int rc, sqlite3* h, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(h));
        std::exit(1);
    }
}

// A prepared insert run once per row; the values are bound by position.
class Insert
{
public:
    Insert(sqlite3* h, const char* sql) : m_h(h)
    {
        check(sqlite3_prepare_v2(h, sql, -1, &m_stmt, nullptr), h, sql);
    }
    ~Insert() { sqlite3_finalize(m_stmt); }
    Insert& i(int pos, qint64 v)
    {
        sqlite3_bind_int64(m_stmt, pos, v);
        return *this;
    }
    Insert& t(int pos, const QByteArray& v)
    {
        sqlite3_bind_text(m_stmt, pos, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    void run()
    {
        check(sqlite3_step(m_stmt), m_h, "insert");
        sqlite3_reset(m_stmt);
    }

private:
    sqlite3* m_h;
    sqlite3_stmt* m_stmt = nullptr;
};

QByteArray digits(std::mt19937_64& rng, int count)
{
    QByteArray s;
    for (int i = 0; i < count; ++i)
        s += char('0' + rng() % 10);
    return s;
}

struct Shop
{
    QTemporaryDir dir;
    std::unique_ptr<Database> database;
    QStringList callers; // known numbers, local parts of numbers stored with an area code, strangers
};

Shop* buildShop()
{
    auto* shop = new Shop;
    QString error;
    shop->database = Database::open(shop->dir.path() + "/", {}, &error);
    if (!shop->database) {
        std::fprintf(stderr, "cannot create the database: %s\n", qPrintable(error));
        std::exit(1);
    }
    const QSqlDatabase db = shop->database->connection();
    sqlite3* h = handleOf(db);
    // Building only: the measured queries run on the normal WAL database afterwards.
    check(sqlite3_exec(h,
                       "PRAGMA journal_mode=DELETE; PRAGMA synchronous=OFF; PRAGMA cache_size=-262144; BEGIN",
                       nullptr, nullptr, nullptr),
          h, "begin");

    std::mt19937_64 rng(20260105);
    {
        Insert product(h, "insert into product(product_id,product_name,price) values(?,?,?)");
        for (int p = 1; p <= Products; ++p)
            product.i(1, p).t(2, QStringLiteral("菜品%1").arg(p).toUtf8()).i(3, 100000 + p * 1000).run();
    }
    const char* areaCodes[] = {"010", "021", "0591", "0592", "0755", "0571", "020", "0512"};
    QList<QByteArray> sample;
    {
        Insert customer(h, "insert into cust_info(cust_id,cust_name,sex,addr,addr2,company,company_addr,"
                           "nationality,remark) values(?,?,?,?,?,?,?,?,?)");
        Insert phone(h, "insert into cust_phone(Tel,tel_rev,type,cust_id,if_ext) values(?,?,?,?,0)");
        for (int c = 1; c <= Customers; ++c) {
            customer.i(1, c)
                .t(2, QStringLiteral("客户%1").arg(c).toUtf8())
                .i(3, c % 2)
                .t(4, QStringLiteral("幸福路%1号").arg(c % 997).toUtf8())
                .t(5, QByteArray())
                .t(6, QByteArray())
                .t(7, QStringLiteral("五一路").toUtf8())
                .t(8, QByteArray("A") + QByteArray::number(c % 9))
                .t(9, QByteArray())
                .run();
            const QByteArray mobile = "1" + QByteArray::number(3 + int(rng() % 7)) + digits(rng, 9);
            const QByteArray local = QByteArray::number(2 + int(rng() % 8)) + digits(rng, 7);
            // Most fixed lines are stored with their area code, some without.
            const QByteArray fixed = rng() % 10 < 6 ? areaCodes[rng() % 8] + local : local;
            for (const auto& [number, type] : {std::pair{mobile, 1}, std::pair{fixed, 0}})
                phone.t(1, number).t(2, CustomerPhones::reversedNumber(QString::fromLatin1(number)).toLatin1())
                    .i(3, type).i(4, c).run();
            if (c % (Customers / Callers * 2) == 0) {
                sample << mobile << local;
            }
        }
    }
    {
        Insert order(h,
                     "insert into orders(order_id,cust_id,cust_name,sale_time,order_type,status,total_price) "
                     "values(?,?,?,?,0,1,?)");
        Insert line(h, "insert into Order_detail(order_id,product_id,product_name,price,amount,total) "
                       "values(?,?,?,?,?,?)");
        const QDateTime first(QDate(2024, 1, 1), QTime(10, 0));
        for (int o = 1; o <= Orders; ++o) {
            const int cust = 1 + int(rng() % Customers);
            // Orders come in time order; two years of them.
            const QDateTime sold = first.addSecs(qint64(o) * 63);
            qint64 total = 0;
            for (int l = 0; l < LinesPerOrder; ++l) {
                const int p = 1 + int(rng() % Products);
                const qint64 price = 100000 + p * 1000;
                const int amount = 1 + int(rng() % 3);
                total += price * amount;
                line.i(1, o)
                    .i(2, p)
                    .t(3, QStringLiteral("菜品%1").arg(p).toUtf8())
                    .i(4, price)
                    .i(5, amount)
                    .i(6, price * amount)
                    .run();
            }
            order.i(1, o)
                .i(2, cust)
                .t(3, QStringLiteral("客户%1").arg(cust).toUtf8())
                .t(4, sold.toString("yyyy-MM-dd HH:mm:ss").toUtf8())
                .i(5, total)
                .run();
        }
    }
    check(sqlite3_exec(h, "COMMIT; PRAGMA synchronous=FULL; PRAGMA journal_mode=WAL", nullptr, nullptr,
                       nullptr),
          h, "commit");

    // Callers in a fixed mix: 2 of every 5 known mobiles, 2 local parts, 1 stranger.
    std::shuffle(sample.begin(), sample.end(), rng);
    for (int i = 0; i < Callers; ++i) {
        if (i % 5 == 4)
            shop->callers << QString::fromLatin1("1" + QByteArray::number(3 + int(rng() % 7)) +
                                                 digits(rng, 9));
        else
            shop->callers << QString::fromLatin1(sample.at(i % sample.size()));
    }
    return shop;
}

Shop* g_shop = nullptr;
double g_medianIndexedUs = 0;
double g_medianLiteralUs = 0;

double medianUs(std::vector<double>& samples)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const size_t n = samples.size();
    return n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
}

// The statement as first written: every stored number compared with the pattern.
const QString kLiteralSql = QStringLiteral(
    "select a.cust_id, a.cust_name, a.sex, a.company, a.company_addr, b.tel, a.addr, a.addr2, a.remark, "
    "a.nationality from cust_info a, cust_phone b where a.cust_id=b.cust_id and b.tel like :tel order by "
    "length(b.tel)");

template <typename Lookup> void measure(benchmark::State& state, Lookup lookup, double* median)
{
    const QSqlDatabase db = g_shop->database->connection();
    std::vector<double> samples;
    qsizetype next = 0;
    int found = 0;
    for (auto _ : state) {
        const QString& caller = g_shop->callers.at(next++ % g_shop->callers.size());
        const auto t0 = std::chrono::steady_clock::now();
        found += lookup(db, caller) ? 1 : 0;
        const auto t1 = std::chrono::steady_clock::now();
        samples.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    *median = medianUs(samples);
    state.counters["median_us"] = *median;
    state.counters["found_pct"] = 100.0 * found / double(std::max<qsizetype>(1, qsizetype(samples.size())));
}

void BM_LookupCaller(benchmark::State& state)
{
    measure(
        state,
        [](const QSqlDatabase& db, const QString& caller) {
            const CallerLookup::CallerRecord r = CallerLookup::LookupCaller(db, caller);
            benchmark::DoNotOptimize(r.spending.size());
            return r.found();
        },
        &g_medianIndexedUs);
}

void BM_LiteralLikeLookup(benchmark::State& state)
{
    measure(
        state,
        [](const QSqlDatabase& db, const QString& caller) {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            q.prepare(kLiteralSql);
            q.bindValue(":tel", "%" + caller);
            if (!q.exec()) {
                std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
                std::exit(1);
            }
            if (!q.next() || caller.size() <= 2)
                return false;
            const auto s =
                CallerLookup::buildSpendingSummary(CallerLookup::spendingRows(db, q.value(0).toInt()));
            benchmark::DoNotOptimize(s.text.size());
            return true;
        },
        &g_medianLiteralUs);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    std::fprintf(stderr, "building %d customers, %d numbers, %d orders, %d order lines...\n", Customers,
                 Customers * NumbersPerCustomer, Orders, Orders * LinesPerOrder);
    g_shop = buildShop();

    benchmark::RegisterBenchmark("LookupCaller+summary/indexed", BM_LookupCaller)
        ->Iterations(Callers * 10)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("LookupCaller+summary/literal_like", BM_LiteralLikeLookup)
        ->Iterations(60)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();

    if (g_medianIndexedUs > 0 && g_medianLiteralUs > 0) {
        const double ratio = g_medianLiteralUs / g_medianIndexedUs;
        std::printf("\nmedian LookupCaller+summary: %.1f us (target < %s ms)\n"
                    "median literal like query:  %.1f us\n"
                    "ratio literal / indexed:    %.0fx (target >= %.0fx)\n",
                    g_medianIndexedUs, TargetMedianMs, g_medianLiteralUs, ratio, TargetRatio);
    }
    benchmark::Shutdown();
    delete g_shop;
    return 0;
}
