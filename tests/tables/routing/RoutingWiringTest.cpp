/*
 * Checks how a route table and a service-class table built on it are wired together. The fixture
 * initialises both tables and has the route table call the class table's full group-name refresh
 * whenever group names change. It then reads the installed default route file and, after it, the
 * default service file. The tests follow the group name that one service entry shows through a
 * typed edit and a restore of defaults, and check that applying the language relabels the header
 * cells of both tables.
 */
#include "TRouteTable.h"
#include "TSrvClassTable.h"
#include "TableTestEnv.h"

namespace {

// The service classes learn the route groups' names from the route table, and are told when they change.
struct WiringFixture : ::testing::Test {
    TableTestEnv env;
    TRouteTable routes{env.ctx};
    TSrvClassTable classes{env.ctx, &routes};
    void SetUp() override {
        ASSERT_TRUE(routes.RtnInit_TeButtonClick());
        ASSERT_TRUE(classes.SrvInit_TeButtonClick());
        routes.setGroupNamesChangedHandler([this] { classes.SRV_refreshRtnGrpName_All(); });
        ASSERT_TRUE(routes.RTN_LoadCsv(QStringLiteral(ZV_SOURCE_DIR "/install/ini/Rtn_Def.csv"), "UTF-8"));
        ASSERT_TRUE(classes.SRV_LoadCsv(QStringLiteral(ZV_SOURCE_DIR "/install/ini/Srv_Def.csv"), "UTF-8"));
    }
    // Text in field 10's column for entry `entry` of class `cls`; the tests compare it with the
    // route table's name for the entry's group.
    QString shownName(int cls, int entry) {
        return classes.entryGrid().cell(classes.fieldCol(10), TSrvClassTable::entryRow(cls, entry));
    }
};

TEST_F(WiringFixture, EditedGroupNamesReachTheServiceClasses) {
    // Group number held in field 3 of class 1's first entry; it must be at least 1 for the name
    // lookup below to mean anything.
    const int group = classes.entryGrid().cell(classes.fieldCol(3), TSrvClassTable::entryRow(1, 1)).toInt();
    ASSERT_GE(group, 1);
    EXPECT_EQ(shownName(1, 1), routes.groupName(group));
    EXPECT_FALSE(shownName(1, 1).isEmpty());

    QString name = "City calls";
    ASSERT_TRUE(routes.groupRules()->validate(1, group, name).accept);
    routes.groupGrid().setCell(1, group, name);
    // Setting the cell alone does not notify anything; the name shown in the class grid is
    // expected to change only after cellEdited.
    routes.groupRules()->cellEdited(1, group);
    EXPECT_EQ(shownName(1, 1), "City calls");

    routes.groupGrid().setCell(1, group, "Renamed");
    // Restoring defaults overwrites the unsaved "Renamed" cell, and the class grid must pick up
    // the restored name through the same handler.
    ASSERT_TRUE(routes.tefxButton9Click()); // the defaults bring the old name back
    EXPECT_EQ(shownName(1, 1), routes.groupName(group));
    EXPECT_NE(shownName(1, 1), "Renamed");
}

TEST_F(WiringFixture, LanguageRelabelsTheServiceGridsByField) {
    classes.applyLanguage();
    const TStringGrid& g = classes.entryGrid();
    EXPECT_EQ(g.cell(classes.fieldCol(3), 0), env.s(664));
    EXPECT_EQ(g.cell(classes.fieldCol(5), 0), env.s(663));
    EXPECT_EQ(g.cell(classes.permitCol(0), 0), env.s(665));
    EXPECT_EQ(g.cell(classes.fieldCol(10), 0), env.s(666));
    EXPECT_EQ(g.cell(classes.permitCol(1), 0), env.s(976));
    EXPECT_EQ(classes.classGrid().cell(1, 0), env.s(661));
    routes.applyLanguage();
    EXPECT_EQ(routes.groupGrid().cell(1, 0), env.s(656));
}

} // namespace
