// The main window over a full library (3072 ports, 6000 abbreviated-dialling codes, 6000 portable
// passwords, 3072 routes in 64 groups, 32 service classes with 64 entries each; the other files
// those of the sample library), on the offscreen platform: starting the window with the library on
// its command line, opening the library in a shown window, and scrolling the 3072-row port grid
// from top to bottom with every page painted.
#include "TGridModel.h"
#include "TGridView.h"
#include "TLanguage_Pack.h"
#include "TMainPages.h"
#include "TMain_Form.h"
#include "TRecordingUi.h"
#include "TWidgetUi.h"
#include "TWorkspace.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>

#include "FullLibrary.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <memory>

namespace {

// One window of the program with every box answered by a recording interface.
struct Window {
    TRecordingUi answers;
    TWidgetUi ui;
    TLanguage_Pack pack{full().program};
    std::unique_ptr<TWorkspace> ws;
    std::unique_ptr<TMain_Form> form;

    Window() {
        pack.loadStartPack();
        ui.setAnswers(&answers);
        TWorkspace::Options o;
        o.programDir = full().program;
        o.lang = &pack;
        o.langId = 0;
        ws = std::make_unique<TWorkspace>(ui, o);
        form = std::make_unique<TMain_Form>(*ws, ui);
        form->resize(1280, 800);
    }
    // Shows the window and runs its first show with `link` as the command line's folder.
    void start(const QString& link) {
        form->setStartLink(link);
        form->show();
        form->firstShow();
        QCoreApplication::processEvents();
    }
    TGridView* ports() const { return form->pages()->view(QStringLiteral("AdvStringGrid1")); }
};

void BM_StartWindowWithFullLibrary(benchmark::State& state) {
    for (auto _ : state) {
        Window w;
        w.start(full().library);
        if (w.ports()->gridModel()->rowCount() != 3072) state.SkipWithError("ports not shown");
        state.PauseTiming();
        w.form->hide();
        state.ResumeTiming();
    }
    state.counters["peak_rss_MB"] = peakRssMb();
}
BENCHMARK(BM_StartWindowWithFullLibrary)->Unit(benchmark::kMillisecond);

void BM_OpenFullLibraryInShownWindow(benchmark::State& state) {
    Window w;
    w.start(QString());
    for (auto _ : state) {
        w.form->openLink(full().library);
        QCoreApplication::processEvents();
    }
    if (w.ports()->gridModel()->rowCount() != 3072) state.SkipWithError("ports not shown");
    state.counters["messages"] = double(w.answers.messages.size());
    state.counters["peak_rss_MB"] = peakRssMb();
}
BENCHMARK(BM_OpenFullLibraryInShownWindow)->Unit(benchmark::kMillisecond);

void BM_ScrollPortGridEndToEnd(benchmark::State& state) {
    Window w;
    w.start(full().library);
    w.form->tabs()->setCurrentWidget(w.form->pages()->page("ports"));
    TGridView* v = w.ports();
    QCoreApplication::processEvents();
    QScrollBar* bar = v->verticalScrollBar();
    const int step = qMax(1, bar->pageStep());
    int pages = 0;
    for (auto _ : state) {
        pages = 0;
        for (int pos = bar->minimum(); pos <= bar->maximum(); pos += step) {
            bar->setValue(pos);
            v->viewport()->repaint(); // paints the page now, as a screen refresh would
            ++pages;
        }
        bar->setValue(bar->minimum());
    }
    state.counters["pages"] = pages;
    state.counters["rows"] = v->gridModel()->rowCount();
    // Seconds per painted page.
    state.counters["time_per_page"] = benchmark::Counter(
        pages, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["peak_rss_MB"] = peakRssMb();
}
BENCHMARK(BM_ScrollPortGridEndToEnd)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
