// SPDX-License-Identifier: GPL-3.0-or-later
// The voice menu as a caller meets it, on the realistic shop: loading a menu level of 12 nodes,
// and a key press up to the start of the next level's first prompt on a simulated line. The
// baseline is the level's statement as it is written in the menu's description (the parent id
// formatted in, rows read, nothing else), measured in the same run.
#include "common/Clock.h"
#include "common/WaveFile.h"
#include "support/BenchProgram.h"
#include "support/FakeLineView.h"
#include "support/ShopGenerator.h"
#include "support/Timing.h"
#include "telephony/CallLogRepository.h"
#include "telephony/LineEngine.h"
#include "telephony/SimVoiceBox.h"
#include "voice/MenuLevelLoader.h"
#include "voice/VoiceLineServices.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int LevelParent = 100; // the sub-menu with 12 nodes: keys 0-9, "*" and "#"
constexpr int LevelNodes = 12;

struct Fixture
{
    std::unique_ptr<GeneratedShop> shop;
    QString folder;
    QSqlDatabase db;
};

void fail(const QString& what)
{
    std::fprintf(stderr, "%s\n", qPrintable(what));
    std::exit(1);
}

void exec(QSqlDatabase db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        fail(q.lastError().text());
}

// The shop with a first level whose "2" opens a sub-menu of 12 nodes; the sub-menu's "0" goes back.
Fixture* build()
{
    ShopSpec spec;
    spec.calls = BenchProgram::smallShopsOnly() ? 100'000 : 1'000'000;
    std::fprintf(stderr, "building %d customers, %d calls...\n", spec.customers, spec.calls);
    auto* f = new Fixture;
    f->shop = ShopGenerator::build(spec);
    f->folder = f->shop->folder.path() + QLatin1Char('/');
    f->db = f->shop->database->connection();
    QDir(f->folder).mkpath(QStringLiteral("speech_files"));
    QDir(f->folder).mkpath(QStringLiteral("wavefile"));
    const QString keys = QStringLiteral("0123456789*#");
    for (int i = 0; i < LevelNodes + 1; ++i) {
        const QString relative = QStringLiteral("speech_files/bench%1.wav").arg(i);
        WaveWriter w;
        w.open(f->folder + relative);
        w.appendSilence(WaveWriter::SampleRate);
        w.close();
        exec(f->db, QStringLiteral("insert into speech_files(file_id,ch_name,file_name) values(?,?,?)"),
             {1000 + i, relative, relative});
    }
    exec(
        f->db,
        QStringLiteral("insert into speech_lead(lead_id,parent_lead_id,lead_type,lead_name,press_key,file_id,"
                       "repeat_flag) values(?,-999,5,'菜品','2',1012,1)"),
        {LevelParent});
    for (int i = 0; i < LevelNodes; ++i)
        exec(f->db,
             QStringLiteral(
                 "insert into speech_lead(lead_id,parent_lead_id,lead_type,lead_name,press_key,file_id,"
                 "content_file_id,repeat_flag) values(?,?,?,?,?,?,?,0)"),
             {LevelParent * 10 + i, LevelParent, i == 0 ? 3 : 1, QStringLiteral("节点%1").arg(i),
              keys.mid(i, 1), 1000 + i, 1000 + i});
    return f;
}

Fixture* fixture()
{
    static Fixture* f = build();
    return f;
}

double g_literalUs = 0; // the baseline: one run of the literal statement

// Wall microseconds per iteration of a finished benchmark loop.
double microsecondsPerIteration(const benchmark::State& state, Timing::Clock::time_point start)
{
    return state.iterations() > 0 ? Timing::elapsedMs(start) * 1000.0 / double(state.iterations()) : 0;
}

void compareWithLiteral(benchmark::State& state, double us)
{
    if (g_literalUs > 0)
        state.counters["x_literal"] = us / g_literalUs;
}

// The statement as the menu's description writes it, the parent formatted in.
void BM_LevelLiteralStatement(benchmark::State& state)
{
    Fixture* f = fixture();
    const QString sql = QStringLiteral(
        "select a.lead_id, a.lead_name, a.press_key, a.parent_lead_id, a.part_no,a.lead_type, a.repeat_flag, "
        "b.file_name, c.file_name as content_file_name from (speech_lead a inner join speech_files b on "
        "a.file_id=b.file_id ) left outer join speech_files c on a.content_file_id=c.file_id where "
        "a.lead_id<>-888 and a.parent_lead_id=%1 order by a.press_key");
    const auto start = Timing::Clock::now();
    for (auto _ : state) {
        QSqlQuery q(f->db);
        q.exec(sql.arg(LevelParent));
        int rows = 0;
        while (q.next()) {
            benchmark::DoNotOptimize(q.value(7).toString());
            ++rows;
        }
        if (rows != LevelNodes)
            state.SkipWithError("level incomplete");
    }
    g_literalUs = microsecondsPerIteration(state, start);
}

void BM_LoadMenuLevel12Nodes(benchmark::State& state)
{
    Fixture* f = fixture();
    const MenuLevelLoader loader(f->db, f->folder);
    const auto start = Timing::Clock::now();
    for (auto _ : state) {
        QString error;
        const auto nodes = loader.load(LevelParent, false, &error);
        if (!nodes || nodes->size() != LevelNodes)
            state.SkipWithError("level incomplete");
        benchmark::DoNotOptimize(nodes);
    }
    compareWithLiteral(state, microsecondsPerIteration(state, start));
}

// A caller in the first level presses "2" (the 12-node sub-menu loads and its first prompt
// starts), then "0" (back: the first level loads and its first prompt starts): two key presses
// per iteration, on a line of the simulated box.
void BM_KeyPressToNextPrompt(benchmark::State& state)
{
    Fixture* f = fixture();
    VirtualClock clock;
    SimVoiceBox box(clock, 1);
    box.initialize();
    CallLogRepository log(f->db);
    VoiceLineServices voice;
    FakeEngineDisplay display; // the key presses below write nothing to it
    EngineSettings settings;
    settings.ProgramFolder = f->folder;
    settings.RecordFolder = f->folder + QStringLiteral("wavefile/");
    LineEngine engine(&box, clock, f->db, log, voice, display, settings);
    engine.addLine(0, 1, nullptr);
    engine.setDeviceOpen(true);
    LineRecord& line = engine.line(0);
    line.SpeechMode = 1;
    line.LineState = LineStateCode::PlayingPrompt;
    voice.LoadMenuLevel(engine, 0, -999, false);
    const auto start = Timing::Clock::now();
    for (auto _ : state) {
        voice.HandleDigit(engine, 0, QStringLiteral("2"));
        if (line.MenuNodes.size() != LevelNodes || box.playingFile(0).isEmpty())
            state.SkipWithError("the sub-menu did not start");
        voice.HandleDigit(engine, 0, QStringLiteral("0"));
        if (line.MenuNodes.size() == LevelNodes)
            state.SkipWithError("back did not leave the sub-menu");
        line.Remark.clear();
    }
    const double perKeyUs = microsecondsPerIteration(state, start) / 2;
    state.counters["us_per_key"] = perKeyUs;
    compareWithLiteral(state, perKeyUs);
}

} // namespace

BENCHMARK(BM_LevelLiteralStatement)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadMenuLevel12Nodes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeyPressToNextPrompt)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return BenchProgram::runRegistered(argc, argv);
}
