/*
 * Checks the password table: its 6000 numbered rows and the edit rules for passwords, service
 * classes and editable columns. It also covers export, save and load through CSV, and the
 * whole-table check. SetUp resets the table with the init button handler before each test.
 */
#include "TAuthPwdTable.h"
#include "TableTestEnv.h"

namespace {

struct AuthPwdTest : ::testing::Test {
    TableTestEnv env;
    TAuthPwdTable table{env.ctx};
    void SetUp() override { table.Button_AuthPwd_InitClick(); }
    TStringGrid& grid() { return table.AdvStringGrid_AuthPwd(); }
    ValidateResult edit(int col, int row, const QString& text) {
        QString t = text;
        return grid().rules()->validate(col, row, t);
    }
};

TEST_F(AuthPwdTest, GridHasSixThousandNumberedRows) {
    // One header row plus 6000 rows whose index is zero-padded to six digits. The credit column 3
    // gets a colour of its own.
    ASSERT_EQ(grid().rowCount(), 6001);
    EXPECT_EQ(grid().cell(0, 1), "000001");
    EXPECT_EQ(grid().cell(0, 6000), "006000");
    EXPECT_EQ(grid().cell(4, 0), env.lang.str(866));
    EXPECT_NE(grid().rules()->cellColor(3, 5), TColors::Default);
}

TEST_F(AuthPwdTest, PasswordsMustDiffer) {
    grid().setCell(2, 7, "4711");
    const ValidateResult dup = edit(2, 1, "4711");
    EXPECT_FALSE(dup.accept);
    // The duplicate message names the six-digit index of the row already holding the password, and
    // ends with a newline.
    EXPECT_EQ(dup.message, env.lang.format(779, {"000007"}) + "\n");
    EXPECT_TRUE(edit(2, 7, "4711").accept); // its own row
    EXPECT_TRUE(edit(2, 1, "4712").accept);
    EXPECT_TRUE(edit(2, 1, "").accept);
    // A comma is refused in a password.
    EXPECT_FALSE(edit(2, 1, "47,11").accept);
}

TEST_F(AuthPwdTest, ServiceClassIsOneToThirtyTwoWithoutLeadingZero) {
    // The trimmed text is judged, so " 7 " passes. A leading zero, 0, values past 32, signs and
    // letters are refused.
    const std::pair<QString, bool> cases[] = {{"1", true},   {"9", true},    {"10", true}, {"32", true},
                                              {"", true},    {" 7 ", true},  {"0", false}, {"05", false},
                                              {"33", false}, {"100", false}, {"x", false}, {"-1", false}};
    for (const auto& [text, accept] : cases)
        EXPECT_EQ(edit(4, 1, text).accept, accept) << text.toStdString();
}

TEST_F(AuthPwdTest, EditingNeedsTheConfigurationRightAndNeverTheCredit) {
    IGridRules* rules = grid().rules();
    for (int c : {1, 2, 4})
        EXPECT_TRUE(rules->canEdit(c, 1)) << c;
    EXPECT_FALSE(rules->canEdit(3, 1));
    EXPECT_FALSE(rules->canEdit(0, 1));
    // The rules read the shared rights at each call, so clearing the right locks every column at
    // once.
    env.rights.configEdit = false;
    for (int c = 0; c < 5; ++c)
        EXPECT_FALSE(rules->canEdit(c, 1)) << c;
}

TEST_F(AuthPwdTest, ExportAndSaveWriteEntriesWithAPasswordAndCreditZeroWhenEmpty) {
    grid().setRowTexts(3, {"000003", "Li", "111", "", " 5 "});
    grid().setRowTexts(9, {"000009", "Wu", "222", "12.5", ""});
    grid().setRowTexts(10, {"000010", "NoPwd", "", "3", "2"});
    // Row 10 has no password and is left out. Row 3's empty credit is written as 0 and its class "
    // 5 " as 5, while row 9's empty class stays empty.
    table.Button_AuthPwd_ExportClick();
    const QString out = env.path("Pwd.csv");
    ASSERT_TRUE(table.Auth_Save2CSV(out));
    EXPECT_EQ(env.read(out), (QStringList{"编号_001,名称_002,密码_003,充值话费_004,服务等级_005",
                                          "000003,Li,111,0,5", "000009,Wu,222,12.5,"}));

    table.Button_AuthPwd_InitClick();
    ASSERT_TRUE(table.Auth_LoadCsv(out));
    EXPECT_EQ(grid().rowTexts(3), (QStringList{"000003", "Li", "111", "0", "5"}));
    EXPECT_EQ(grid().cell(1, 10), "");
}

TEST_F(AuthPwdTest, ImportPutsEachEntryIntoTheRowOfItsNumber) {
    // Only the line numbered 5 lands. Index 0, 6001, an empty number and text are no rows and are
    // skipped, so exactly one password cell gets filled.
    const QString in = env.write("Pwd.csv", {"h", "5,Five,555,1,1", "0,Zero,0,0,0", "6001,Big,1,1,1",
                                             ",Empty,2,2,2", "abc,Text,3,3,3"});
    ASSERT_TRUE(table.Auth_LoadCsv(in));
    EXPECT_EQ(grid().cell(1, 5), "Five");
    int filled = 0;
    for (int r = 1; r <= 6000; ++r)
        filled += !grid().cell(2, r).isEmpty();
    EXPECT_EQ(filled, 1);
}

TEST_F(AuthPwdTest, WholeTableCheckReportsDuplicatesAndBadClasses) {
    grid().setCell(2, 1, "1");
    grid().setCell(2, 2, "1");
    grid().setCell(4, 3, "33");
    const TGridProblems problems = table.validateAll();
    // The second holder of a duplicated password is reported (row 2), not the first. The class 33
    // is reported in column 4.
    ASSERT_EQ(problems.size(), 2);
    EXPECT_EQ(problems[0].row, 2);
    EXPECT_EQ(problems[1].col, 4);
}

} // namespace
