// SPDX-License-Identifier: GPL-3.0-or-later
// Delivery ticket output: a 20-line ticket drawn into a PDF (the path of the printer and of the
// no-printer fallback) and the same ticket built as ESC/POS bytes for a receipt printer. The
// baseline is an empty PDF page of the same paper, the fixed cost of the PDF writer.
#include "orders/EscPosTicket.h"
#include "orders/Ticket.h"
#include "orders/TicketLayout.h"
#include "orders/ui/TicketRenderer.h"

#include <QApplication>
#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int Lines = 20;
constexpr double TargetPdfMs = 20;
constexpr double TargetEscPosMs = 1;

TicketJob twentyLineJob()
{
    TicketJob job;
    job.shop = QStringLiteral("百年老店快餐配送");
    job.service = QStringLiteral("贴心服务,客户至上,订餐电话:88888888");
    Ticket t;
    t.orderId = 193;
    t.paymentName = QStringLiteral("现金");
    t.custName = QStringLiteral("张三");
    t.shipTel = QStringLiteral("13800138000");
    t.shipAddr = QStringLiteral("福建省福州市鼓楼区五四路188号世界金龙大厦23层2308室");
    t.remark = QStringLiteral("少放辣，多给餐巾纸");
    t.saleTime = QStringLiteral("2026-12-13 11:45:30");
    t.shipTime = QStringLiteral("12:30:00");
    const QStringList dishes = {"宫保鸡丁(不要辣)", "鱼香肉丝", "麻婆豆腐(微辣)", "红烧狮子头(大份,加汤汁)", "米饭"};
    for (int i = 0; i < Lines; ++i) {
        TicketLine line;
        line.name = dishes.at(i % dishes.size());
        line.price = Money::fromRaw(180000 + i * 5000);
        line.amount = 1 + i % 3;
        line.total = line.price * int(line.amount);
        t.lines.append(line);
    }
    job.tickets.append(t);
    return job;
}

double medianMs(std::vector<double>& samples)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const size_t n = samples.size();
    return n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
}

template <typename Work> double measure(benchmark::State& state, Work work)
{
    std::vector<double> samples;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        work();
        const auto t1 = std::chrono::steady_clock::now();
        samples.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    const double median = medianMs(samples);
    state.counters["median_ms"] = median;
    return median;
}

// A PDF of the ticket's paper in memory; `draw` fills it.
template <typename Draw> qsizetype pdf(const TicketLayout& layout, Draw draw)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageLayout(QPageLayout(QPageSize(QSizeF(layout.paperWidthMm, layout.paperHeightMm), QPageSize::Millimeter),
                                         QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter));
        draw(writer);
    }
    return buffer.size();
}

double g_pdfMs = 0, g_emptyMs = 0, g_escPosMs = 0;

void BM_EmptyPdfPage(benchmark::State& state)
{
    g_emptyMs = measure(state, [] {
        benchmark::DoNotOptimize(pdf(TicketLayout::mm80(), [](QPdfWriter& w) {
            QPainter p(&w);
            p.drawLine(0, 0, 1, 1);
        }));
    });
}

void BM_TicketPdf(benchmark::State& state)
{
    const TicketJob job = twentyLineJob();
    const TicketLayout& layout = TicketLayout::forWidthSetting(int(state.range(0)));
    const double median = measure(state, [&] {
        benchmark::DoNotOptimize(pdf(layout, [&](QPdfWriter& w) { TicketRenderer(layout).render(job, &w); }));
    });
    g_pdfMs = std::max(g_pdfMs, median);
}

void BM_TicketEscPos(benchmark::State& state)
{
    const TicketJob job = twentyLineJob();
    const TicketLayout& layout = TicketLayout::forWidthSetting(int(state.range(0)));
    const double median = measure(state, [&] { benchmark::DoNotOptimize(EscPosTicket::build(job, layout, 1).size()); });
    g_escPosMs = std::max(g_escPosMs, median);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The first PDF loads the font; measured runs start warm, as every ticket after the first.
    pdf(TicketLayout::mm80(), [](QPdfWriter& w) { TicketRenderer(TicketLayout::mm80()).render(twentyLineJob(), &w); });

    benchmark::RegisterBenchmark("EmptyPdfPage/baseline", BM_EmptyPdfPage)->Iterations(200)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("TicketPdf/20_lines", BM_TicketPdf)
        ->Arg(0)->Arg(1)->Arg(2)->Iterations(200)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("TicketEscPos/20_lines", BM_TicketEscPos)
        ->Arg(0)->Arg(1)->Arg(2)->Iterations(2000)->Unit(benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks();

    std::printf("\nmedian 20-line ticket to PDF (widest of the three templates): %.2f ms (target < %.0f ms)\n"
                "median empty PDF page (baseline):                            %.2f ms, ticket / baseline %.1fx\n"
                "median 20-line ticket as ESC/POS bytes:                      %.3f ms (target < %.0f ms)\n",
                g_pdfMs, TargetPdfMs, g_emptyMs, g_emptyMs > 0 ? g_pdfMs / g_emptyMs : 0.0, g_escPosMs, TargetEscPosMs);
    benchmark::Shutdown();
    return 0;
}
