/*
 * Tests the radio route table. Its eight direct-route-class fields are joined into one
 * comma-separated value and split back. The grid starts with a header and one row; adding is
 * capped, deleting the last route leaves an empty row, and reading a missing file gives the same
 * empty state. Every change depends on the configuration right.
 */
#include "TRadioRouteTable.h"
#include "TableTestEnv.h"

namespace {

struct RadioFixture : ::testing::Test {
    TableTestEnv env;
    TRadioRouteTable table{env.ctx};
    TStringGrid& g() { return table.grid(); }
};

// Fields are trimmed, and trailing empty fields are left off, as in "5,6,,8" and "1". When all
// eight fields are empty, the result is seven commas rather than an empty value.
TEST_F(RadioFixture, DirectRouteClassesEncodeAndDecode) {
    struct Case {
        QStringList fields;
        const char* value;
    } cases[] = {
        {{"5", "6", "", "8", "", "", "", ""}, "5,6,,8"}, {{"", "", "", "", "", "", "", ""}, ",,,,,,,"},
        {{"1", "", "", "", "", "", "", ""}, "1"},        {{"", "", "", "", "", "", "", "32"}, ",,,,,,,32"},
        {{" 3 ", "", "", "", "", "", "", ""}, "3"},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 8; ++i)
            ASSERT_TRUE(table.setRadioRouteClass(i, c.fields[i]));
        EXPECT_EQ(table.RADR_GetRadioRouteClassFromEdits(), c.value);
        // Splitting the joined value gives back each field as it was typed, less surrounding
        // spaces.
        table.RADR_RadioRouteClassToEdits(c.value);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(table.radioRouteClass(i), c.fields[i].trimmed()) << c.value << " field " << i;
    }
    // Fields past the eighth are dropped when splitting, so joining again yields only the first
    // eight.
    table.RADR_RadioRouteClassToEdits("1,2,3,4,5,6,7,8,9,10");
    EXPECT_EQ(table.radioRouteClass(7), "8");
    EXPECT_EQ(table.RADR_GetRadioRouteClassFromEdits(), "1,2,3,4,5,6,7,8");
}

TEST_F(RadioFixture, AtMost128RadioRoutes) {
    EXPECT_EQ(g().rowCount(), 2);
    // 128 rows are the header plus 127 routes; one add reaches 128 routes, and the next is refused
    // with text 821 without changing the count.
    g().setRowCount(128); // 127 routes
    EXPECT_TRUE(table.tefxButton2Click());
    EXPECT_EQ(g().rowCount(), 129);
    EXPECT_FALSE(table.tefxButton2Click());
    EXPECT_EQ(g().rowCount(), 129);
    EXPECT_EQ(env.ui.messageTexts(), QStringList({env.s(821)}));
}

TEST_F(RadioFixture, DeletingTheOnlyRouteLeavesAnEmptyRowWrittenAsTwoCommas) {
    g().setRowCount(3);
    g().setRowTexts(1, {"139", "8001", "a"});
    g().setRowTexts(2, {"138", "8002", "b"});
    g().setCursor(0, 1);
    // Deleting row 1 moves the next route up; deleting the only remaining route leaves the header
    // and one empty row, which writes as ",,".
    EXPECT_TRUE(table.tefxButton6Click());
    EXPECT_EQ(g().rowTexts(1), QStringList({"138", "8002", "b"}));
    g().setCursor(0, 1);
    EXPECT_TRUE(table.tefxButton6Click());
    EXPECT_EQ(g().rowCount(), 2);
    EXPECT_EQ(table.RADR_Lines(), QStringList({",,"}));
}

TEST_F(RadioFixture, FileRoundTripAndUnreadableFile) {
    g().setRowCount(3);
    g().setRowTexts(1, {"139", "8001", ""});
    g().setRowTexts(2, {"", "", "note"});
    const QString file = env.path("radr.csv");
    ASSERT_TRUE(table.RADR_Save2Csv(file));
    // Each row is written as its three cells joined by commas, with no header line.
    EXPECT_EQ(env.read(file), QStringList({"139,8001,", ",,note"}));

    TRadioRouteTable again(env.ctx);
    ASSERT_TRUE(again.RADR_LoadCsv(file));
    EXPECT_EQ(again.grid().rowCount(), 3);
    EXPECT_EQ(again.grid().rowTexts(2), QStringList({"", "", "note"}));
    // After reading, the header cell is the table's own text 857, not taken from the file.
    EXPECT_EQ(again.grid().cell(0, 0), env.s(857));

    // A missing file still returns true, resets the table to one empty row, and shows no message.
    EXPECT_TRUE(again.RADR_LoadCsv(env.path("missing.csv")));
    EXPECT_EQ(again.RADR_Lines(), QStringList({",,"}));
    EXPECT_TRUE(env.ui.messages.isEmpty());
}

TEST_F(RadioFixture, WithoutTheConfigurationRightNothingChanges) {
    // Without the right, the controls are disabled and every change below is refused, leaving the
    // table as it started.
    env.rights.configEdit = false;
    EXPECT_FALSE(table.controlsEnabled());
    EXPECT_FALSE(table.setRadioRouteClass(0, "4"));
    EXPECT_FALSE(table.tefxButton2Click());
    g().setCursor(0, 1);
    EXPECT_FALSE(table.tefxButton6Click());
    EXPECT_FALSE(table.rules()->canEdit(0, 1));
    EXPECT_EQ(g().rowCount(), 2);
    EXPECT_EQ(table.radioRouteClass(0), "");
}

} // namespace
