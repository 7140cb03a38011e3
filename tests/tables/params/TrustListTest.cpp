/*
 * Tests the trust-list table: the rule for the address column (single dotted addresses and
 * ranges), saving the grid to a CSV of a header plus thirty-two rows, loading type codes back into
 * display items, the editor offered for the type column, and relabelling on a language change
 * while the saved codes stay the same. Each test gets a fresh environment and table, and SetUp
 * loads the language strings before initialising the list, so the type items the tests use come
 * from those strings.
 */
#include "TTrustListTable.h"
#include "TableTestEnv.h"

namespace {

struct TrustListTest : ::testing::Test {
    TableTestEnv env;
    TTrustListTable table{env.ctx};
    void SetUp() override {
        table.loadLangStrs();
        table.TrustList_Init();
    }
    TStringGrid& grid() { return table.AdvStringGrid_TrustList(); }
};

TEST_F(TrustListTest, AddressOrRangeCheck) {
    // Each case pairs a cell text with whether the address rule accepts it. Blank cells pass, a
    // range needs two complete addresses, and three parts are refused. Spaces around the dash are
    // allowed, and a reversed range passes because only the leading numbers are compared: 10
    // against 10 passes, 11 against 10 fails.
    const std::pair<QString, bool> cases[] = {
        {"", true},
        {"  ", true},
        {"192.168.1.1", true},
        {"0.0.0.0", true},
        {"192.168.1", false},
        {"10.0.0.1-10.0.0.9", true},
        {"10.0.0.9-10.0.0.1", true}, // only the first numbers are compared
        {"11.0.0.1-10.0.0.9", false},
        {"10.0.0.1 - 12.0.0.1", true},
        {"0.0.0.0-10.0.0.1", false},
        {"10.0.0.1-10.0.0.2-10.0.0.3", false},
        {"10.0.0.1-10.0.0", false},
    };
    for (const auto& [text, accept] : cases) {
        // A local copy is handed to validate, so the const case table stays as it is.
        QString t = text;
        const ValidateResult r = grid().rules()->validate(1, 1, t);
        EXPECT_EQ(r.accept, accept) << text.toStdString();
        // A refusal carries text 984 of the language pack; an accepted text carries an empty
        // message.
        EXPECT_EQ(r.message, accept ? QString() : env.lang.str(984));
    }
}

TEST_F(TrustListTest, SaveAlwaysWritesThirtyTwoLinesWithTypeTwoForEmptyRows) {
    // Row 1 takes the first type item and row 2 the third; rows 3 to 32 stay empty.
    grid().setRowTexts(1, {"1", "10.0.0.1", "aa:bb", table.ListBox_IPTrustList_Type[0]});
    grid().setRowTexts(2, {"2", "10.0.0.2", "", table.ListBox_IPTrustList_Type[2]});
    const QString out = env.path("IPMAC.csv");
    ASSERT_TRUE(table.TrustList_Save2Csv(out));
    const QStringList lines = env.read(out);
    // The header plus one line for each of the 32 rows, although only two rows hold data.
    ASSERT_EQ(lines.size(), 33);
    EXPECT_EQ(lines[0], "No._001,IP address (range)_002,MAC address_003,Type_004");
    // Type items are written as 1-based codes: item 0 becomes 1, and item 2 becomes 3 on the next
    // line.
    EXPECT_EQ(lines[1], "1,10.0.0.1,aa:bb,1");
    EXPECT_EQ(lines[2], "2,10.0.0.2,,3");
    // An untouched row is still written, with its number and type code 2.
    EXPECT_EQ(lines[32], "32,,,2");
}

TEST_F(TrustListTest, LoadTurnsTypeCodesIntoItems) {
    // A cell the file never mentions, set so the test can see that the load clears it.
    grid().setCell(1, 20, "1.1.1.1");
    // After the header: type 3, a type that is not a number, an unknown code 7, and two port
    // numbers, 33 and 0, outside rows 1 to 32.
    const QString in = env.write("IPMAC.csv", {"h", "3,10.0.0.3,m3,3", "4,10.0.0.4,m4,x", "5,10.0.0.5,m5,7",
                                               "33,10.0.0.33,m,1", "0,10.0.0.0,m,1"});
    ASSERT_TRUE(table.TrustList_LoadCsv(in));
    const QStringList& items = table.ListBox_IPTrustList_Type;
    EXPECT_EQ(grid().rowTexts(3), (QStringList{"3", "10.0.0.3", "m3", items[2]}));
    EXPECT_EQ(grid().cell(3, 4), items[0]); // not a number: type 1
    EXPECT_EQ(grid().cell(3, 5), "");       // unknown code: saved with the fallback 2
    // The load empties the whole grid first, so row 20 loses its address.
    EXPECT_EQ(grid().cell(1, 20), "");
    // Ports 33 and 0 add no rows: the grid keeps its header plus 32 rows.
    EXPECT_EQ(grid().rowCount(), 33);
}

TEST_F(TrustListTest, TypeColumnOffersTheThreeItems) {
    // Column 3 (the type) of row 1 is edited with a combo box holding texts 988, 989 and 990.
    const EditorSpec e = grid().rules()->editor(3, 1);
    EXPECT_EQ(e.kind, EditorKind::Combo);
    EXPECT_EQ(e.items, (QStringList{env.lang.str(988), env.lang.str(989), env.lang.str(990)}));
    env.rights.configEdit = false; // the trust list consults no right
    EXPECT_TRUE(grid().rules()->canEdit(1, 1));
    // Row 0 is the header and is never editable.
    EXPECT_FALSE(grid().rules()->canEdit(0, 1));
}

TEST_F(TrustListTest, LanguageChangeKeepsTheTypeCodes) {
    // Column 3 of row 1 holds the third type item, that is, code 3.
    grid().setCell(3, 1, table.ListBox_IPTrustList_Type[2]);
    ASSERT_TRUE(env.lang.load_LangFile(ZV_SOURCE_DIR "/install/ini/lang_Chinese.lan"));
    // Reloading the strings relabels the type cell with the new language's item for the same code.
    table.loadLangStrs();
    EXPECT_EQ(grid().cell(3, 1), env.lang.str(990));
    const QString out = env.path("IPMAC.csv");
    ASSERT_TRUE(table.TrustList_Save2Csv(out));
    // The relabelled cell is still saved as code 3.
    EXPECT_EQ(env.read(out).value(1), "1,,,3");
}

} // namespace
