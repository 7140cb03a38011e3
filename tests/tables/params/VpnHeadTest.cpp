/*
 * Tests the VPN head table: filling its sixteen grid slots from a comma list, joining the grid
 * back into text, the splitter's handling of blanks and quotes, and that editing depends on the
 * configuration right.
 */
#include "TVpnHeadTable.h"
#include "TableTestEnv.h"

namespace {

struct VpnHeadTest : ::testing::Test {
    TableTestEnv env;
    TVpnHeadTable table{env.ctx};
    void SetUp() override { table.init_VPNGridClick(); }
    TStringGrid& grid() { return table.AdvStringGrid_VPNHead(); }
};

TEST_F(VpnHeadTest, TwentyHeadsFillTheSixteenRowsWithTheFirstSixteen) {
    QStringList heads;
    for (int i = 1; i <= 20; ++i)
        heads << QString::number(600 + i);
    // Twenty heads, 601 to 620, are given; only the first sixteen reach the grid.
    table.setVpnCaps(heads.join(','));
    // The header cell of column 1 is the slot number with two digits.
    EXPECT_EQ(grid().cell(0, 1), "01");
    EXPECT_EQ(grid().cell(1, 1), "601");
    EXPECT_EQ(grid().cell(1, 16), "616");
    table.Button_VPNCaps_GirdToTextClick();
    EXPECT_EQ(table.Edit_VPNCaps, heads.mid(0, 16).join(','));
}

TEST_F(VpnHeadTest, EmptyGridGivesFifteenCommas) {
    table.setVpnCaps("1,2");
    // Setting an empty list clears what the previous call filled.
    table.setVpnCaps("");
    table.Button_VPNCaps_GirdToTextClick();
    // Sixteen empty slots joined by commas give fifteen commas.
    EXPECT_EQ(table.Edit_VPNCaps, QString(15, ','));
}

TEST_F(VpnHeadTest, DelimitedSplittingHonoursBlanksAndQuotes) {
    // Both blanks and commas separate fields, and a doubled quote inside quotes becomes one quote.
    const std::pair<QString, QStringList> cases[] = {
        {"", {}},
        {"1,2", {"1", "2"}},
        {"1 2", {"1", "2"}},
        {" 1 , 2 ", {"1", "2"}},
        {"1,,3", {"1", "", "3"}},
        {"1,", {"1", ""}},
        {"\"a b\",c", {"a b", "c"}},
        {"\"a\"\"b\"", {"a\"b"}},
    };
    for (const auto& [text, parts] : cases)
        EXPECT_EQ(TVpnHeadTable::splitDelimited(text), parts) << text.toStdString();
}

TEST_F(VpnHeadTest, EditingNeedsTheConfigurationRight) {
    EXPECT_TRUE(grid().rules()->canEdit(1, 3));
    EXPECT_FALSE(grid().rules()->canEdit(0, 3));
    env.rights.configEdit = false;
    // Row 1 becomes read-only once the configuration right is withdrawn.
    EXPECT_FALSE(grid().rules()->canEdit(1, 3));
}

} // namespace
