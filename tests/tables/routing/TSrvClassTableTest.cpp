/*
 * Exercises the service class table: a class grid with one row per class and its default switches,
 * plus an entry grid that holds every class's 64 entries at once. Each entry row has its group,
 * five switch columns and a looked-up group name. The fixture builds the table with
 * SrvInit_TeButtonClick and a fake group lookup. Tests then read CSV lines with SRV_LoadCsv, edit
 * through the rules objects and menu actions, and check the lines SrvExport_ButtonClick leaves in
 * Srv_Memo. Edits, deletes and restores all depend on env.rights.configEdit.
 */
#include "TSrvClassTable.h"
#include "TableTestEnv.h"

#include <QMap>

namespace {

// Field ids are the three-digit suffixes, and they are not in numeric order, so columns must be
// matched by suffix, not by position. Every save and export starts with this header line.
const QString kHeader = QStringLiteral(
    "SrvClassID_001,SrvClassName_002,RouteClass_005,RouteGrpID_003,RouteCtrl_004,DefaultRouteCtrl_006");

// An unknown group gives an empty name. Tests change names during a run to see when the table
// looks them up again.
struct FakeGroupNames : IRouteGroupNames {
    QMap<int, QString> names;
    QString groupName(int g) const override { return names.value(g); }
};

struct SrvFixture : ::testing::Test {
    TableTestEnv env;
    FakeGroupNames groups;
    TSrvClassTable table{env.ctx, &groups};
    // Every test starts from the table that SrvInit_TeButtonClick builds, with groups 1 and 7
    // named.
    void SetUp() override {
        groups.names = {{1, "Local"}, {7, "Trunk"}};
        ASSERT_TRUE(table.SrvInit_TeButtonClick());
    }
    bool load(const QStringList& lines) {
        return table.SRV_LoadCsv(env.write(QStringLiteral("srv.csv"), lines));
    }
    TStringGrid& entries() { return table.entryGrid(); }
    QString cell(int col, int cls, int entry) {
        return entries().cell(col, TSrvClassTable::entryRow(cls, entry));
    }
    int groupCol() const { return table.fieldCol(3); }
    // Works like an edit in the group column: the text goes through validate first and reaches the
    // grid only if it is accepted. Returns the refusal message, or an empty string on success.
    QString setGroup(int cls, int entry, const QString& group) {
        QString text = group;
        const int row = TSrvClassTable::entryRow(cls, entry);
        const ValidateResult r = table.entryRules()->validate(groupCol(), row, text);
        if (r.accept) entries().setCell(groupCol(), row, text);
        return r.accept ? QString() : r.message;
    }
};

// 2049 rows are one header plus 32 classes times 64 entries. entryRow(32, 64) is the last row, and
// its id and entry-number columns are filled before any file is read.
TEST_F(SrvFixture, EntryGridHoldsEveryClassAndEntry) {
    EXPECT_EQ(entries().colCount(), 11);
    EXPECT_EQ(entries().rowCount(), 2049);
    EXPECT_EQ(cell(table.fieldCol(1), 32, 64), "32");
    EXPECT_EQ(cell(table.fieldCol(5), 32, 64), "64");
    EXPECT_EQ(cell(table.fieldCol(5), 2, 1), "1");
    for (int id : {1, 2, 6})
        EXPECT_TRUE(entries().isColHidden(table.fieldCol(id)));
    EXPECT_EQ(entries().colWidth(table.fieldCol(10)), 100);
    EXPECT_EQ(entries().cell(groupCol(), 0), env.s(664));
    EXPECT_EQ(entries().cell(table.permitCol(4), 0), env.s(979));
    EXPECT_EQ(table.classGrid().cell(2, 0), env.s(497));
    EXPECT_EQ(table.entryRules()->cellColor(table.fieldCol(10), 5), TColors::Info);
}

// Loads the shipped defaults with an explicit UTF-8 encoding and saves them. A fresh table then
// reads the saved file and must export the same memo lines, so a save and a read lose nothing.
TEST_F(SrvFixture, DefaultClassesSurviveASaveAndRead) {
    ASSERT_TRUE(table.SRV_LoadCsv(QStringLiteral(ZV_SOURCE_DIR "/install/ini/Srv_Def.csv"), "UTF-8"));
    EXPECT_TRUE(table.validateAll().isEmpty());
    const QString file = env.path("srv.csv");
    ASSERT_TRUE(table.saveCsv(file));
    const QStringList first = table.Srv_Memo();
    EXPECT_EQ(first.first(), kHeader);
    EXPECT_GT(first.size(), 5);

    TSrvClassTable again(env.ctx, &groups);
    ASSERT_TRUE(again.SrvInit_TeButtonClick());
    ASSERT_TRUE(again.SRV_LoadCsv(file));
    ASSERT_TRUE(again.SrvExport_ButtonClick());
    EXPECT_EQ(again.Srv_Memo(), first);
    EXPECT_TRUE(env.ui.messages.isEmpty());
}

TEST_F(SrvFixture, ClassLinesCarryTheNameOnceAndSkipUnusedEntries) {
    // Only a class's first line carries the name. Entries 3 and 4 have no group and give no line.
    // The exported name comes from the class grid, not from the file.
    ASSERT_TRUE(load({kHeader, "3,Sales,1,1,1,0", "3,,2,7,3,0", "3,,5,2,31,0"}));
    table.classGrid().setCell(1, 3, "Office");
    ASSERT_TRUE(table.SrvExport_ButtonClick());
    EXPECT_EQ(table.Srv_Memo(), QStringList({kHeader, "3,Office,1,1,1,0", "3,,2,7,3,0", "3,,5,2,31,0"}));
}

TEST_F(SrvFixture, SwitchTextsAndMasks) {
    // Mask 21 = bits 0, 2 and 4; default mask 10 = bits 1 and 3.
    ASSERT_TRUE(load({kHeader, "2,Staff,1,1,21,10"}));
    QStringList entrySwitches, defaults;
    for (int k = 0; k < 5; ++k) {
        entrySwitches << cell(table.permitCol(k), 2, 1);
        defaults << table.classGrid().cell(2 + k, 2);
    }
    const QString on = env.s(465), off = env.s(466);
    EXPECT_EQ(entrySwitches, QStringList({on, off, on, off, on}));
    EXPECT_EQ(defaults, QStringList({env.s(499), env.s(498), env.s(499), env.s(498), env.s(499)}));

    // Export rebuilds both masks from the cell texts: s(500) in every entry switch gives 31, and
    // "x" in every default cell gives 0.
    for (int k = 0; k < 5; ++k) {
        entries().setCell(table.permitCol(k), TSrvClassTable::entryRow(2, 1), env.s(500));
        table.classGrid().setCell(2 + k, 2, "x");
    }
    ASSERT_TRUE(table.SrvExport_ButtonClick());
    EXPECT_EQ(table.Srv_Memo().at(1), "2,Staff,1,1,31,0");
}

TEST_F(SrvFixture, AGroupIsUsedOnceWithinAClass) {
    // Entry 9 of class 2 holds group 7, so giving entry 4 the same group is refused with s(570)
    // and the cell stays empty. Class 3 takes group 7, which also fills its first switch and the
    // group name.
    ASSERT_TRUE(load({kHeader, "2,Staff,9,7,1,0"}));
    EXPECT_EQ(setGroup(2, 4, "7"), env.s(570));
    EXPECT_EQ(cell(groupCol(), 2, 4), "");
    EXPECT_EQ(setGroup(3, 4, "7"), "");
    EXPECT_EQ(cell(table.permitCol(0), 3, 4), env.s(571));
    EXPECT_EQ(cell(table.fieldCol(10), 3, 4), "Trunk");
    EXPECT_EQ(setGroup(2, 9, "7"), ""); // the entry itself may keep its group

    // Clearing the group also clears the looked-up name.
    EXPECT_EQ(setGroup(3, 4, ""), "");
    EXPECT_EQ(cell(table.fieldCol(10), 3, 4), "");
}

TEST_F(SrvFixture, EditorsFollowTheGroupAndTheClassName) {
    // Switch editors offer two choices only on an entry that has a group, while the group editor
    // always lists 64. The class default editor offers two choices only on a class that is in use.
    // The name and entry-number columns cannot be edited.
    ASSERT_TRUE(load({kHeader, "1,Staff,1,1,1,0"}));
    const int used = TSrvClassTable::entryRow(1, 1), unused = TSrvClassTable::entryRow(1, 2);
    EXPECT_EQ(table.entryRules()->editor(table.permitCol(2), used).items,
              QStringList({env.s(574), env.s(575)}));
    EXPECT_TRUE(table.entryRules()->editor(table.permitCol(2), unused).items.isEmpty());
    EXPECT_EQ(table.entryRules()->editor(groupCol(), unused).items.size(), 64);
    EXPECT_EQ(table.classRules()->editor(3, 1).items, QStringList({env.s(572), env.s(573)}));
    EXPECT_TRUE(table.classRules()->editor(3, 2).items.isEmpty());
    EXPECT_FALSE(table.entryRules()->canEdit(table.fieldCol(10), used));
    EXPECT_FALSE(table.entryRules()->canEdit(table.fieldCol(5), used));
    EXPECT_TRUE(table.entryRules()->canEdit(table.permitCol(4), used));
}

TEST_F(SrvFixture, ClassNotANumberStopsTheReadAtThatLine) {
    ASSERT_TRUE(load({kHeader, "4,Old,1,1,1,0"}));
    EXPECT_FALSE(table.SRV_LoadCsv(env.fixture("srv_class_not_a_number.csv")));
    ASSERT_EQ(env.ui.messages.size(), 1);
    EXPECT_TRUE(env.ui.messages[0].text.startsWith(env.s(464)));
    EXPECT_TRUE(env.ui.messages[0].text.contains(QStringLiteral("line 3")));
    EXPECT_EQ(cell(groupCol(), 2, 1), "1");         // the line before it is placed
    EXPECT_EQ(cell(groupCol(), 2, 3), "");          // the lines after it are not
    EXPECT_EQ(table.classGrid().cell(1, 4), "Old"); // the class grid is kept
}

TEST_F(SrvFixture, ClassesAndEntriesOutOfRangeAreReportedNotMisplaced) {
    // Classes or entries out of range are listed by line number in one message, and the read still
    // returns true. Only the one valid line survives the export.
    EXPECT_TRUE(table.SRV_LoadCsv(env.fixture("srv_entry_out_of_range.csv")));
    ASSERT_EQ(env.ui.messages.size(), 1);
    EXPECT_TRUE(env.ui.messages[0].text.contains("3,4,5"));
    EXPECT_EQ(cell(groupCol(), 2, 6), ""); // class 1 entry 70 would have been this row
    EXPECT_EQ(cell(groupCol(), 1, 1), "1");
    ASSERT_TRUE(table.SrvExport_ButtonClick());
    EXPECT_EQ(table.Srv_Memo().size(), 2);
}

TEST_F(SrvFixture, HeaderCellWithoutFieldIdLeavesTheGridsAlone) {
    // A header cell without a field suffix fails the read before anything is placed.
    ASSERT_TRUE(load({kHeader, "4,Old,1,1,1,0"}));
    EXPECT_FALSE(load({"SrvClassID_001,Name,RouteClass_005,RouteGrpID_003,RouteCtrl_004,DefaultRouteCtrl_006",
                       "1,New,1,1,1,0"}));
    EXPECT_EQ(env.ui.messages.size(), 1);
    EXPECT_EQ(table.classGrid().cell(1, 4), "Old");
}

// Nothing of the previous library stays behind in entries or names the new file does not set.
TEST_F(SrvFixture, ReadingReplacesEveryEntryAndNamesAClassFromItsFirstLine) {
    ASSERT_TRUE(load({kHeader, "5,Sales,1,1,31,31", "5,,2,7,31,31"}));
    // A comment line ahead of the header does not stop the read.
    ASSERT_TRUE(load({"# note", kHeader, "5,Ops,2,1,1,1"}));
    EXPECT_EQ(table.classGrid().cell(1, 5), "Ops");
    EXPECT_EQ(table.classGrid().cell(2, 5), env.s(498));
    EXPECT_EQ(table.classGrid().cell(3, 5), env.s(499));
    EXPECT_EQ(cell(groupCol(), 5, 1), "");
    EXPECT_EQ(cell(table.permitCol(1), 5, 1), "");
    EXPECT_EQ(cell(table.permitCol(1), 5, 2), env.s(466));
    ASSERT_TRUE(table.SrvExport_ButtonClick());
    EXPECT_EQ(table.Srv_Memo().mid(1), QStringList({"5,Ops,2,1,1,1"}));
}

TEST_F(SrvFixture, AnEmptyTableIsReportedButStillWritten) {
    // Saving a table with no entries asks with s(504) and a Yes button, yet still returns true and
    // writes the header alone.
    ASSERT_TRUE(load({kHeader}));
    const QString file = env.path("empty_srv.csv");
    EXPECT_TRUE(table.saveCsv(file));
    ASSERT_EQ(env.ui.messages.size(), 1);
    EXPECT_EQ(env.ui.messages[0].text, env.s(504));
    EXPECT_EQ(env.ui.messages[0].buttons, IUserInterface::Yes);
    EXPECT_EQ(env.read(file), QStringList({kHeader}));
}

TEST_F(SrvFixture, SelectingAClassShowsItsEntriesWithCurrentGroupNames) {
    // The 65 visible rows are the header plus the 64 entries of the selected class. Group names
    // are looked up again only when a class is selected or SRV_refreshRtnGrpName_All runs, so each
    // rename below shows only after one of those calls.
    ASSERT_TRUE(load({kHeader, "1,A,1,1,1,0", "2,B,1,7,1,0", "2,,2,1,1,0"}));
    EXPECT_EQ(entries().visibleRows().size(), 65);
    EXPECT_EQ(cell(table.fieldCol(10), 1, 1), "Local");
    groups.names[7] = "Long distance";
    table.classRules()->rowChanging(1, 2);
    EXPECT_EQ(entries().visibleRows().at(1), TSrvClassTable::entryRow(2, 1));
    EXPECT_EQ(entries().curRow(), TSrvClassTable::entryRow(2, 1));
    EXPECT_EQ(cell(table.fieldCol(10), 2, 1), "Long distance");
    groups.names[1] = "City";
    table.SRV_refreshRtnGrpName_All();
    EXPECT_EQ(cell(table.fieldCol(10), 2, 2), "City");
}

TEST_F(SrvFixture, DeleteEntryAndDeleteClass) {
    // N5Click clears the entry under the cursor. N_SrvClass_DeleteClick blanks the class row but
    // keeps its id, and on the header row it changes nothing and returns false.
    ASSERT_TRUE(load({kHeader, "1,A,1,1,3,5", "1,,2,7,1,5"}));
    entries().setCursor(groupCol(), TSrvClassTable::entryRow(1, 1));
    EXPECT_TRUE(table.N5Click());
    EXPECT_EQ(cell(groupCol(), 1, 1), "");
    EXPECT_EQ(cell(table.permitCol(0), 1, 1), "");
    EXPECT_EQ(cell(table.fieldCol(10), 1, 1), "");
    EXPECT_EQ(cell(table.permitCol(1), 1, 1), env.s(465));

    table.classGrid().setCursor(1, 1);
    EXPECT_TRUE(table.N_SrvClass_DeleteClick());
    EXPECT_EQ(table.classGrid().rowTexts(1), QStringList({"1", "", "", "", "", "", ""}));
    table.classGrid().setCursor(1, 0);
    EXPECT_FALSE(table.N_SrvClass_DeleteClick());
}

TEST_F(SrvFixture, WithoutTheConfigurationRightNothingChanges) {
    // With the right withdrawn, the edit checks refuse, and each action returns false without
    // asking or changing any cell.
    ASSERT_TRUE(load({kHeader, "1,A,1,1,1,0"}));
    env.rights.configEdit = false;
    const int row = TSrvClassTable::entryRow(1, 1);
    EXPECT_FALSE(table.entryRules()->canEdit(groupCol(), row));
    EXPECT_FALSE(table.classRules()->canEdit(1, 1));
    entries().setCursor(groupCol(), row);
    table.classGrid().setCursor(1, 1);
    EXPECT_FALSE(table.N5Click());
    EXPECT_FALSE(table.N_SrvClass_DeleteClick());
    EXPECT_FALSE(table.tefxButton10Click());
    EXPECT_EQ(cell(groupCol(), 1, 1), "1");
    EXPECT_EQ(table.classGrid().cell(1, 1), "A");
    EXPECT_TRUE(env.ui.messages.isEmpty());
}

TEST_F(SrvFixture, RestoringDefaultsAsksFirst) {
    ASSERT_TRUE(load({kHeader, "1,Mine,1,1,1,0"}));
    // The queued No stops the restore after the s(632) question. The second call has no queued
    // answer and goes ahead, replacing the name with a non-empty default.
    env.ui.nextButtons.enqueue(IUserInterface::No);
    EXPECT_FALSE(table.tefxButton10Click());
    EXPECT_EQ(env.ui.messages[0].text, env.s(632));
    EXPECT_EQ(table.classGrid().cell(1, 1), "Mine");
    EXPECT_TRUE(table.tefxButton10Click());
    EXPECT_NE(table.classGrid().cell(1, 1), "Mine");
    EXPECT_FALSE(table.classGrid().cell(1, 1).isEmpty());
}

TEST_F(SrvFixture, ClassNamesRefuseCommas) {
    // A comma in a name would split its comma-separated line, so it is refused, and the refusal
    // shows as exactly one message.
    QString name = "A,B";
    EXPECT_FALSE(table.classRules()->validate(1, 1, name).accept);
    EXPECT_EQ(env.ui.messageTexts(), QStringList({QStringLiteral("\",\"不允许!!!")}));
}

} // namespace
