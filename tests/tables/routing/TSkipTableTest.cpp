/*
 * Checks the skip table as a 7-column, 35-row grid: a header row, a time-range row, a day-range
 * row, then 32 class rows from row 3. The tests reach it only through its rules object (validate,
 * cellColor, canEdit) and its CSV save and load. A change to the row layout, the text checks, the
 * offset stored for a class or how a bad file is reported shows up here.
 */
#include "TSkipTable.h"

#include "TableTestEnv.h"
#include <QDir>

namespace {

struct SkipFixture : ::testing::Test {
    TableTestEnv env;
    TSkipTable table{env.ctx};
    // Works on a copy because validate takes the text by reference and may rewrite it, as the
    // trimmed " 12 " case below shows.
    bool accepts(int col, int row, const QString& text) {
        QString t = text;
        return table.rules()->validate(col, row, t).accept;
    }
};

TEST_F(SkipFixture, LayoutHasTwoInfoRowsAndThirtyTwoClassRows) {
    const TStringGrid& g = table.grid();
    EXPECT_EQ(g.colCount(), 7);
    EXPECT_EQ(g.rowCount(), 35);
    EXPECT_EQ(g.fixedCols(), 0);
    EXPECT_EQ(g.cell(0, 0), env.s(840));
    EXPECT_EQ(g.cell(6, 0), env.s(846));
    EXPECT_EQ(g.cell(0, 1), env.s(847));
    EXPECT_EQ(g.cell(0, 2), env.s(848));
    EXPECT_EQ(table.rules()->cellColor(3, 2), TColors::Info);
    EXPECT_EQ(table.rules()->cellColor(3, 3), TColors::Default);
}

TEST_F(SkipFixture, CellChecksByRow) {
    struct Case {
        int col, row;
        const char* text;
        bool accept;
    } cases[] = {
        {1, 3, "8", true},           {2, 3, "32", true},         {0, 20, "10", true},
        {1, 3, "0", false},          {1, 3, "33", false},        {1, 3, "05", false},
        {1, 34, "40", false},        {1, 3, "", true},           {1, 3, " 7 ", true},
        {1, 2, "1-7", true},         {1, 2, "0-6", false},       {1, 2, "1-8", false},
        {1, 2, "17", false},         {1, 1, "8:00-18:00", true}, {1, 1, "8:00", false},
        {1, 1, "8:00-18,00", false}, {0, 1, "anything", true},   {0, 2, "x", true},
    };
    // Class rows take a plain number from 1 to 32 with no leading zero, or a blank, or padding.
    // Row 2 takes a day range a-b within 1 to 7. Row 1 needs two times joined by a dash. Column 0
    // of the two info rows takes any text.
    for (const Case& c : cases)
        EXPECT_EQ(accepts(c.col, c.row, c.text), c.accept) << c.col << "," << c.row << " " << c.text;
    // A padded value that passes comes back trimmed, and none of the checks above puts up a
    // message.
    QString padded = " 12 ";
    table.rules()->validate(1, 5, padded);
    EXPECT_EQ(padded, "12");
    EXPECT_TRUE(env.ui.messages.isEmpty());
}

TEST_F(SkipFixture, ClassRowsAreWrittenTwoUpAndReadBackByPosition) {
    TStringGrid& g = table.grid();
    g.setRowTexts(1, {"", "8:00-12:00", "13:00-18:00"});
    g.setRowTexts(2, {"", "1-5", "6-7"});
    // Class 5 in row 3 and class 12 in row 6 are stored as 7 and 14, two above the grid value.
    // Rows 4 and 5 have no class and give no line, so class 12 is read back into row 4, the next
    // row in file order.
    g.setRowTexts(3, {"5", "7", "", "", "", "", "9"});
    g.setRowTexts(6, {"12", "1"});
    const QString file = env.path("Skip.csv");
    ASSERT_TRUE(table.Skip_Save2Csv(file));
    const QStringList lines = env.read(file);
    EXPECT_EQ(
        lines,
        QStringList({"Service class_001,Slot 1_002,Slot 2_003,Slot 3_004,Slot 4_005,Slot 5_006,Slot 6_007",
                     "1,8:00-12:00,13:00-18:00,,,,", "2,1-5,6-7,,,,", "7,7,,,,,9", "14,1,,,,,"}));

    TSkipTable again(env.ctx);
    ASSERT_TRUE(again.SKIP_LoadCsv(file));
    EXPECT_EQ(again.grid().rowTexts(3), QStringList({"5", "7", "", "", "", "", "9"}));
    EXPECT_EQ(again.grid().rowTexts(4), QStringList({"12", "1", "", "", "", "", ""}));
    EXPECT_EQ(again.grid().cell(1, 1), "8:00-12:00");
    EXPECT_EQ(again.grid().cell(0, 1), env.s(847));
    EXPECT_TRUE(again.validateAll().isEmpty());
}

TEST_F(SkipFixture, UnreadableOrOddFilesLeaveASoundTable) {
    // A missing file still counts as loaded: the class cells are emptied, the row labels are kept
    // and no message is shown.
    table.grid().setCell(1, 3, "4");
    EXPECT_TRUE(table.SKIP_LoadCsv(env.path("missing.csv")));
    EXPECT_EQ(table.grid().cell(1, 3), "");
    EXPECT_EQ(table.grid().cell(0, 2), env.s(848));
    EXPECT_TRUE(env.ui.messages.isEmpty());

    table.grid().setCell(1, 3, "4");
    ASSERT_TRUE(QDir(env.dir.path()).mkdir("Skip.csv")); // exists but cannot be read
    // A path that exists but cannot be read also resets the table, but this time one message is
    // shown.
    EXPECT_TRUE(table.SKIP_LoadCsv(env.path("Skip.csv")));
    EXPECT_EQ(table.grid().cell(1, 3), "");
    EXPECT_EQ(env.ui.messages.size(), 1);
    env.ui.reset();

    // A class field that is not a number, and lines beyond row 34, are each reported in one
    // message that names their line numbers. The valid lines still load.
    ASSERT_TRUE(table.SKIP_LoadCsv(env.fixture("skip_class_not_a_number.csv")));
    EXPECT_EQ(table.grid().rowTexts(3), QStringList({"5", "6", "", "", "", "", ""}));
    EXPECT_EQ(table.grid().rowTexts(4), QStringList(7, QString())); // "x" is reported, not read as -2
    EXPECT_EQ(table.grid().rowTexts(5), QStringList(7, QString())); // blank first field
    EXPECT_EQ(table.grid().cell(0, 6), "30");
    EXPECT_EQ(table.grid().rowCount(), 35); // lines beyond the table are dropped
    ASSERT_EQ(env.ui.messages.size(), 2);
    EXPECT_TRUE(env.ui.messages[0].text.contains(QStringLiteral("line 5")));
    EXPECT_TRUE(env.ui.messages[1].text.contains(QStringLiteral("line 36,37,")));
}

TEST_F(SkipFixture, EditingNeedsTheConfigurationRight) {
    // The right is read at each call, not at construction, so withdrawing it afterwards takes
    // effect at once.
    EXPECT_TRUE(table.rules()->canEdit(1, 3));
    env.rights.configEdit = false;
    EXPECT_FALSE(table.rules()->canEdit(1, 3));
}

} // namespace
