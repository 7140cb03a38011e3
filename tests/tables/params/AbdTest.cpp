/*
 * Exercises the short-code table through its grid. The fixture supplies port numbers that short
 * codes must not clash with. The tests cover the edit rules, trimming of edited text, saving to
 * and loading from CSV, and the whole-table check. Each test acts on the grid and its rules
 * object, then checks cells, returned results, written file lines and the messages recorded by the
 * test environment.
 */
#include "TAbdTable.h"
#include "TableTestEnv.h"

namespace {

struct AbdTest : ::testing::Test {
    TableTestEnv env;
    TAbdTable table{env.ctx};
    // Port ids paired with their numbers; the third port has no number. The clash cases below rely
    // on "8001" and "1234".
    QList<TPortNumber> ports{{"0001", "8001"}, {"0002", "1234"}, {"0003", ""}};
    void SetUp() override {
        table.ABD_Init();
        // The provider returns the member each time it is called, so a later change to ports would
        // be seen by later checks.
        table.setPortNumbers([this] { return ports; });
    }
    TStringGrid& grid() { return table.AdvStringGrid_ABD(); }
    // validate takes its text by reference and may rewrite it, so the caller's string is copied
    // first.
    ValidateResult edit(int col, int row, const QString& text) {
        QString t = text;
        return grid().rules()->validate(col, row, t);
    }
};

TEST_F(AbdTest, ShortCodesMustNotClashWithOtherCodesOrPortNumbers) {
    // Row 4 holds "123". Both "12" and "1239" are refused against it, so the prefix relation
    // counts in either direction. "80" is refused against port 0001's 8001. A form error gives an
    // empty message: too long text, a leading "*" or "#", or a letter. Column 2 takes up to 20
    // characters.
    grid().setCell(1, 4, "123");
    struct Case {
        int col, row;
        QString text;
        bool accept;
        QString message;
    };
    const Case cases[] = {
        {1, 1, "12", false, env.lang.format(900, {"3"})},
        {1, 1, "1239", false, env.lang.format(900, {"3"})},
        {1, 4, "12", false, env.lang.format(899, {"0002"})}, // its own row does not count, the port does
        {1, 1, "80", false, env.lang.format(899, {"0001"})},
        {1, 1, "56", true, ""},
        {1, 1, "", true, ""},
        {1, 1, "12345", false, ""},
        {1, 1, "*12", false, ""},
        {1, 1, "#5", false, ""},
        {1, 1, "5*#", true, ""},
        {1, 1, "5a", false, ""},
        {2, 1, QString(20, '9'), true, ""},
        {2, 1, QString(21, '9'), false, ""},
        {2, 1, "#8001", false, ""},
        {2, 1, "8*01#", true, ""},
    };
    for (const Case& c : cases) {
        const ValidateResult r = edit(c.col, c.row, c.text);
        // The text is streamed so a failing case can be told apart from the others.
        EXPECT_EQ(r.accept, c.accept) << c.text.toStdString();
        EXPECT_EQ(r.message, c.message) << c.text.toStdString();
    }
}

TEST_F(AbdTest, EditedTextIsTrimmed) {
    QString t = "  56 ";
    EXPECT_TRUE(grid().rules()->validate(1, 1, t).accept);
    EXPECT_EQ(t, "56");
}

TEST_F(AbdTest, SaveWritesOnlyEntriesWithAFullNumberNumberedFromOne) {
    grid().setCell(1, 1, "11");
    grid().setCell(2, 1, "88886666");
    grid().setCell(1, 3, "22"); // no full number: not written
    // Row 6000 has a full number but no short code, and is still written under its row number with
    // an empty short code.
    grid().setCell(2, 6000, "5");
    const QString out = env.path("ABD.csv");
    ASSERT_TRUE(table.ABD_Save2Csv(out));
    EXPECT_EQ(env.read(out),
              (QStringList{"Index_001,Short code_002,Full number_003", "1,11,88886666", "6000,,5"}));

    table.ABD_Init();
    ASSERT_TRUE(table.ABD_LoadCsv(out));
    // After reloading, the index column reads 0 although the file wrote 1. codes() holds only the
    // row with a short code, with index 0.
    EXPECT_EQ(grid().cell(0, 1), "0");
    EXPECT_EQ(grid().cell(1, 1), "11");
    EXPECT_EQ(grid().cell(2, 6000), "5");
    EXPECT_EQ(table.codes().size(), 1);
    EXPECT_EQ(table.codes().first().index, 0);
}

TEST_F(AbdTest, LoadSkipsLinesOutsideTheTableAndClearsTheRest) {
    grid().setCell(1, 9, "99");
    // Index 0, 6001 and the text x fall outside rows 1..6000 and are skipped. Only "2,7,8" lands,
    // in row 2, and row 9, absent from the file, is emptied.
    const QString in = env.write("ABD.csv", {"h1,h2,h3", "0,1,2", "6001,3,4", "x,5,6", "2,7,8"});
    ASSERT_TRUE(table.ABD_LoadCsv(in));
    EXPECT_EQ(grid().cell(1, 2), "7");
    EXPECT_EQ(grid().cell(1, 9), "");
    EXPECT_EQ(table.codes().size(), 1);
}

TEST_F(AbdTest, FileIsFoundWhateverTheLetterCaseOfItsName) {
    env.write("abd.CSV", {"h1,h2,h3", "7,77,7777"});
    // The file on disk is named abd.CSV; loading the upper-case name still finds it, without any
    // message.
    ASSERT_TRUE(table.ABD_LoadCsv(env.path("ABD.csv")));
    EXPECT_EQ(grid().cell(1, 7), "77");
    EXPECT_TRUE(env.ui.messages.isEmpty());
}

TEST_F(AbdTest, UnreadableFileLeavesTheTableEmptyWithAWarning) {
    grid().setCell(1, 9, "99");
    const QString missing = env.path("ABD.csv");
    // A missing file still makes the load return true, but the table is emptied and one message is
    // shown.
    EXPECT_TRUE(table.ABD_LoadCsv(missing));
    EXPECT_EQ(grid().cell(1, 9), "");
    EXPECT_EQ(env.ui.messageTexts(), QStringList{env.lang.format(436, {missing})});
}

TEST_F(AbdTest, WholeTableCheckAgreesWithTheEditCheck) {
    const QStringList codes{"5",    "12", "9",  "123", "56", "5", "77", "8",
                            "1239", "",   "80", "4",   "45", "1", "9"};
    // Codes go to rows 10, 17, ... 108, so each edit check below sees all the other codes already
    // in the grid.
    for (int i = 0; i < codes.size(); ++i)
        grid().setCell(1, 10 + 7 * i, codes[i]);
    // Both maps are keyed by (row, column), so the comparison does not depend on the order in
    // which validateAll reports problems.
    QMap<QPair<int, int>, QString> expected;
    for (int i = 0; i < codes.size(); ++i) {
        const ValidateResult r = edit(1, 10 + 7 * i, codes[i]);
        if (!r.accept) expected.insert({10 + 7 * i, 1}, r.message);
    }
    QMap<QPair<int, int>, QString> found;
    for (const TGridProblem& p : table.validateAll())
        found.insert({p.row, p.col}, p.message);
    EXPECT_EQ(found, expected);
    EXPECT_EQ(found.size(), 13); // every code but 77
}

TEST_F(AbdTest, WholeTableCheckFindsClashesWithoutShowingThem) {
    grid().setCell(1, 1, "12");
    grid().setCell(1, 2, "123");
    grid().setCell(1, 3, "8001");
    // "12" is a prefix of "123" and of port 0002's 1234, and "8001" equals port 0001's number.
    // validateAll only collects these problems; nothing reaches the ui messages.
    const TGridProblems problems = table.validateAll();
    ASSERT_EQ(problems.size(), 3);
    EXPECT_EQ(problems[2].message, env.lang.format(899, {"0001"}));
    EXPECT_TRUE(env.ui.messages.isEmpty());
}

} // namespace
