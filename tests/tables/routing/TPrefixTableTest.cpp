/*
 * Tests the prefix table. Its grid has 32 numbered entries in 13 columns, and each used entry is
 * written as three lines that carry kind numbers 1, 2 and 3, each with its own value. Between them
 * the tests cover the conversion between route-kind texts and numbers, reading that places each
 * kind's value and reports lines it cannot take, the save-and-read round trip, the delete command
 * and refused commas. The fixture's load first empties the grid with OFC_InitGrid, then writes the
 * given lines to a scratch file and reads that file.
 */
#include "TPrefixTable.h"
#include "TableTestEnv.h"

namespace {

struct PrefixFixture : ::testing::Test {
    TableTestEnv env;
    TPrefixTable table{env.ctx};
    TStringGrid& g() { return table.grid(); }
    // Resetting first makes each read start from the empty table rather than adding to what is
    // already in the grid.
    bool load(const QStringList& lines) {
        table.OFC_InitGrid();
        return table.OFC_LoadCsv(env.write(QStringLiteral("OFC.csv"), lines));
    }
};

TEST_F(PrefixFixture, EmptyTableHasThirtyTwoNumberedEntries) {
    EXPECT_EQ(g().colCount(), 13);
    EXPECT_EQ(g().rowCount(), 33);
    EXPECT_EQ(g().fixedCols(), 1);
    // Column 0 numbers the entries 1 to 32 on rows 1 to 32; with nothing filled in, OFC_Lines
    // holds only the header, text 429.
    EXPECT_EQ(g().cell(0, 32), "32");
    EXPECT_EQ(g().cell(12, 0), env.s(985));
    EXPECT_EQ(g().colWidth(4), 150);
    EXPECT_EQ(table.OFC_Lines(), QStringList({env.s(429)}));
}

TEST_F(PrefixFixture, RouteKindTextsAndNumbers) {
    // Text 338 and an empty text both map to 3, and 0 maps back to text 338, so a missing kind
    // reads and writes as the third kind.
    EXPECT_EQ(table.OFC_ConvertRouteStr2ID(env.s(336)), 1);
    EXPECT_EQ(table.OFC_ConvertRouteStr2ID(env.s(337)), 2);
    EXPECT_EQ(table.OFC_ConvertRouteStr2ID(env.s(338)), 3);
    EXPECT_EQ(table.OFC_ConvertRouteStr2ID(""), 3);
    EXPECT_EQ(table.OFC_ConvertRouteID2Str(1), env.s(336));
    EXPECT_EQ(table.OFC_ConvertRouteID2Str(2), env.s(337));
    EXPECT_EQ(table.OFC_ConvertRouteID2Str(0), env.s(338));
    EXPECT_EQ(table.rules()->editor(4, 1).items, QStringList({env.s(336), env.s(337), env.s(338)}));
}

TEST_F(PrefixFixture, EachUsedEntryWritesThreeLines) {
    // A line is entry, prefix, kind number, value, then columns 5 to 12: kind 1 takes column 3,
    // kind 2 column 2, and kind 3 the number of column 4's text. Row 7's empty column 4 therefore
    // gives 3, while row 2 writes kinds 1 and 2 with empty values.
    g().setRowTexts(2, {"2", "010", "", "", env.s(337)});
    g().setRowTexts(5, {"5", "9", "", "", "", "3"}); // prefix but no values: not written
    g().setRowTexts(7, {"7", "00", "+86", "2", "", "4", "3", "11", "1", "", "5", "", "intl"});
    EXPECT_EQ(table.OFC_Lines(), QStringList({env.s(429), "2,010,1,,,,,,,,,", "2,010,2,,,,,,,,,",
                                              "2,010,3,2,,,,,,,,", "7,00,1,2,4,3,11,1,,5,,intl",
                                              "7,00,2,+86,4,3,11,1,,5,,intl", "7,00,3,3,4,3,11,1,,5,,intl"}));
}

TEST_F(PrefixFixture, ReadingPlacesEachKindAndFillsTheDefaultRouteKind) {
    ASSERT_TRUE(
        load({"header is never read", "3,0755,3,0,6,,,,,,,", "4,021,3,1,,,,,,,,", "6,020,1,1,,8,,,,,,",
              "6,020,2,86,7,8,,,,,,", "8,30,9,5,2,a,b,c,d,e,f,g", "0,1,1,1,1,,,,,,,", "x,1,1,1,1,,,,,,,"}));
    // The kind-3 value "0" in the file becomes text 338 in column 4, and the shared value 6 lands
    // in column 5.
    EXPECT_EQ(g().cell(4, 3), env.s(338)); // kind value "0"
    EXPECT_EQ(g().cell(5, 3), "6");
    EXPECT_EQ(g().cell(4, 4), env.s(336));
    // Entry 6 has lines for kinds 1 and 2 only: column 2 gets 86, column 3 gets 1, column 4 is
    // filled with the default text 338, and the shared values come out as 7 and 8.
    EXPECT_EQ(g().rowTexts(6),
              QStringList({"6", "020", "86", "1", env.s(338), "7", "8", "", "", "", "", "", ""}));
    // An unknown kind sets only the prefix and the shared values.
    EXPECT_EQ(g().rowTexts(8), QStringList({"8", "30", "", "", "", "2", "a", "b", "c", "d", "e", "f", "g"}));
    // Neither the line with entry 0 nor the line with entry "x" is placed on row 1.
    EXPECT_EQ(g().cell(1, 1), "");
    // What the table could not take is told, each with its lines: the value of the unknown kind
    // (line 6) and the lines without an entry number (7, 8).
    const QStringList said = env.ui.messageTexts();
    ASSERT_EQ(said.size(), 2) << said.join('\n').toStdString();
    EXPECT_TRUE(said[0].contains(QStringLiteral(" 7,8")) && said[0].endsWith(env.s(1856)))
        << said[0].toStdString();
    EXPECT_TRUE(said[1].contains(QStringLiteral(" 6")) && said[1].endsWith(env.s(1857)))
        << said[1].toStdString();
    EXPECT_EQ(env.ui.messages[0].kind, IUserInterface::MsgKind::Error);
}

TEST_F(PrefixFixture, FileRoundTripKeepsTheTable) {
    // Row 32 stores kind text 338, which is written as 3 and read back as text 338, so the rows
    // compare equal.
    g().setRowTexts(1, {"1", "9", "0", "1", env.s(336), "2", "3", "12", "1", "", "4", "", "local"});
    g().setRowTexts(32, {"32", "17951", "", "5", env.s(338), "", "", "", "", "", "", "", ""});
    const QString file = env.path("OFC.csv");
    ASSERT_TRUE(table.OFC_save2Csv(file));
    EXPECT_EQ(env.read(file), table.ofc_Memo());
    const QList<QStringList> before{g().rowTexts(1), g().rowTexts(32)};
    table.OFC_InitGrid();
    ASSERT_TRUE(table.OFC_LoadCsv(file));
    EXPECT_EQ((QList<QStringList>{g().rowTexts(1), g().rowTexts(32)}), before);
}

TEST_F(PrefixFixture, MissingFileEmptiesTheTableAndEntriesBeyond32AreReported) {
    g().setCell(1, 1, "9");
    // Unlike a failed read elsewhere, a missing file returns true and leaves the table empty.
    EXPECT_TRUE(table.OFC_LoadCsv(env.path("none.csv")));
    EXPECT_EQ(g().cell(1, 1), "");

    ASSERT_TRUE(load({"h", "33,7,1,1,,,,,,,,", "2,8,1,1,,,,,,,,"}));
    EXPECT_EQ(g().cell(1, 2), "8");
    ASSERT_EQ(env.ui.messages.size(), 1);
    EXPECT_TRUE(env.ui.messages[0].text.contains(QStringLiteral("line 2")));
}

TEST_F(PrefixFixture, DeleteEmptiesPrefixAndKindsOnly) {
    g().setRowTexts(4, {"4", "0", "1", "2", env.s(337), "5", "6", "7"});
    // The cursor only selects the row; deleting empties columns 1 to 5 of row 4 and keeps columns
    // 6 onward.
    g().setCursor(2, 4);
    EXPECT_TRUE(table.N6Click());
    EXPECT_EQ(g().rowTexts(4).mid(0, 8), QStringList({"4", "", "", "", "", "", "6", "7"}));
    env.rights.configEdit = false;
    g().setCell(1, 4, "9");
    EXPECT_FALSE(table.N6Click());
    EXPECT_EQ(g().cell(1, 4), "9");
    EXPECT_FALSE(table.rules()->canEdit(1, 4));
}

TEST_F(PrefixFixture, CommasAreRefused) {
    QString text = "1,2";
    // A comma in a value is refused and reported through the interface as one message; column 0,
    // which holds the entry numbers, is never editable.
    EXPECT_FALSE(table.rules()->validate(12, 3, text).accept);
    EXPECT_EQ(env.ui.messages.size(), 1);
    EXPECT_FALSE(table.rules()->canEdit(0, 3));
}

} // namespace
