/*
 * Tests the function table: reading the installed template, the rules for the code column, writing
 * back after edits, cutting wider files to three columns, the restore, open and save-as buttons,
 * and refusals caused by a missing configuration right or a read-only grid. The fixture reads the
 * UTF-8 template before each test, so every test starts from a full table. Validation goes through
 * the table's rules object with a column, a row and the text. The check helper also requires that
 * a result is accepted exactly when its message is empty.
 */
#include "TFunctionTable.h"
#include "TableTestEnv.h"

namespace {

const QString kTemplate = QStringLiteral(ZV_SOURCE_DIR "/install/Template/fun_template.csv");

struct FunctionFixture : ::testing::Test {
    TableTestEnv env;
    TFunctionTable table{env.ctx};
    void SetUp() override { ASSERT_TRUE(table.FUN_LoadCsv(kTemplate, "UTF-8")); }
    // Validates `code` in the code column (1) at `row` and returns the refusal message, which is
    // empty when the code is accepted.
    QString check(int row, const QString& code) {
        QString text = code;
        const ValidateResult r = table.rules()->validate(1, row, text);
        EXPECT_EQ(r.accept, r.message.isEmpty());
        return r.message;
    }
};

TEST_F(FunctionFixture, TemplateIsAValidFunctionTable) {
    // A header row plus at least 40 function rows, in three columns, with the header cell of the
    // code column taken from text 651.
    EXPECT_GE(table.grid().rowCount(), 41);
    EXPECT_EQ(table.grid().colCount(), 3);
    EXPECT_EQ(table.grid().cell(1, 0), env.s(651));
    EXPECT_TRUE(table.validateAll().isEmpty());
    // The template code at kDigitFirstRow starts with a digit; functionCodes has one entry per
    // data row, and its entry 10 is row 11 with that same code.
    const QString outside = table.grid().cell(1, TFunctionTable::kDigitFirstRow);
    ASSERT_FALSE(outside.isEmpty());
    EXPECT_TRUE(outside[0].isDigit());
    const QList<TFunctionTable::FunctionCode> codes = table.functionCodes();
    EXPECT_EQ(codes.size(), table.grid().rowCount() - 1);
    EXPECT_EQ(codes[10].row, 11);
    EXPECT_EQ(codes[10].code, outside);
}

TEST_F(FunctionFixture, CodeRules) {
    struct Case {
        int row;
        const char* code;
        QString message;
    };
    // Every code is blanked first so that the single-cell cases below cannot clash with another
    // row.
    for (int r = 1; r < table.grid().rowCount(); ++r)
        table.grid().setCell(1, r, QString());
    // Rows 5 and 11 follow different rules: at row 5 a bare "72" or a letter after "*" is refused
    // with text 483, while row 11 takes "72" and "*72" alike; an empty code is refused at either
    // row with text 482.
    const Case alone[] = {
        {5, "*72", ""},      {5, "72", env.s(483)}, {11, "72", ""},
        {11, "*72", ""},     {5, "#12", ""},        {5, "*7a", env.s(483)},
        {5, "", env.s(482)}, {11, "", env.s(482)},  {11, "a1", env.s(483)},
    };
    for (const Case& c : alone)
        EXPECT_EQ(check(c.row, c.code), c.message) << c.row << " " << c.code;

    // With "*7" on row 3, a code on row 4 clashes when one code starts with the other: "*71", "*"
    // and "*7" all do, "#7" does not, and row 3 does not clash with its own code.
    table.grid().setCell(1, 3, "*7");
    // The clash message is text 484 filled with the name in column 0 of row 3, the row that holds
    // the conflicting code.
    const QString clash = env.lang.format(484, {table.grid().cell(0, 3)});
    const Case beside[] = {
        {4, "*71", clash}, {4, "*", clash}, {4, "*7", clash}, {3, "*71", ""}, {4, "#7", ""}};
    for (const Case& c : beside)
        EXPECT_EQ(check(c.row, c.code), c.message) << c.row << " " << c.code;
    QString other = "x";
    EXPECT_TRUE(table.rules()->validate(2, 5, other).accept); // only codes have rules
}

TEST_F(FunctionFixture, WritingKeepsRowsHeaderAndNamesWithEditedCodes) {
    const QString file = env.path("Fun.csv");
    ASSERT_TRUE(table.saveCsv(file));
    TFunctionTable lib(env.ctx);
    ASSERT_TRUE(lib.FUN_LoadCsv(file));
    // Taken after the first save and reread, so the comparison below isolates the effect of the
    // two edits on row 5.
    const QStringList original = env.read(file);
    lib.grid().setCell(1, 5, "*88");
    lib.grid().setCell(2, 5, "say \"hi\", twice");
    ASSERT_TRUE(lib.saveCsv(file));
    QStringList expected = original;
    expected[5] = lib.grid().cell(0, 5) + ",*88,\"say \"\"hi\"\", twice\"";
    EXPECT_EQ(env.read(file), expected);
    // Written as 45 lines, whose first line is the template's header exactly as shown.
    EXPECT_EQ(original.size(), 45);
    EXPECT_EQ(original[0], QStringLiteral("功能名称,功能码,参数"));
}

TEST_F(FunctionFixture, WorkingCopyIsCutToThreeColumns) {
    // The fixture file is wider than three columns; the working copy keeps three, while the grid
    // header stays the table's own (text 650) and the saved file keeps "name,code,value".
    ASSERT_TRUE(table.FUN_LoadCsv(env.fixture("fun_extra_columns.csv")));
    EXPECT_EQ(table.workingCopy().colCount(), 3);
    EXPECT_EQ(table.grid().rowCount(), 3);
    EXPECT_EQ(table.grid().rowTexts(2), QStringList({"Pick-up", "*8", ""}));
    EXPECT_EQ(table.grid().cell(0, 0), env.s(650)); // the table keeps its own header
    const QString file = env.path("Fun.csv");
    ASSERT_TRUE(table.saveCsv(file));
    EXPECT_EQ(env.read(file), QStringList({"name,code,value", "Forward,*72,1", "Pick-up,*8,"}));
}

TEST_F(FunctionFixture, RestoreAndOpenAndSaveAs) {
    // The restore button puts back the template's "*72" on row 1 and shows no message.
    table.grid().setCell(1, 1, "#99");
    EXPECT_TRUE(table.Button16Click());
    EXPECT_EQ(table.grid().cell(1, 1), "*72");
    EXPECT_TRUE(env.ui.messages.isEmpty());

    // The file dialog stub hands out queued paths, so the open button reads the three-row fixture.
    env.ui.nextFiles.enqueue(env.fixture("fun_extra_columns.csv"));
    EXPECT_TRUE(table.tefxButton1Click());
    EXPECT_EQ(table.grid().rowCount(), 3);

    const QString copy = env.path("copy.csv");
    env.ui.nextFiles.enqueue(copy);
    // Save-as writes to the queued path, shows text 505, and writes a UTF-8 file whose header is
    // "Feature,Code,Parameter".
    EXPECT_TRUE(table.tefxButton5Click());
    EXPECT_EQ(env.ui.dialogs.last(), env.s(505));
    QStringList lines;
    ASSERT_TRUE(TextFile::readLines(copy, "UTF-8", lines));
    EXPECT_EQ(lines, QStringList({"Feature,Code,Parameter", "Forward,*72,1", "Pick-up,*8,"}));

    EXPECT_FALSE(table.tefxButton5Click()); // cancelled
}

TEST_F(FunctionFixture, UnreadableFileAndMissingRight) {
    // A missing file returns false with one message, and the template already in the grid stays.
    EXPECT_FALSE(table.FUN_LoadCsv(env.path("missing.csv")));
    EXPECT_EQ(env.ui.messages.size(), 1);
    EXPECT_GE(table.grid().rowCount(), 41);

    // With configEdit off, the typed "#99" stays in place and both the restore and the open
    // buttons return false.
    env.rights.configEdit = false;
    table.grid().setCell(1, 1, "#99");
    EXPECT_FALSE(table.rules()->canEdit(1, 1));
    EXPECT_FALSE(table.Button16Click());
    EXPECT_FALSE(table.tefxButton1Click());
    EXPECT_EQ(table.grid().cell(1, 1), "#99");
}

TEST_F(FunctionFixture, ReadOnlyGridRefusesEveryCellUntilEditableAgain) {
    EXPECT_TRUE(table.gridEditable());
    EXPECT_TRUE(table.rules()->canEdit(1, 1));
    table.setGridEditable(false);
    EXPECT_FALSE(table.gridEditable());
    for (int r = 1; r < table.grid().rowCount(); ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_FALSE(table.rules()->canEdit(c, r)) << c << "," << r;
    // Reading another function file keeps the grid read-only; the rights do not lift it.
    ASSERT_TRUE(table.FUN_LoadCsv(kTemplate, "UTF-8"));
    // Granting the right does not lift the read-only state; only setGridEditable(true) does.
    env.rights.configEdit = true;
    EXPECT_FALSE(table.rules()->canEdit(1, 5));
    table.setGridEditable(true);
    EXPECT_TRUE(table.rules()->canEdit(1, 5));
    EXPECT_TRUE(table.rules()->canEdit(2, 5));
    EXPECT_FALSE(table.rules()->canEdit(0, 5)); // the function names stay
    // Editable again, the missing right still refuses.
    env.rights.configEdit = false;
    // An edit needs both an editable grid and the configuration right.
    EXPECT_FALSE(table.rules()->canEdit(1, 5));
}

} // namespace
