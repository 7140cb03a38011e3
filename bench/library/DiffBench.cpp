// The library diff over two full libraries (3072 ports, 6000 abbreviated-dialling codes and
// portable passwords, 3072 routes, 32 service classes), the second with a change in every tenth
// port and route. The floor is one plain pass comparing every cell of the same grids by position,
// measured in the same run; the ratio says what matching rows by key and showing texts cost.
#include "TLibraryDiff.h"
#include "TManage_DataLib.h"
#include "TPortTable.h"
#include "TRecordingUi.h"
#include "TRouteTable.h"
#include "TStringGrid.h"
#include "TWorkspace.h"

#include "FullLibrary.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

std::unique_ptr<TWorkspace> openFull(TRecordingUi& ui) {
    TWorkspace::Options options;
    options.programDir = full().program;
    options.langId = 1;
    auto ws = std::make_unique<TWorkspace>(ui, options);
    ws->start();
    ws->dataLib().openLibFromDir(full().library);
    return ws;
}

int cellScan(TWorkspace& a, TWorkspace& b) {
    int differing = 0;
    for (const QString& id : TLibraryDiff::tableIds(a)) {
        const TStringGrid* ga = TLibraryDiff::gridOf(a, id);
        const TStringGrid* gb = TLibraryDiff::gridOf(b, id);
        if (!ga || !gb) continue;
        for (int r = 0; r < ga->rowCount() && r < gb->rowCount(); ++r)
            for (int c = 0; c < ga->colCount() && c < gb->colCount(); ++c)
                differing += ga->cell(c, r) != gb->cell(c, r);
    }
    return differing;
}

void BM_DiffFullLibraries(benchmark::State& state) {
    TRecordingUi uiA, uiB;
    auto a = openFull(uiA);
    auto b = openFull(uiB);
    TStringGrid& ports = b->table<TPortTable>().grid();
    const int nameCol = b->table<TPortTable>().sysCol(TPField::userName);
    for (int r = 1; r < ports.rowCount(); r += 10)
        ports.setCell(nameCol, r, QStringLiteral("changed %1").arg(r));
    TStringGrid& routes = b->table<TRouteTable>().routeGrid();
    const int directCol = b->table<TRouteTable>().fieldCol(5);
    for (int r = 1; r < routes.rowCount(); r += 10)
        routes.setCell(directCol, r, QStringLiteral("9"));

    QElapsedTimer floor;
    floor.start();
    benchmark::DoNotOptimize(cellScan(*a, *b));
    const double floorMs = floor.nsecsElapsed() / 1e6;

    int rows = 0;
    QElapsedTimer total;
    total.start();
    int runs = 0;
    for (auto _ : state) {
        const TLibraryDiff::Result r = TLibraryDiff::compare(*a, *b);
        rows = r.rowCount();
        ++runs;
    }
    const double diffMs = total.nsecsElapsed() / 1e6 / std::max(runs, 1);
    state.counters["changed_rows"] = rows;
    state.counters["floor_ms"] = floorMs;
    state.counters["ratio_to_floor"] = floorMs > 0 ? diffMs / floorMs : 0;
}
BENCHMARK(BM_DiffFullLibraries)->Unit(benchmark::kMillisecond);

} // namespace
