// A full library: 3072 ports, 6000 abbreviated-dialling codes, 6000 portable passwords,
// 3072 routes in 64 groups and 32 service classes with 64 entries each; the other files are
// those of the sample library. Opened and saved through the workspace, and converted by zvctl.
// Each measurement beside its floor in the same run, by the wall clock (ratio_to_floor) and in CPU
// time (cpu_ratio_to_floor, the figure to read on a busy machine).
#include "ITable.h"
#include "TLibraryCatalogue.h"
#include "TManage_DataLib.h"
#include "TRecordingUi.h"
#include "TStringGrid.h"
#include "TWorkspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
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

void setRatios(benchmark::State& state, const TSpanClock& measured, const TSpanClock& floor) {
    const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["floor_ms"] = floor.wallMs() / n;
    state.counters["ratio_to_floor"] = floor.wallMs() > 0 ? measured.wallMs() / floor.wallMs() : 0;
    state.counters["cpu_ms"] = measured.cpuMs() / n;
    state.counters["cpu_floor_ms"] = floor.cpuMs() / n;
    state.counters["cpu_ratio_to_floor"] = floor.cpuMs() > 0 ? measured.cpuMs() / floor.cpuMs() : 0;
}

// A save (the check before it, the files, the tables showing what was written) against its floor:
// the same tables writing the same files, nothing else, in turn with each save.
void BM_SaveFullLibrary(benchmark::State& state) {
    TRecordingUi ui;
    auto ws = openWorkspace(ui);
    ws->dataLib().openLibFromDir(full().library);
    const QString out = full().dir.path() + QStringLiteral("/saved/");
    const QString written = full().dir.path() + QStringLiteral("/written/");
    QDir().mkpath(out);
    QDir().mkpath(written);
    const auto writeAlone = [&ws, &written] {
        for (const TLibraryFileRow& row : ws->registry().catalogue().rows())
            ws->table(row.owner).saveTable(written + QString::fromLatin1(row.saveName));
    };
    writeAlone();
    ws->dataLib().saveLibtoDir(out); // both write over files that exist, as every later pass does
    TSpanClock save, floor;
    for (auto _ : state) {
        state.PauseTiming();
        floor.start();
        writeAlone();
        floor.stop();
        state.ResumeTiming();
        save.start();
        if (!ws->dataLib().saveLibtoDir(out)) state.SkipWithError("save failed");
        save.stop();
    }
    setRatios(state, save, floor);
    state.counters["peak_rss_MB"] = peakRssMb();
}
BENCHMARK(BM_SaveFullLibrary)->Unit(benchmark::kMillisecond);

// The whole-library check that runs before every save, export and upload: every cell through its
// rule, what a save would leave out (the port rows through the file's codes and back), the checks
// across tables. The floor is one plain pass reading every cell of the same grids, in turn with
// each check.
void BM_CheckFullLibrary(benchmark::State& state) {
    TRecordingUi ui;
    auto ws = openWorkspace(ui);
    ws->dataLib().openLibFromDir(full().library);
    const auto readEveryCell = [&ws] {
        size_t h = 0;
        for (ITable* t : ws->tables())
            for (TStringGrid* g : t->tableGrids())
                for (int r = 0; r < g->rowCount(); ++r)
                    for (int c = 0; c < g->colCount(); ++c)
                        h = qHashMulti(h, g->cell(c, r));
        benchmark::DoNotOptimize(h);
    };
    int findings = 0;
    TSpanClock check, floor;
    for (auto _ : state) {
        state.PauseTiming();
        floor.start();
        readEveryCell();
        floor.stop();
        state.ResumeTiming();
        check.start();
        findings = int(ws->dataLib().checkErrors().size());
        check.stop();
    }
    state.counters["findings"] = findings;
    setRatios(state, check, floor);
}
BENCHMARK(BM_CheckFullLibrary)->Unit(benchmark::kMillisecond);

// One zvctl process converting the full library against its floor: the same convert in this
// process (open, then save with its check) with the workspace already started, in turn with each
// process. The CPU figures are the child's against this process's.
void BM_ZvctlConvertProcess(benchmark::State& state) {
    const QString zvctl = QStringLiteral(ZV_PROGRAM_DIR "/zvctl");
    if (!QFile::exists(zvctl)) {
        state.SkipWithError("zvctl not built");
        return;
    }
    const QString out = full().dir.path() + QStringLiteral("/converted");
    const QString inProcessOut = full().dir.path() + QStringLiteral("/converted-in-process/");
    QDir().mkpath(inProcessOut);
    TRecordingUi ui;
    auto ws = openWorkspace(ui);
    TSpanClock process(TSpanClock::Whose::Children), floor;
    for (auto _ : state) {
        state.PauseTiming();
        floor.start();
        if (!ws->dataLib().openLibFromDir(full().library) || !ws->dataLib().saveLibtoDir(inProcessOut))
            state.SkipWithError("convert in process failed");
        floor.stop();
        state.ResumeTiming();
        QProcess p;
        process.start();
        p.start(zvctl, {QStringLiteral("--program-dir"), full().program, QStringLiteral("--lang"),
                        QStringLiteral("0"), QStringLiteral("convert"), full().library, out});
        p.waitForFinished(120000);
        process.stop();
        if (p.exitCode() != 0) state.SkipWithError("zvctl convert failed");
    }
    setRatios(state, process, floor);
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    state.counters["zvctl_peak_rss_MB"] = children.ru_maxrss / 1024.0;
}
BENCHMARK(BM_ZvctlConvertProcess)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
