/*
 * Tests the central configuration page, built from a ten-column CSV dictionary. Rows with display
 * type NULL head a mode and fill the directory grid. The list grid shows only the parameters of
 * the mode selected there, with each value in column 7. The tests cover loading, the value checks
 * per data type, list editors, the labels updated on row change, and saving. They also cover the
 * WAN and LAN segment check and the failure messages.
 */
#include "TCentCFG_Manage.h"
#include "TableTestEnv.h"

namespace {

const QString kHead = TCentCFG_Manage::getDefaultRowHead();

struct CentCfgTest : ::testing::Test {
    TableTestEnv env;
    TCentCFG_Manage table{env.ctx};
    TStringGrid& list() { return table.AdvStringGrid_centCfg_List(); }
    TStringGrid& dir() { return table.AdvStringGrid_centCfg_Dir(); }
    // Finds the list row by the id in column 0; returns -1 when the id is absent.
    int rowOf(const QString& id) {
        for (int r = 1; r < list().rowCount(); ++r)
            if (list().cell(0, r) == id) return r;
        return -1;
    }
    bool accepts(const QString& id, const QString& value) {
        QString t = value;
        // Column 7 holds the value, the column whose edits are checked here.
        return list().rules()->validate(7, rowOf(id), t).accept;
    }
    QString twoModes() {
        // Mode A owns rows 1 to 3 and mode B rows 4 to 8. Row 8's range "1-" has no upper bound,
        // and row 5's column 6 holds its choices.
        return env.write("centcfg.csv",
                         {kHead, "1,A,ModeA,,ModeA,NULL,,,,", "2,A,ModeA,P2,Param2,EDIT,5,5,NUMBER,1-100",
                          "3,A,ModeA,P3,Param3,EDIT,,,NUMBER,", "4,B,ModeB,,ModeB,NULL,,,,",
                          "5,B,ModeB,P5,Param5,LIST,&fast%slow%%&,slow,TEXT,",
                          "6,B,ModeB,P6,Param6,EDIT,x,x,IP,", "7,B,ModeB,P7,Param7,EDIT,x,x,IPDOMAIN,",
                          "8,B,ModeB,P8,Param8,EDIT,1,1,NUMBER,1-"});
    }
};

TEST_F(CentCfgTest, LoadShowsTheModesAndTheParametersOfTheFirstMode) {
    ASSERT_TRUE(table.LoadFromCsv(twoModes()));
    // The directory shows the header and the two NULL rows, and the list shows mode A's rows 2 and
    // 3. Only columns 0, 4 and 7 of the list are wider than zero.
    EXPECT_EQ(dir().visibleRows(), (QVector<int>{0, 1, 4}));
    EXPECT_EQ(list().visibleRows(), (QVector<int>{0, 2, 3}));
    EXPECT_EQ(dir().cell(2, 0), env.lang.str(956));
    EXPECT_EQ(list().cell(7, 0), env.lang.str(958));
    for (int c = 0; c < 10; ++c)
        EXPECT_EQ(list().colWidth(c) > 0, c == 0 || c == 4 || c == 7) << c;

    // Moving the directory to the second mode shows its parameters.
    dir().rules()->rowChanging(1, 4);
    EXPECT_EQ(list().visibleRows(), (QVector<int>{0, 5, 6, 7, 8}));
    EXPECT_EQ(table.Label5(), "ModeB");
}

TEST_F(CentCfgTest, ValueChecksFollowTheDataType) {
    ASSERT_TRUE(table.LoadFromCsv(twoModes()));
    struct Case {
        QString id, value;
        bool accept;
    };
    // Id 2 takes whole numbers from 1 to 100 inclusive and refuses empty text, while id 3, with no
    // range, takes any integer or nothing. IP values need four parts of at most 255 and refuse a
    // leading 0 except in 0.0.0.0. IPDOMAIN also takes a dotted name such as sip.example.org, but
    // not "a.b" or a single word.
    const Case cases[] = {
        {"2", "50", true},
        {"2", "1", true},
        {"2", "100", true},
        {"2", "0", false},
        {"2", "101", false},
        {"2", "abc", false},
        {"2", "", false},
        {"3", "-5", true},
        {"3", "123456", true},
        {"3", "", true},
        {"3", "1x", false},
        {"6", "0.0.0.0", true},
        {"6", "10.1.2.3", true},
        {"6", "10.1.2", false},
        {"6", "10.1.2.256", false},
        {"6", "0.1.2.3", false},
        {"7", "sip.example.org", true},
        {"7", "10.1.2.3", true},
        {"7", "localhost", false},
        {"7", "a.b", false},
        {"8", "1", false}, // a range without two parts refuses every value
        {"6", "10.1.2.3,", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(accepts(c.id, c.value), c.accept) << c.id.toStdString() << " " << c.value.toStdString();
    // Validation alone shows no messages.
    EXPECT_TRUE(env.ui.messages.isEmpty());
    EXPECT_FALSE(list().rules()->canEdit(4, rowOf("2")));
    EXPECT_TRUE(list().rules()->canEdit(7, rowOf("2")));
}

TEST_F(CentCfgTest, ListValuesOfferTheChoicesOfColumnSix) {
    ASSERT_TRUE(table.LoadFromCsv(twoModes()));
    // Column 6 is split into its choices and the empty pieces are dropped, giving two items.
    const EditorSpec e = list().rules()->editor(7, rowOf("5"));
    EXPECT_EQ(e.kind, EditorKind::Combo);
    EXPECT_EQ(e.items, (QStringList{"fast", "slow"}));
    EXPECT_EQ(list().rules()->editor(7, rowOf("2")).kind, EditorKind::Text);
}

TEST_F(CentCfgTest, RowChangeShowsDataTypeAndRange) {
    ASSERT_TRUE(table.LoadFromCsv(twoModes()));
    int changes = 0;
    // labelsChanged is called once per row change, after the data type and range labels are set.
    table.labelsChanged = [&] { ++changes; };
    list().rules()->rowChanging(2, rowOf("2"));
    EXPECT_EQ(table.TeLabel_IAD_DataType(), "数据类型:NUMBER");
    EXPECT_EQ(table.TeLabel_IAD_Range(), "合法范围:1-100");
    EXPECT_EQ(changes, 1);
}

TEST_F(CentCfgTest, SaveWritesEveryRowWhateverModeIsShown) {
    const QString in = twoModes();
    ASSERT_TRUE(table.LoadFromCsv(in));
    dir().rules()->rowChanging(1, 4);
    list().setCell(7, rowOf("2"), "42");
    const QString out = env.path("saved.csv");
    // The list is filtered to mode B, yet every row is written, so the file matches the input
    // except for the edited line.
    ASSERT_TRUE(table.save2Csv(out));
    QStringList expected = env.read(in);
    expected[2] = "2,A,ModeA,P2,Param2,EDIT,5,42,NUMBER,1-100";
    EXPECT_EQ(env.read(out), expected);
}

TEST_F(CentCfgTest, WanAndLanInOneSegment) {
    struct Case {
        QString wan, wanMask, lan, lanMask;
        bool same;
    };
    const Case cases[] = {
        {"192.168.1.100", "255.255.255.0", "192.168.1.7", "255.255.255.0", true},
        {"192.168.1.100", "255.255.255.0", "192.168.2.100", "255.255.255.0", false},
        {"10.1.2.3", "255.0.0.0", "10.9.9.9", "255.0.0.0", true},
        {"", "", "", "", false}, // missing addresses say nothing about a shared segment
        {"192.168.1.1", "255.255.255.0", "192.168.1", "255.255.255.0", false},
    };
    for (const Case& c : cases) {
        // The values are quoted in column 7. Ids 8, 9, 18 and 19 hold the WAN address, the WAN
        // mask, the LAN address and the LAN mask.
        ASSERT_TRUE(table.LoadFromCsv(env.write(
            "wanlan.csv", {kHead, "1,N,Net,,Net,NULL,,,,", "8,N,Net,W,Wan,EDIT,,\"" + c.wan + "\",IP,",
                           "9,N,Net,WM,WanMask,EDIT,,\"" + c.wanMask + "\",IP,",
                           "18,N,Net,L,Lan,EDIT,,\"" + c.lan + "\",IP,",
                           "19,N,Net,LM,LanMask,EDIT,,\"" + c.lanMask + "\",IP,"})));
        EXPECT_EQ(table.isValidWanLanIP(), c.same) << c.wan.toStdString() << " " << c.lan.toStdString();
    }
}

TEST_F(CentCfgTest, InitLoadsTheInstalledDefaultsWithWanAndLanApart) {
    ASSERT_TRUE(table.Init());
    EXPECT_TRUE(env.ui.messages.isEmpty());
    EXPECT_GT(dir().visibleRows().size(), 2);
    EXPECT_GT(list().visibleRows().size(), 1);
    for (const char* id : {"8", "9", "18", "19"})
        EXPECT_GT(rowOf(id), 0) << id;
    // The installed defaults put WAN and LAN in different segments and pass the whole-table check.
    EXPECT_FALSE(table.isValidWanLanIP());
    EXPECT_TRUE(table.validateAll().isEmpty());
    EXPECT_EQ(table.DictFile(), env.ctx.programDir + "ini/centcfgDict.dat");
}

TEST_F(CentCfgTest, UnreadableFileAndControlFailuresAreShown) {
    const QString missing = env.path("none.csv");
    // Unlike the short-code table, a missing file makes this load return false.
    EXPECT_FALSE(table.LoadFromCsv(missing));
    table.CentCfg1convertFail("a.csv", "b.cfg");
    table.CentCfg1errorOccur("5", "bad");
    EXPECT_EQ(env.ui.messageTexts(), (QStringList{env.lang.format(436, {missing}),
                                                  "CentCfg1convertFail! strSrcFile:a.csv, strDstFile:b.cfg",
                                                  "errno:5 errDesc:bad"}));
}

} // namespace
