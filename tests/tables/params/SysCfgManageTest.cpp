/*
 * Tests the system parameter page. A CSV dictionary in the ten-column form of kHead lists the
 * parameters, and an INI-style file read through TProfile gives their values. Column 1 of a
 * dictionary row names the file section and column 3 the key. A LIST row of NUMBER type is stored
 * as the position of the chosen item. The tests cover loading, value checks, saving without
 * disturbing unchanged lines, the K2400 variant, failures and size limits, and the form of every
 * installed dictionary.
 */
#include "Csv.h"
#include "DictValueCheck.h"
#include "TProfile.h"
#include "TSYSCFG_Manage.h"
#include "TableTestEnv.h"

namespace {

// Must equal the first line of every installed dictionary, as the last test checks.
const QString kHead =
    QStringLiteral("命令码_001,模式_002,模式名称_003,命令_004,命令名称_005,显示类型_006,默认值_007,"
                   "命令值_008,数据类型_009,范围限制_010");

struct SysCfgManageTest : ::testing::Test {
    TableTestEnv env;
    TSYSCFG_Manage table{env.ctx};
    TStringGrid& list() { return table.AdvStringGrid_SysCfg(); }
    TStringGrid& dir() { return table.AdvStringGrid_SysCfg_Dir(); }
    // Finds a list row by its key in column 3; returns -1 when the key is absent.
    int rowOf(const QString& key) {
        for (int r = 1; r < list().rowCount(); ++r)
            if (list().cell(3, r) == key) return r;
        return -1;
    }
    bool accepts(const QString& key, const QString& value) {
        QString t = value;
        return list().rules()->validate(7, rowOf(key), t).accept;
    }
    QString cfgFile(const QStringList& lines) { return env.write("sys.cfg", lines); }
    // Reads the written file back with the library code page; "<missing>" marks a key the file
    // lacks.
    QString readBack(const QString& p, const QString& section, const QString& key) {
        TProfile prof;
        EXPECT_TRUE(prof.load(p, TextFile::libraryCodePage()));
        return prof.readString(section, key, "<missing>");
    }
    // A small dictionary: group G1 with a numbered list and a number, group G2 with a text.
    QString smallDictionary() {
        // MODE's choices a, b and c are stored as positions 0 to 2, and COUNT takes 1 to 9. NEWKEY
        // appears in none of the cfg files the tests write.
        return env.write("dict.csv",
                         {kHead, "1,S,G1,,G1,NULL,,,,", "2,S,G1,MODE,Mode,LIST,&a%b%%c,,NUMBER,",
                          "3,S,G1,COUNT,Count,EDIT,1,1,NUMBER,1-9", "4,T,G2,,G2,NULL,,,,",
                          "5,T,G2,NAME,Name,EDIT,,,TEXT,", "6,T,G2,NEWKEY,New,EDIT,,,TEXT,"},
                         "UTF-8");
    }
};

TEST_F(SysCfgManageTest, InstalledDictionaryLoadsWithValuesFromSysCfg) {
    const QString cfg =
        cfgFile({"[CALLCONTROL]", "IVRA_MODE=2", "RING_TIMEOUT=70", "[SYSBOOT]", "PHONE_LEN=4"});
    ASSERT_TRUE(table.LoadFromCFG(table.dictionaryFile(), cfg));
    EXPECT_TRUE(env.ui.messages.isEmpty());
    EXPECT_EQ(list().cell(7, rowOf("PHONE_LEN")), "4");
    EXPECT_EQ(list().cell(7, rowOf("RING_TIMEOUT")), "70");
    // A numbered list stored as 2 shows its third choice.
    const TSysCFG_Record& mode = table.record(rowOf("IVRA_MODE"));
    ASSERT_TRUE(mode.isComboList);
    EXPECT_EQ(list().cell(7, rowOf("IVRA_MODE")), mode.ComboList.at(2));
    // Missing keys read empty, or as the first choice of a numbered list.
    EXPECT_EQ(list().cell(7, rowOf("DIAL_TIMEOUT")), "");
    EXPECT_EQ(list().cell(7, rowOf("BILL_ONOFF")), table.record(rowOf("BILL_ONOFF")).ComboList.at(0));
    // Groups on the left, the first group's parameters on the right.
    for (int r : dir().visibleRows().mid(1))
        EXPECT_EQ(dir().cell(5, r), "NULL");
    for (int r : list().visibleRows().mid(1))
        EXPECT_EQ(list().cell(2, r), list().cell(2, rowOf("PHONE_LEN")));
    EXPECT_EQ(list().cell(4, 0), env.lang.str(957));

    // Choosing the first choice saves its position 0.
    list().setCell(7, rowOf("IVRA_MODE"), mode.ComboList.at(0));
    ASSERT_TRUE(table.save2CFG(cfg));
    // Choosing the first choice saves position 0. DIAL_TIMEOUT, absent from the file and never
    // edited, is not added.
    EXPECT_EQ(readBack(cfg, "CALLCONTROL", "IVRA_MODE"), "0");
    EXPECT_EQ(readBack(cfg, "CALLCONTROL", "DIAL_TIMEOUT"), "<missing>");
}

TEST_F(SysCfgManageTest, ValueChecksOfTheInstalledDictionary) {
    ASSERT_TRUE(table.LoadFromCFG(table.dictionaryFile(), env.path("none.cfg")));
    struct Case {
        QString key, value;
        bool accept;
    };
    const Case cases[] = {
        {"RING_TIMEOUT", "9", false},
        {"RING_TIMEOUT", "10", true},
        {"RING_TIMEOUT", "120", true},
        {"RING_TIMEOUT", "121", false},
        {"RING_TIMEOUT", "abc", false},
        {"BACK_MUSIC_GAIN", "0", true},
        {"BACK_MUSIC_GAIN", "-5", true},
        {"BACK_MUSIC_GAIN", "abc", false},
        {"SYSLOG_SERVER_IP", "0.0.0.0", true},
        {"SYSLOG_SERVER_IP", "0.1.2.3", false},
        {"SYSLOG_SERVER_IP", "1.2.3", false},
        {"SYSLOG_SERVER_IP", "256.1.1.1", false},
        {"NTP_SERVER", "ntp.example.org", true},
        {"NTP_SERVER", "ntp", false},
        {"EVENING_SRV_PHONE", "anything", true},
        {"EVENING_SRV_PHONE", "8001\r\n[SYSDB]", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(accepts(c.key, c.value), c.accept) << c.key.toStdString() << " " << c.value.toStdString();
    EXPECT_TRUE(list().rules()->canEdit(7, rowOf("RING_TIMEOUT")));
    EXPECT_FALSE(list().rules()->canEdit(4, rowOf("RING_TIMEOUT")));
    // TRUNK_DIAL_MODE is a list with two choices.
    EXPECT_EQ(list().rules()->editor(7, rowOf("TRUNK_DIAL_MODE")).items.size(), 2);
}

TEST_F(SysCfgManageTest, SaveAddsMissingKeysOnlyOnTheK2400) {
    // The same table object serves both passes, and each pass loads afresh.
    for (bool k2400 : {false, true}) {
        env.ctx.isK2400 = k2400;
        const QString cfg = cfgFile({"; keep", "[S]", "MODE=1", "COUNT = 3", "[T]", "NAME=x"});
        ASSERT_TRUE(table.LoadFromCFG(smallDictionary(), cfg));
        list().setCell(7, rowOf("NEWKEY"), "new");
        ASSERT_TRUE(table.save2CFG(cfg));
        // NEWKEY is added to section T only when isK2400 is set.
        EXPECT_EQ(readBack(cfg, "T", "NEWKEY"), k2400 ? "new" : "<missing>");
        // Values that did not change keep their lines as written.
        EXPECT_EQ(env.read(cfg).mid(0, 5), (QStringList{"; keep", "[S]", "MODE=1", "COUNT = 3", "[T]"}));
    }
}

TEST_F(SysCfgManageTest, GroupFilterDoesNotLimitTheSave) {
    const QString cfg = cfgFile({"[S]", "MODE=0", "COUNT=3", "[T]", "NAME=x"});
    ASSERT_TRUE(table.LoadFromCFG(smallDictionary(), cfg));
    // Group G1 is shown first, with rows 2 and 3. The edit of COUNT survives the move of the
    // directory to G2.
    EXPECT_EQ(list().visibleRows(), (QVector<int>{0, 2, 3}));
    list().setCell(7, rowOf("COUNT"), "5");
    dir().rules()->rowChanging(1, 4);
    EXPECT_EQ(list().visibleRows(), (QVector<int>{0, 5, 6}));
    list().setCell(7, rowOf("NAME"), "y");
    // Edits made under both groups reach the file, and MODE, never edited, keeps 0.
    ASSERT_TRUE(table.save2CFG(cfg));
    EXPECT_EQ(readBack(cfg, "S", "COUNT"), "5");
    EXPECT_EQ(readBack(cfg, "T", "NAME"), "y");
    EXPECT_EQ(readBack(cfg, "S", "MODE"), "0");
}

TEST_F(SysCfgManageTest, StandInValuesOfKeysMissingAtLoadDoNotOverwriteTheTarget) {
    // The library read had no values (e.g. no sys.cfg); the file written holds real ones.
    ASSERT_TRUE(table.LoadFromCFG(smallDictionary(), env.path("none.cfg")));
    const QString target = cfgFile({"[S]", "MODE=2", "COUNT=3", "[T]", "NAME=x"});
    // Keys that had no value at load are not written, so the first save leaves the target
    // unchanged. After COUNT is edited, only that key changes.
    ASSERT_TRUE(table.save2CFG(target));
    EXPECT_EQ(env.read(target), (QStringList{"[S]", "MODE=2", "COUNT=3", "[T]", "NAME=x"}));
    list().setCell(7, rowOf("COUNT"), "5");
    ASSERT_TRUE(table.save2CFG(target));
    EXPECT_EQ(readBack(target, "S", "COUNT"), "5");
    EXPECT_EQ(readBack(target, "S", "MODE"), "2");
}

TEST_F(SysCfgManageTest, StoredPositionOutsideTheChoicesStopsTheLoadNamingTheParameter) {
    ASSERT_TRUE(table.LoadFromCFG(smallDictionary(), cfgFile({"[S]", "MODE=1", "COUNT=3"})));
    // MODE=3 lies past the last position 2. The load fails with one message naming the parameter
    // and the line, and the list keeps the values of the previous load.
    EXPECT_FALSE(table.LoadFromCFG(smallDictionary(), cfgFile({"[S]", "MODE=3", "COUNT=4"})));
    ASSERT_EQ(env.ui.messages.size(), 1);
    EXPECT_TRUE(env.ui.messages[0].text.contains("Mode")) << env.ui.messages[0].text.toStdString();
    EXPECT_TRUE(env.ui.messages[0].text.contains("MODE=3"));
    EXPECT_EQ(list().cell(7, rowOf("COUNT")), "3"); // the page keeps what it showed
}

TEST_F(SysCfgManageTest, UnreadableOrOversizedDictionaryIsReported) {
    const QString missing = env.path("nodict.csv");
    // A missing dictionary returns false, with the message formatted with its path.
    EXPECT_FALSE(table.LoadFromCFG(missing, QString()));
    EXPECT_EQ(env.ui.messageTexts().value(0), env.lang.format(436, {missing}));

    QStringList big{kHead};
    for (int i = 1; i <= 501; ++i)
        big << QString("%1,S,G,K%1,K%1,EDIT,,,TEXT,").arg(i);
    const QString bigDict = env.write("big.csv", big, "UTF-8");
    // At 501 records the load fails, with a message starting the same way, while 500 records load.
    EXPECT_FALSE(table.LoadFromCFG(bigDict, QString()));
    EXPECT_TRUE(env.ui.messageTexts().value(1).startsWith(env.lang.format(436, {bigDict})));
    big.removeLast();
    EXPECT_TRUE(table.LoadFromCFG(env.write("big.csv", big, "UTF-8"), QString()));
    EXPECT_EQ(table.recordCount(), 500);
}

TEST_F(SysCfgManageTest, K2400DictionaryAndInitFallback) {
    env.ctx.isK2400 = true;
    EXPECT_TRUE(table.dictionaryFile().endsWith("ini/syscfg-K2400.csv"));
    ASSERT_TRUE(table.LoadFromCFG(table.dictionaryFile(), QString()));
    bool cleared = false;
    // Init calls the hook that clears the SIP parameter labels, and afterwards the table holds
    // WAN_IP.
    table.clearSipParamLabels = [&] { cleared = true; };
    ASSERT_TRUE(table.Init());
    EXPECT_TRUE(cleared);
    EXPECT_GT(rowOf("WAN_IP"), 0);
}

TEST_F(SysCfgManageTest, InstalledDictionariesAreWellFormed) {
    // All three installed dictionaries, the central configuration default included, share the
    // header and have ten fields in every row.
    for (const char* name : {"syscfg.csv", "syscfg-K2400.csv", "centcfg_Default.csv"}) {
        QString text;
        ASSERT_TRUE(TextFile::readText(env.ctx.programDir + "ini/" + name, "UTF-8", text));
        const QList<QStringList> rows = Csv::parse(text);
        ASSERT_GT(rows.size(), 2) << name;
        EXPECT_EQ(rows[0].join(','), kHead) << name;
        for (int r = 1; r < rows.size(); ++r) {
            const QStringList& row = rows[r];
            ASSERT_EQ(row.size(), 10) << name << " row " << r;
            // NULL rows head a group and are not checked further. Every other row needs a section
            // and a key.
            if (row[5] == "NULL") continue;
            EXPECT_FALSE(row[1].isEmpty() || row[3].isEmpty()) << name << " row " << r;
            // For a LIST row, column 7 must be one of the choices split from column 6. For other
            // rows, column 6 must pass checkValue with the data type in column 8 and the range in
            // column 9.
            if (row[5] == "LIST")
                EXPECT_TRUE(DictValueCheck::splitChoices(row[6]).contains(row[7])) << name << " row " << r;
            else
                EXPECT_TRUE(DictValueCheck::checkValue(row[8], row[9], row[6])) << name << " row " << r;
        }
    }
}

} // namespace
