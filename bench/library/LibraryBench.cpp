// A full library: 3072 ports, 6000 abbreviated-dialling codes, 6000 portable passwords,
// 3072 routes in 64 groups and 32 service classes with 64 entries each; the other files are
// those of the sample library. Opened and saved through the workspace, and converted by zvctl.
#include "ITable.h"
#include "TManage_DataLib.h"
#include "TRecordingUi.h"
#include "TStringGrid.h"
#include "TWorkspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QHashFunctions>
#include <QProcess>
#include <QTemporaryDir>

#include "FullLibrary.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

std::unique_ptr<TWorkspace> openWorkspace(TRecordingUi& ui) {
    TWorkspace::Options options;
    options.programDir = full().program;
    options.langId = 0;
    auto ws = std::make_unique<TWorkspace>(ui, options);
    ws->start();
    return ws;
}

void BM_OpenFullLibrary(benchmark::State& state) {
    TRecordingUi ui;
    auto ws = openWorkspace(ui);
    for (auto _ : state) {
        if (!ws->dataLib().openLibFromDir(full().library)) state.SkipWithError("open failed");
    }
    state.counters["peak_rss_MB"] = peakRssMb();
    state.counters["messages"] = ui.messages.size();
}
BENCHMARK(BM_OpenFullLibrary)->Unit(benchmark::kMillisecond);

void BM_SaveFullLibrary(benchmark::State& state) {
    TRecordingUi ui;
    auto ws = openWorkspace(ui);
    ws->dataLib().openLibFromDir(full().library);
    const QString out = full().dir.path() + QStringLiteral("/saved/");
    QDir().mkpath(out);
    for (auto _ : state) {
        if (!ws->dataLib().saveLibtoDir(out)) state.SkipWithError("save failed");
    }
    state.counters["peak_rss_MB"] = peakRssMb();
}
BENCHMARK(BM_SaveFullLibrary)->Unit(benchmark::kMillisecond);

// The whole-library check that runs before every save, export and upload: every cell through its
// rule, what a save would leave out (the port rows through the file's codes and back), the checks
// across tables. The floor is one plain pass reading every cell of the same grids, measured in
// the same run.
void BM_CheckFullLibrary(benchmark::State& state) {
    TRecordingUi ui;
    auto ws = openWorkspace(ui);
    ws->dataLib().openLibFromDir(full().library);
    QElapsedTimer floor;
    floor.start();
    size_t h = 0;
    for (ITable* t : ws->tables())
        for (TStringGrid* g : t->tableGrids())
            for (int r = 0; r < g->rowCount(); ++r)
                for (int c = 0; c < g->colCount(); ++c)
                    h = qHashMulti(h, g->cell(c, r));
    benchmark::DoNotOptimize(h);
    const double floorMs = floor.nsecsElapsed() / 1e6;
    int findings = 0, runs = 0;
    QElapsedTimer total;
    total.start();
    for (auto _ : state) {
        findings = int(ws->dataLib().checkErrors().size());
        ++runs;
    }
    const double checkMs = total.nsecsElapsed() / 1e6 / std::max(runs, 1);
    state.counters["findings"] = findings;
    state.counters["floor_ms"] = floorMs;
    state.counters["ratio_to_floor"] = floorMs > 0 ? checkMs / floorMs : 0;
}
BENCHMARK(BM_CheckFullLibrary)->Unit(benchmark::kMillisecond);

void BM_ZvctlConvertProcess(benchmark::State& state) {
    const QString zvctl = QStringLiteral(ZV_PROGRAM_DIR "/zvctl");
    if (!QFile::exists(zvctl)) {
        state.SkipWithError("zvctl not built");
        return;
    }
    const QString out = full().dir.path() + QStringLiteral("/converted");
    for (auto _ : state) {
        QProcess p;
        p.start(zvctl, {QStringLiteral("--program-dir"), full().program, QStringLiteral("--lang"),
                        QStringLiteral("0"), QStringLiteral("convert"), full().library, out});
        p.waitForFinished(120000);
        if (p.exitCode() != 0) state.SkipWithError("zvctl convert failed");
    }
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    state.counters["zvctl_peak_rss_MB"] = children.ru_maxrss / 1024.0;
}
BENCHMARK(BM_ZvctlConvertProcess)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
