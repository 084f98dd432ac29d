// SPDX-License-Identifier: GPL-3.0-or-later
// Delivery ticket output: a 20-line ticket drawn into a PDF (the path of the printer and of the
// no-printer fallback) and the same ticket built as ESC/POS bytes for a receipt printer. The
// baseline is an empty PDF page of the same paper, the fixed cost of the PDF writer.
#include "orders/EscPosTicket.h"
#include "orders/Ticket.h"
#include "orders/TicketLayout.h"
#include "orders/ui/TicketRenderer.h"
#include "support/BenchProgram.h"
#include "support/Timing.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <ctime>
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

// The median wall time, and the median processor time of the thread: on a machine shared with
// other work the wall time mostly measures waiting for a processor, while the processor time is
// what the same work takes on an idle counter computer (the work is single-threaded).
struct Medians
{
    double wallMs = 0;
    double cpuMs = 0;
};

template <typename Work> Medians measure(benchmark::State& state, Work work)
{
    Timing::Samples samples;
    for (auto _ : state)
        samples.add(work);
    const Medians m{samples.wallMedian(), samples.cpuMedian()};
    state.counters["median_ms"] = m.wallMs;
    state.counters["median_cpu_ms"] = m.cpuMs;
    return m;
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

Medians g_pdf, g_empty, g_twoLines, g_escPos;

void BM_EmptyPdfPage(benchmark::State& state)
{
    g_empty = measure(state, [] {
        benchmark::DoNotOptimize(pdf(TicketLayout::mm80(), [](QPdfWriter& w) {
            QPainter p(&w);
            p.drawLine(0, 0, 1, 1);
        }));
    });
}

// Two lines of text in the ticket's two faces: most of a ticket's PDF time is the fixed cost of
// embedding the CJK faces (Qt maps every code point of each face to build the text map).
void BM_TwoLinePdf(benchmark::State& state)
{
    g_twoLines = measure(state, [] {
        benchmark::DoNotOptimize(pdf(TicketLayout::mm80(), [](QPdfWriter& w) {
            QPainter p(&w);
            p.setFont(TicketRenderer::font(10, true));
            p.drawText(QPointF(100, 300), QStringLiteral("百年老店快餐配送"));
            p.setFont(TicketRenderer::font(10));
            p.drawText(QPointF(100, 600), QStringLiteral("订单号:193"));
        }));
    });
}

void BM_TicketPdf(benchmark::State& state)
{
    const TicketJob job = twentyLineJob();
    const TicketLayout& layout = TicketLayout::forWidthSetting(int(state.range(0)));
    const Medians m = measure(state, [&] {
        benchmark::DoNotOptimize(pdf(layout, [&](QPdfWriter& w) { TicketRenderer(layout).render(job, &w); }));
    });
    g_pdf = {std::max(g_pdf.wallMs, m.wallMs), std::max(g_pdf.cpuMs, m.cpuMs)};
}

void BM_TicketEscPos(benchmark::State& state)
{
    const TicketJob job = twentyLineJob();
    const TicketLayout& layout = TicketLayout::forWidthSetting(int(state.range(0)));
    const Medians m = measure(state, [&] { benchmark::DoNotOptimize(EscPosTicket::build(job, layout, 1).size()); });
    g_escPos = {std::max(g_escPos.wallMs, m.wallMs), std::max(g_escPos.cpuMs, m.cpuMs)};
}

} // namespace

int main(int argc, char** argv)
{
    BenchProgram program(argc, argv, BenchProgram::Widgets);
    if (!program.argumentsAccepted())
        return 1;
    // The first PDF loads the font; measured runs start warm, as every ticket after the first.
    pdf(TicketLayout::mm80(), [](QPdfWriter& w) { TicketRenderer(TicketLayout::mm80()).render(twentyLineJob(), &w); });

    benchmark::RegisterBenchmark("EmptyPdfPage/baseline", BM_EmptyPdfPage)->Iterations(200)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("TwoLinePdf/baseline", BM_TwoLinePdf)->Iterations(100)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("TicketPdf/20_lines", BM_TicketPdf)
        ->Arg(0)->Arg(1)->Arg(2)->Iterations(200)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("TicketEscPos/20_lines", BM_TicketEscPos)
        ->Arg(0)->Arg(1)->Arg(2)->Iterations(2000)->Unit(benchmark::kMicrosecond);
    program.run();

    std::printf("\n(slowest of the three templates)            wall       processor\n"
                "median 20-line ticket to PDF:           %8.3f ms %8.3f ms (target < %.0f ms)\n"
                "median empty PDF page (baseline):       %8.3f ms %8.3f ms, ticket / baseline %.1fx\n"
                "median two text lines in PDF:           %8.3f ms %8.3f ms (fixed cost of the two faces)\n"
                "median 20-line ticket as ESC/POS bytes: %8.3f ms %8.3f ms (target < %.0f ms)\n",
                g_pdf.wallMs, g_pdf.cpuMs, TargetPdfMs, g_empty.wallMs, g_empty.cpuMs,
                g_empty.cpuMs > 0 ? g_pdf.cpuMs / g_empty.cpuMs : 0.0, g_twoLines.wallMs, g_twoLines.cpuMs,
                g_escPos.wallMs, g_escPos.cpuMs, TargetEscPosMs);
    return 0;
}
