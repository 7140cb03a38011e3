// The number index answers clash checks as a scan of every row would.
#include "Checks.h"
#include "TPortNumberIndex.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

namespace {
// Reference answer: the lowest row from 1 up whose number clashes with t, skipping the row except,
// or -1 when none does. Row 0 is never scanned, so an except of 0 excludes nothing.
int scan(const QVector<QString>& numbers, const QString& t, int except) {
    for (int row = 1; row < numbers.size(); ++row)
        if (row != except && Checks::numbersClash(t, numbers[row])) return row;
    return -1;
}
} // namespace

TEST(PortNumberIndex, AgreesWithAFullScanThroughEdits) {
    QRandomGenerator rng(7);
    const int rows = 400;
    // Both are sized rows + 1 so rows 1 to 400 index directly, and the fixed seed makes a failing
    // step repeat.
    TPortNumberIndex index(rows + 1);
    QVector<QString> numbers(rows + 1);
    auto randomNumber = [&] {
        // A length of 0 is possible, so empty numbers are both stored and probed.
        const int len = rng.bounded(0, 5);
        QString s;
        for (int i = 0; i < len; ++i)
            s += QChar('0' + rng.bounded(0, 4)); // few digits: many prefixes and duplicates
        return s;
    };
    for (int step = 0; step < 5000; ++step) {
        const int row = rng.bounded(1, rows + 1);
        numbers[row] = randomNumber();
        index.setNumber(row, numbers[row]);
        const QString probe = randomNumber();
        const int except = rng.bounded(0, rows + 1);
        ASSERT_EQ(index.firstClash(probe, except), scan(numbers, probe, except))
            << "step " << step << " probe " << probe.toStdString();
    }
}
