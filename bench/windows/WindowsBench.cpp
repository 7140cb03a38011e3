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

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <memory>

namespace {

void copyDir(const QString& from, const QString& to) {
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QString target = to + QStringLiteral("/") + it.fileName();
        if (it.fileInfo().isDir())
            copyDir(it.filePath(), target);
        else
            QFile::copy(it.filePath(), target);
    }
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeLines(const QString& path, const QList<QByteArray>& lines) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    for (const QByteArray& l : lines) {
        f.write(l);
        f.write("\r\n");
    }
}

double peakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// The program folder and the full library, built once (the same library as the library benchmark).
struct FullLibrary {
    QTemporaryDir dir;
    QString program;
    QString library;

    FullLibrary() {
        program = dir.path() + QStringLiteral("/program/");
        for (const char* sub : {"ini", "Template", "Data"})
            copyDir(QStringLiteral(ZV_SOURCE_DIR "/install/") + QLatin1String(sub),
                    program + QLatin1String(sub));
        library = dir.path() + QStringLiteral("/full/");
        copyDir(program + QStringLiteral("Data/local_libA"), library);

        const QList<QByteArray> sampleTp = readFile(library + QStringLiteral("TP.csv")).split('\n');
        QByteArray pattern = sampleTp.value(1).trimmed();
        const QByteArray tail = pattern.mid(pattern.indexOf(',', pattern.indexOf(',') + 1));
        QList<QByteArray> tp{sampleTp.value(0).trimmed()};
        for (int port = 1; port <= 3072; ++port)
            tp << QByteArray::number(port) + ',' + QByteArray::number(100000 + port) + tail;
        writeLines(library + QStringLiteral("TP.csv"), tp);

        QList<QByteArray> abd{readFile(library + QStringLiteral("ABD.csv")).split('\n').value(0).trimmed()};
        for (int n = 1; n <= 6000; ++n)
            abd << QByteArray::number(n) + ",0" + QByteArray::number(n).rightJustified(4, '0') + ",1380000" +
                       QByteArray::number(n).rightJustified(4, '0');
        writeLines(library + QStringLiteral("ABD.csv"), abd);

        QList<QByteArray> pwd{readFile(library + QStringLiteral("Pwd.csv")).split('\n').value(0).trimmed()};
        for (int n = 1; n <= 6000; ++n)
            pwd << QByteArray::number(n).rightJustified(6, '0') + ",user" + QByteArray::number(n) + ',' +
                       QByteArray::number(300000 + n) + ",0,1";
        writeLines(library + QStringLiteral("Pwd.csv"), pwd);

        QList<QByteArray> rtn{readFile(library + QStringLiteral("Rtn.csv")).split('\n').value(0).trimmed()};
        int id = 0;
        for (int g = 1; g <= 64; ++g)
            for (int r = 0; r < 48; ++r) {
                ++id;
                rtn << QByteArray::number(id) + ',' + QByteArray::number(g) + ',' +
                           (r == 0 ? "group" + QByteArray::number(g) : QByteArray()) + ",9" +
                           QByteArray::number(id).rightJustified(4, '0') + ",1,0";
            }
        writeLines(library + QStringLiteral("Rtn.csv"), rtn);

        QList<QByteArray> srv{readFile(library + QStringLiteral("Srv.csv")).split('\n').value(0).trimmed()};
        for (int c = 1; c <= 32; ++c)
            for (int e = 1; e <= 64; ++e)
                srv << QByteArray::number(c) + ',' +
                           (e == 1 ? "class" + QByteArray::number(c) : QByteArray()) + ',' +
                           QByteArray::number(e) + ',' + QByteArray::number(e) + ",31,31";
        writeLines(library + QStringLiteral("Srv.csv"), srv);
    }
};

FullLibrary& full() {
    static FullLibrary lib;
    return lib;
}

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
    w.form->tabs()->setCurrentIndex(TMainPages::PortPage);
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
