/*
 * Tests TStringGrid's filter, resizing and row removal, observer batching, and saving and loading
 * CSV. typeGrid builds a three-column grid whose row 0 is the header and whose row 2 is empty.
 */
#include "TStringGrid.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TStringGrid typeGrid() {
    TStringGrid g(3, 5);
    g.setRowTexts(0, {"No", "Type", "Number"});
    g.setRowTexts(1, {"1", "SIP", "8001"});
    g.setRowTexts(2, {"2", "", ""});
    g.setRowTexts(3, {"3", "SIP", "8003"});
    g.setRowTexts(4, {"4", "FXS", "8004"});
    return g;
}

TEST(Grid, FilterConditions) {
    TStringGrid g = typeGrid();
    struct Case {
        QList<TStringGrid::FilterCondition> filter;
        QVector<int> rows;
    };
    // Row 0 always shows. Conditions match exactly, letter case included. A leading ! with quotes
    // keeps rows whose cell differs, the empty row too. An empty condition matches empty cells,
    // and all conditions must hold.
    const Case cases[] = {
        {{{1, "SIP"}}, {0, 1, 3}},
        {{{1, "!\"SIP\""}}, {0, 2, 4}},
        {{{1, ""}}, {0, 2}}, // an empty condition keeps empty cells
        {{{1, "SIP"}, {2, "8003"}}, {0, 3}},
        {{{1, "sip"}}, {0}}, // exact text
    };
    for (const Case& c : cases) {
        g.setFilter(c.filter);
        EXPECT_EQ(g.visibleRows(), c.rows);
    }
    g.setFilterActive(false);
    EXPECT_EQ(g.visibleRows().size(), 5);
    g.clearFilter();
    EXPECT_TRUE(g.filter().isEmpty());
}

TEST(Grid, ResizeKeepsTextsAndDescriptions) {
    TStringGrid g = typeGrid();
    g.setReadOnly(2, 3, true);
    g.cellInfo(1, 1).fillColor = 0xFF123456;
    g.setColCount(5);
    g.setRowCount(10);
    EXPECT_EQ(g.cell(2, 3), "8003");
    EXPECT_TRUE(g.isReadOnly(2, 3));
    EXPECT_EQ(g.cellInfo(1, 1).fillColor, 0xFF123456u);
    // Removing row 1 moves the later rows up with their read-only flags, so the flag set on (2, 3)
    // is now on (2, 2).
    g.removeRow(1);
    EXPECT_EQ(g.cell(0, 1), "2");
    EXPECT_TRUE(g.isReadOnly(2, 2));
    EXPECT_EQ(g.cell(7, 1), QString()); // out of range reads empty
    g.setCell(7, 1, "ignored");
}

TEST(Grid, ObserverSeesOneResetPerBatch) {
    TStringGrid g(2, 3);
    int cells = 0, resets = 0;
    g.setObserver({[&](int, int) { ++cells; }, [&] { ++resets; }});
    g.setCell(1, 1, "a");
    EXPECT_EQ(cells, 1);
    // Between beginUpdate and endUpdate no cell callback is made; endUpdate makes one reset
    // callback for the whole batch.
    g.beginUpdate();
    for (int r = 0; r < 3; ++r)
        g.setCell(0, r, "x");
    g.setRowCount(5);
    g.endUpdate();
    EXPECT_EQ(cells, 1);
    EXPECT_EQ(resets, 1);
}

TEST(Grid, CsvRoundTripInBothStyles) {
    QTemporaryDir dir;
    TStringGrid g(3, 2);
    g.setRowTexts(0, {"id", "code", "note"});
    g.setRowTexts(1, {"1", "*9", "a, \"b\""});
    ASSERT_TRUE(g.saveToCsv(dir.filePath("q.csv"), "GBK", TStringGrid::CsvStyle::Quoted));
    TStringGrid back;
    ASSERT_TRUE(back.loadFromCsv(dir.filePath("q.csv"), "GBK"));
    EXPECT_EQ(back.rowCount(), 2);
    EXPECT_EQ(back.colCount(), 3);
    EXPECT_EQ(back.rowTexts(1), g.rowTexts(1));
    // Plain style writes the cell's comma and quotes unchanged, with no quoting.
    EXPECT_EQ(g.toCsvLines(TStringGrid::CsvStyle::Plain)[1], "1,*9,a, \"b\"");
    QString err;
    EXPECT_FALSE(back.loadFromCsv(dir.filePath("none.csv"), "GBK", &err));
    EXPECT_EQ(back.rowCount(), 2); // a failed load leaves the grid as it was
}

} // namespace
