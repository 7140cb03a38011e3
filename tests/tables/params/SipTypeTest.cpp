/*
 * Tests the SIP type table of 16 fixed rows, one per type, each saved as one CSV line. SetUp loads
 * the language strings and then initialises the table to its defaults. savedLine saves the whole
 * table and returns one line, so most checks compare whole saved lines. The tests cover defaults,
 * loading with out-of-range fields and out-of-order rows, the editors and their limits, values
 * outside item lists, and a change of language.
 */
#include "TSIPType_Manage.h"
#include "TableTestEnv.h"

namespace {

struct SipTypeTest : ::testing::Test {
    TableTestEnv env;
    TSIPType_Manage table{env.ctx};
    void SetUp() override {
        table.loadLangStrs();
        table.Init();
    }
    const TStringGrid& grid() { return table.AdvStringGrid_SIPType(); }
    // The file line type n gets when saved now.
    QString savedLine(int n) {
        const QString p = env.path("out.csv");
        EXPECT_TRUE(table.save2Csv(p));
        return env.read(p).value(n);
    }
};

TEST_F(SipTypeTest, StartUpTableHoldsSixteenDefaultTypes) {
    ASSERT_EQ(grid().rowCount(), 17);
    ASSERT_EQ(grid().colCount(), 15);
    for (int n = 1; n <= 16; ++n) {
        EXPECT_EQ(grid().cell(0, n), QString::number(n));
        EXPECT_EQ(savedLine(n), QString::number(n) + ",,1,5,2,1,0,2,0,0,1,0,0,600,1");
    }
    // Where the saved field holds 5, the grid shows the item at position 5 of the fax-rate list.
    // Columns 1 and 14 are hidden with zero width.
    EXPECT_EQ(grid().cell(3, 1), table.FieldItems_Fax_Rate.at(5));
    EXPECT_EQ(grid().cell(13, 1), "600");
    EXPECT_EQ(grid().colWidth(1), 0);
    EXPECT_EQ(grid().colWidth(14), 0);
    EXPECT_EQ(grid().cell(13, 0), env.lang.str(955));
}

TEST_F(SipTypeTest, SaveWritesHeaderAndAlwaysSixteenLines) {
    const QString in =
        env.write("siptp.csv", {TSIPType_Manage::getDefaultRowHead(), "4,x,0,0,0,0,0,0,0,0,0,0,0,60,1"});
    ASSERT_TRUE(table.LoadFromCsv(in));
    const QString out = env.path("saved.csv");
    ASSERT_TRUE(table.save2Csv(out));
    const QStringList lines = env.read(out);
    // A file naming only type 4 still saves the header and all 16 types.
    ASSERT_EQ(lines.size(), 17);
    EXPECT_EQ(lines[0], TSIPType_Manage::getDefaultRowHead());
    EXPECT_EQ(lines[4], "4,x,0,0,0,0,0,0,0,0,0,0,0,60,1");
}

TEST_F(SipTypeTest, FieldsOutsideTheAcceptedFormsKeepTheirDefaults) {
    ASSERT_TRUE(table.LoadFromCsv(TableTestEnv::fixture("siptp_fields_out_of_range/siptp.csv")));
    // Type 3: fax rate 9 and refresh time 0 fall back, the rest is taken from the line.
    EXPECT_EQ(savedLine(3), "3,three,0,5,1,2,4,1,3,1,0,1,1,600,7");
    // Type 5: two-character, empty and letter fields fall back; a refresh time of 30 is kept.
    EXPECT_EQ(savedLine(5), "5,five,1,1,2,2,0,2,0,1,0,1,1,30,1");
    // Rows numbered 17, 0 and "x" change no type.
    for (int n : {1, 2, 4, 16})
        EXPECT_EQ(savedLine(n), QString::number(n) + ",,1,5,2,1,0,2,0,0,1,0,0,600,1");
}

TEST_F(SipTypeTest, RowsOutOfTypeOrderLandInTheRowsOfTheirTypes) {
    // A first library fills every type, so stale rows would show.
    QStringList full{TSIPType_Manage::getDefaultRowHead()};
    for (int n = 1; n <= 16; ++n)
        full << QString::number(n) + ",old,0,0,0,0,0,0,0,0,0,0,0,60,9";
    ASSERT_TRUE(table.LoadFromCsv(env.write("full.csv", full)));

    const QString fixture = TableTestEnv::fixture("siptp_rows_out_of_type_order/siptp.csv");
    ASSERT_TRUE(table.LoadFromCsv(fixture));
    EXPECT_EQ(grid().cell(1, 1), "one");
    EXPECT_EQ(grid().cell(1, 2), "two");
    const QStringList in = env.read(fixture);
    EXPECT_EQ(savedLine(1), in[2]);
    EXPECT_EQ(savedLine(2), in[1]);
    // Types the file does not name show the defaults, nothing of the library before.
    for (int n = 3; n <= 16; ++n)
        EXPECT_EQ(savedLine(n), QString::number(n) + ",,1,5,2,1,0,2,0,0,1,0,0,600,1") << n;
}

TEST_F(SipTypeTest, EditorsOfferTheItemListsAndSpinRanges) {
    struct Case {
        int col;
        EditorKind kind;
        int items, lo, hi;
    };
    // Combo columns give their item counts, and spin columns give inclusive bounds, 60 to 3600 for
    // column 13. Columns 1 and 14 take free text.
    const Case cases[] = {
        {2, EditorKind::Combo, 2, 0, 0}, {3, EditorKind::Combo, 6, 0, 0},
        {4, EditorKind::Combo, 3, 0, 0}, {7, EditorKind::Combo, 3, 0, 0},
        {9, EditorKind::Combo, 2, 0, 0}, {12, EditorKind::Combo, 2, 0, 0},
        {5, EditorKind::Spin, 0, 0, 2},  {6, EditorKind::Spin, 0, 0, 5},
        {8, EditorKind::Spin, 0, 0, 3},  {13, EditorKind::Spin, 0, 60, 3600},
        {1, EditorKind::Text, 0, 0, 0},  {14, EditorKind::Text, 0, 0, 0},
    };
    IGridRules* rules = grid().rules();
    // The grid holds the table's own rules object.
    ASSERT_EQ(rules, table.rules());
    for (const Case& c : cases) {
        const EditorSpec e = rules->editor(c.col, 4);
        EXPECT_EQ(e.kind, c.kind) << c.col;
        EXPECT_EQ(e.items.size(), c.items) << c.col;
        if (c.kind == EditorKind::Spin) {
            EXPECT_EQ(e.spinMin, c.lo);
            EXPECT_EQ(e.spinMax, c.hi);
        }
        EXPECT_TRUE(rules->canEdit(c.col, 4));
    }
    EXPECT_FALSE(rules->canEdit(0, 4));

    struct Value {
        int col;
        QString text;
        bool accept;
    };
    // Values past the spin bounds are refused: 59 and 3601 for column 13, and 3 for column 5.
    // Column 3 takes only texts from its item list, and column 1 refuses a comma.
    const Value values[] = {{13, "59", false},   {13, "60", true}, {13, "3600", true},
                            {13, "3601", false}, {5, "3", false},  {3, table.FieldItems_Fax_Rate[0], true},
                            {3, "fast", false},  {1, "a,b", false}};
    for (const Value& v : values) {
        QString t = v.text;
        EXPECT_EQ(rules->validate(v.col, 4, t).accept, v.accept) << v.col << " " << v.text.toStdString();
    }
}

TEST_F(SipTypeTest, TextOutsideTheItemListIsWrittenAsMinusOneAndReadBackAsDefault) {
    table.AdvStringGrid_SIPType().setCell(3, 1, "bogus");
    // The unknown text counts as one problem and is saved as -1 in field 3. Reading -1 back gives
    // the default 5, so the problem goes away.
    EXPECT_EQ(table.validateAll().size(), 1);
    EXPECT_EQ(savedLine(1), "1,,1,-1,2,1,0,2,0,0,1,0,0,600,1");
    ASSERT_TRUE(table.LoadFromCsv(env.path("out.csv")));
    EXPECT_EQ(table.record(1).Fax_Rate, 5);
    EXPECT_TRUE(table.validateAll().isEmpty());
}

TEST_F(SipTypeTest, BRateWithoutAValueInTheFileIsZero) {
    ASSERT_TRUE(table.LoadFromCsv(TableTestEnv::fixture("siptp_fields_out_of_range/siptp.csv")));
    // Init sets type 3 back to a B_Rate of 0, in the record and in column 8, whatever the earlier
    // load and save held.
    EXPECT_EQ(table.record(3).B_Rate, 3);
    table.save2Csv(env.path("x.csv"));
    table.Init();
    EXPECT_EQ(table.record(3).B_Rate, 0);
    EXPECT_EQ(grid().cell(8, 3), "0");
}

TEST_F(SipTypeTest, UnreadableFileShowsTheMessageAndChangesNothing) {
    table.AdvStringGrid_SIPType().setCell(1, 2, "kept");
    const QString missing = env.path("nothere.csv");
    // Unlike the short-code table, a failed load here returns false and leaves the grid as it was.
    EXPECT_FALSE(table.LoadFromCsv(missing));
    ASSERT_EQ(env.ui.messages.size(), 1);
    EXPECT_EQ(env.ui.messages[0].text, env.lang.format(436, {missing}));
    EXPECT_EQ(grid().cell(1, 2), "kept");
}

TEST_F(SipTypeTest, LanguageChangeKeepsTheMeaningOfListCells) {
    TSIPType_Manage fresh(env.ctx);
    fresh.Init(); // before any language strings: the list cells are shown once the lists are filled
    fresh.loadLangStrs();
    // Once the strings are loaded, the fax-rate cell of type 1 shows string 941.
    EXPECT_EQ(fresh.AdvStringGrid_SIPType().cell(3, 1), env.lang.str(941));
    fresh.AdvStringGrid_SIPType().setCell(2, 1, env.lang.str(934));
    // After another language file and the strings are loaded, the cell reads string 934 in the new
    // language. List cells keep their position in the list, not their old text.
    ASSERT_TRUE(env.lang.load_LangFile(ZV_SOURCE_DIR "/install/ini/lang_Chinese.lan"));
    fresh.loadLangStrs();
    EXPECT_EQ(fresh.AdvStringGrid_SIPType().cell(2, 1), env.lang.str(934));
    EXPECT_EQ(fresh.AdvStringGrid_SIPType().cell(0, 0), env.lang.str(921));
    const QString out = env.path("lang.csv");
    ASSERT_TRUE(fresh.save2Csv(out));
    // Field 2 saves 0, so string 934 is position 0 of its list.
    EXPECT_EQ(env.read(out).value(1), "1,,0,5,2,1,0,2,0,0,1,0,0,600,1");
}

} // namespace
