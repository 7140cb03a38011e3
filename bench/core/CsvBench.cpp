// CSV and code-page reading of library-sized files, against a floor of reading the bytes and
// splitting lines with std::string_view.
#include "Csv.h"
#include "TStringGrid.h"
#include "TextFile.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <string_view>

namespace {

// The header cells are like "字段3_003" (column number, then zero-padded to three digits); each data
// cell is r*100+c, so row 2 column 3 is "203", except column 1, which holds non-ASCII text that
// GBK encodes in two bytes per character.
QString makeFile(const QTemporaryDir& dir, int rows, int cols) {
    QStringList lines;
    QStringList head;
    for (int c = 0; c < cols; ++c)
        head << QStringLiteral("字段%1_%2").arg(c).arg(c, 3, 10, QLatin1Char('0'));
    lines << head.join(',');
    for (int r = 1; r <= rows; ++r) {
        QStringList cells;
        for (int c = 0; c < cols; ++c)
            cells << (c == 1 ? QStringLiteral("模拟分机") : QString::number(r * 100 + c));
        lines << cells.join(',');
    }
    // The name carries the shape, e.g. "f3072x42.csv".
    const QString path = dir.filePath(QStringLiteral("f%1x%2.csv").arg(rows).arg(cols));
    TextFile::writeLines(path, lines, QStringLiteral("GBK"));
    return path;
}

// The file is written before the loop, so only the reading is timed; the floor counts newlines and
// commas in the raw bytes without decoding, and passing their sum to DoNotOptimize keeps the loop
// from being removed.
void BM_SplitLinesFloor(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = makeFile(dir, int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        QByteArray bytes;
        TextFile::readBytes(path, bytes);
        std::string_view v(bytes.constData(), size_t(bytes.size()));
        size_t lines = 0, fields = 0;
        for (char ch : v) {
            lines += ch == '\n';
            fields += ch == ',';
        }
        benchmark::DoNotOptimize(lines + fields);
    }
    // Rows per iteration times iterations, reported as a rate over the measured time.
    state.counters["rows/s"] =
        benchmark::Counter(double(state.range(0)) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// Each iteration builds a new grid, so its construction is part of the time.
void BM_ReadGbkCsvIntoGrid(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = makeFile(dir, int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        TStringGrid grid;
        grid.loadFromCsv(path, QStringLiteral("GBK"));
        benchmark::DoNotOptimize(grid.rowCount());
    }
    state.counters["rows/s"] =
        benchmark::Counter(double(state.range(0)) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ReadGbkLines(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = makeFile(dir, int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        QStringList lines;
        TextFile::readLines(path, QStringLiteral("GBK"), lines);
        benchmark::DoNotOptimize(lines.size());
    }
    state.counters["rows/s"] =
        benchmark::Counter(double(state.range(0)) * double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

// Two shapes for every benchmark: 3072 rows of 42 columns and 6000 rows of 5 columns.
BENCHMARK(BM_SplitLinesFloor)->Args({3072, 42})->Args({6000, 5})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadGbkLines)->Args({3072, 42})->Args({6000, 5})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadGbkCsvIntoGrid)->Args({3072, 42})->Args({6000, 5})->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
