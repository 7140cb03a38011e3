/*
 * Tests the route table. Its group grid names the route groups, and each row of its route grid
 * carries a route number, group number, group name, code, direction and send rule. Columns are
 * placed by the field number that ends each header name. The fixture initialises the field table
 * before each test; load writes lines to a scratch rtn.csv and reads it, col maps a field number
 * to its grid column, and routesOf lists a group's routes in grid order. Covered are reading and
 * writing, group selection and filtering, typing rules, limits on adding, deleting, the
 * configuration right and restoring defaults.
 */
#include "TRouteTable.h"
#include "TableTestEnv.h"

namespace {

// Each header name ends in the field number, 1 to 6, that col() maps to a grid column.
const QString kHeader =
    QStringLiteral("RouteID_001,RouteGrpID_002,RouteGrpName_003,RouteCode_004,RouteDirect_005,"
                   "RouteSendRule_006");

struct RouteFixture : ::testing::Test {
    TableTestEnv env;
    TRouteTable table{env.ctx};
    void SetUp() override { ASSERT_TRUE(table.RtnInit_TeButtonClick()); }

    bool load(const QStringList& lines) {
        return table.RTN_LoadCsv(env.write(QStringLiteral("rtn.csv"), lines));
    }
    int col(int id) const { return table.fieldCol(id); }
    // Route-grid rows of one group, as "code/direction/rule".
    QStringList routesOf(int g) {
        QStringList out;
        // Scans every route row, not only the visible ones, so the result does not depend on which
        // group is selected.
        for (int r = 1; r < table.routeGrid().rowCount(); ++r)
            if (table.routeGrid().cell(col(2), r) == QString::number(g))
                out << table.routeGrid().cell(col(4), r) + "/" + table.routeGrid().cell(col(5), r) + "/" +
                           table.routeGrid().cell(col(6), r);
        return out;
    }
    // Selects the group's row, adds a route with the add button, which moves the route cursor to
    // the new row, and types the code there.
    int addRoute(int group, const QString& code) {
        table.groupGrid().setCursor(1, group);
        EXPECT_TRUE(table.TeSpeedButton3Click());
        const int row = table.routeGrid().curRow();
        table.routeGrid().setCell(col(4), row, code);
        return row;
    }
};

TEST_F(RouteFixture, InstalledFieldTableOrdersTheColumnsAndHidesNumberAndName) {
    // With the installed field table, field n sits in column n-1, and the route number and group
    // name columns are hidden.
    EXPECT_EQ(table.routeGrid().colCount(), 6);
    for (int id = 1; id <= 6; ++id)
        EXPECT_EQ(col(id), id - 1);
    EXPECT_TRUE(table.routeGrid().isColHidden(col(1)));
    EXPECT_TRUE(table.routeGrid().isColHidden(col(3)));
    EXPECT_EQ(table.routeGrid().cell(3, 0), env.s(802));
}

TEST_F(RouteFixture, DefaultRoutesSurviveASaveAndRead) {
    // Reading the defaults, saving, and having a fresh table read and export the file reproduce
    // the same lines, so one save and read loses nothing.
    ASSERT_TRUE(table.RTN_LoadCsv(QStringLiteral(ZV_SOURCE_DIR "/install/ini/Rtn_Def.csv"), "UTF-8"));
    EXPECT_TRUE(table.validateAll().isEmpty());
    const QString file = env.path("rtn.csv");
    ASSERT_TRUE(table.saveCsv(file));
    const QStringList first = table.Rtn_Memo();
    EXPECT_EQ(first.first(), kHeader);

    TRouteTable again(env.ctx);
    ASSERT_TRUE(again.RtnInit_TeButtonClick());
    ASSERT_TRUE(again.RTN_LoadCsv(file));
    again.RtnExport_ButtonClick();
    EXPECT_EQ(again.Rtn_Memo(), first);
    EXPECT_EQ(env.read(file), first);
    EXPECT_TRUE(env.ui.messages.isEmpty());
}

TEST_F(RouteFixture, ReadingBuildsGroupNamesAndSelectsGroupOne) {
    // The "# exported" line before the header is skipped. Route 3 has no name, yet group 3 keeps
    // "Trunk", and group 2, which has no routes, has an empty name.
    ASSERT_TRUE(load({"# exported", kHeader, "1,1,Local,9,1,0", "2,3,Trunk,8,1,0", "3,3,,7X,2,1"}));
    EXPECT_EQ(table.groupName(1), "Local");
    EXPECT_EQ(table.groupName(3), "Trunk");
    EXPECT_EQ(table.groupName(2), "");
    EXPECT_EQ(table.groupGrid().curRow(), 1);
    EXPECT_EQ(table.routeGrid().visibleRows().size(), 2); // header and the one route of group 1
    EXPECT_EQ(routesOf(3), QStringList({"8/1/0", "7X/2/1"}));

    // Reporting a change of the group grid's current row from 1 to 3 refilters the route grid to
    // group 3's two routes.
    table.groupGrid().rules()->rowChanging(1, 3);
    QStringList shown;
    for (int r : table.routeGrid().visibleRows().mid(1))
        shown << table.routeGrid().cell(col(4), r);
    EXPECT_EQ(shown, QStringList({"8", "7X"}));
}

TEST_F(RouteFixture, ColumnsInAnotherOrderReadTheSame) {
    // Placement by field number makes a file with shuffled columns read the same as one in the
    // usual order.
    ASSERT_TRUE(
        load({"RouteCode_004,RouteSendRule_006,RouteGrpID_002,RouteID_001,RouteDirect_005,RouteGrpName_003",
              "9,0,1,1,1,Local", "8,5,1,2,2,"}));
    EXPECT_EQ(routesOf(1), QStringList({"9/1/0", "8/2/5"}));
    EXPECT_EQ(table.groupName(1), "Local");
}

TEST_F(RouteFixture, OlderFileWithoutDirectionColumnReadsEmptyDirectionAndRule) {
    // Even with a send-rule value of 7 in the line, a file without field 5 gives an empty
    // direction and an empty rule.
    ASSERT_TRUE(
        load({"RouteID_001,RouteGrpID_002,RouteGrpName_003,RouteCode_004,RouteSendRule_006", "1,1,A,9,7"}));
    EXPECT_EQ(routesOf(1), QStringList({"9//"}));
}

TEST_F(RouteFixture, FileWithoutRoutesReadsTheDefaults) {
    // A header alone, a header after a comment, and a header followed by an empty line all count
    // as no routes, and the defaults are read instead, giving group 1 the route 9/1/0.
    for (const QStringList& lines :
         {QStringList{kHeader}, QStringList{"# note", kHeader}, QStringList{kHeader, ""}}) {
        ASSERT_TRUE(load(lines));
        EXPECT_EQ(routesOf(1), QStringList({"9/1/0"})) << lines.join("|").toStdString();
    }
}

// A library holding exactly one route keeps it rather than being replaced by the defaults.
TEST_F(RouteFixture, FileWithOneRouteKeepsIt) {
    ASSERT_TRUE(load({kHeader, "1,7,Only,55,1,0"}));
    EXPECT_EQ(routesOf(7), QStringList({"55/1/0"}));
    // The grid holds the header and this single route, with no default routes added.
    EXPECT_EQ(table.routeGrid().rowCount(), 2);
}

TEST_F(RouteFixture, RouteNumberNotANumberStopsTheReadAtThatLine) {
    ASSERT_TRUE(load({kHeader, "1,1,Old,5,1,0"}));
    EXPECT_FALSE(table.RTN_LoadCsv(env.fixture("rtn_route_number_not_a_number.csv")));
    ASSERT_EQ(env.ui.messages.size(), 1);
    EXPECT_TRUE(env.ui.messages[0].text.startsWith(env.s(463)));
    EXPECT_TRUE(env.ui.messages[0].text.contains("rtn_route_number_not_a_number.csv"));
    EXPECT_TRUE(env.ui.messages[0].text.contains(QStringLiteral("line 4")));
    EXPECT_EQ(env.ui.messages[0].buttons, IUserInterface::Ok | IUserInterface::Cancel);
    // Although the read returns false, the routes read before the bad line replace the old ones.
    EXPECT_EQ(routesOf(2), QStringList({"61/1/0", "62/1/0"})); // the routes before the bad line
    EXPECT_EQ(table.routeGrid().rowCount(), 3);                // nothing stale after them
    EXPECT_EQ(table.groupName(1), "Old");                      // group grid kept
    EXPECT_FALSE(table.routeGrid().filterActive());
}

// A value written without quoting that starts with a double quote would be read as the start of
// a quoted field running over the following lines.
TEST_F(RouteFixture, CellStartingWithAQuoteIsRefusedWhenTyped) {
    ASSERT_TRUE(load({kHeader, "1,1,Old,5,1,0"}));
    IGridRules* rules = table.routeGrid().rules();
    // For each of fields 4, 5 and 6, a leading double quote is refused with a message naming the
    // character by its code point; a group name with one is refused too, and so is a code
    // containing an emoji.
    for (int id : {4, 5, 6}) {
        SCOPED_TRACE(id);
        QString text = QStringLiteral("\"61");
        const ValidateResult res = rules->validate(col(id), 1, text);
        EXPECT_FALSE(res.accept);
        EXPECT_TRUE(res.message.contains(QStringLiteral("(U+0022)"))) << res.message.toStdString();
    }
    QString name = QStringLiteral("\"Sales");
    EXPECT_FALSE(table.groupGrid().rules()->validate(1, 1, name).accept);
    QString emoji = QStringLiteral("61😀");
    const ValidateResult res = rules->validate(col(4), 1, emoji);
    EXPECT_FALSE(res.accept);
    EXPECT_TRUE(res.message.contains(QStringLiteral("U+1F600"))) << res.message.toStdString();
    // The refused texts were only validated, never set in a cell, so the loaded table still
    // passes.
    EXPECT_TRUE(table.validateAll().isEmpty());
}

TEST_F(RouteFixture, FileWithACellStartingWithAQuoteKeepsEveryRoute) {
    ASSERT_TRUE(table.RTN_LoadCsv(env.fixture("rtn_route_code_with_leading_quote.csv")));
    EXPECT_EQ(routesOf(2), QStringList({"61/1/0", "62/1/0", "\"63/1/0", "64/1/0"}));
    EXPECT_EQ(routesOf(3), QStringList({"71/1/0", "72/1/0", "73/1/0", "74/1/0"}));
    ASSERT_EQ(env.ui.messages.size(), 1);
    EXPECT_EQ(env.ui.messages[0].kind, IUserInterface::MsgKind::Warning);
    EXPECT_TRUE(
        env.ui.messages[0].text.contains(QStringLiteral("rtn_route_code_with_leading_quote.csv line 4")))
        << env.ui.messages[0].text.toStdString();
    // The library check names the cell the user has to mend.
    const auto problems = table.validateAll();
    ASSERT_EQ(problems.size(), 1);
    EXPECT_EQ(problems[0].row, 3);
    EXPECT_EQ(problems[0].col, col(4));
}

TEST_F(RouteFixture, HeaderCellWithoutFieldIdLeavesTheGridsAlone) {
    ASSERT_TRUE(load({kHeader, "1,1,Old,5,1,0"}));
    // A header cell without a field number fails the read with a message naming the cell, and the
    // route read earlier stays.
    EXPECT_FALSE(table.RTN_LoadCsv(env.fixture("rtn_header_without_field_id.csv")));
    ASSERT_EQ(env.ui.messages.size(), 1);
    EXPECT_TRUE(env.ui.messages[0].text.contains("RouteCode"));
    EXPECT_EQ(routesOf(1), QStringList({"5/1/0"}));
}

TEST_F(RouteFixture, RoutesOutsideTheGroupsAreReportedNotKept) {
    ASSERT_TRUE(load({kHeader, "1,0,A,1,,", "2,65,B,2,,", "3,x,C,3,,", "4,64,D,4,,"}));
    EXPECT_EQ(table.routeGrid().rowCount(), 2);
    EXPECT_EQ(routesOf(64), QStringList({"4//"}));
    ASSERT_EQ(env.ui.messages.size(), 1);
    EXPECT_TRUE(env.ui.messages[0].text.contains("2,3,4"));
}

TEST_F(RouteFixture, UnreadableFileIsReportedAndChangesNothing) {
    ASSERT_TRUE(load({kHeader, "1,1,Old,5,1,0"}));
    // An unreadable file returns false with one message and keeps the routes already loaded.
    EXPECT_FALSE(table.RTN_LoadCsv(env.path("missing.csv")));
    EXPECT_EQ(env.ui.messages.size(), 1);
    EXPECT_EQ(routesOf(1), QStringList({"5/1/0"}));
}

TEST_F(RouteFixture, WritingGroupsRoutesRenumbersAndNamesEachGroupOnce) {
    // Exporting orders routes by group (3 before 5) and keeps their order within a group. It drops
    // route 31, whose code is now empty, renumbers from 1, and writes the group-grid name only on
    // each group's first line.
    ASSERT_TRUE(load({kHeader, "1,5,Five,50,1,0", "2,3,Three,30,1,0", "3,3,,31,2,0", "4,3,,32,1,1"}));
    table.groupGrid().setCell(1, 3, "Sales");
    table.routeGrid().setCell(col(4), 3, ""); // route 31 loses its code
    table.RtnExport_ButtonClick();
    EXPECT_EQ(table.Rtn_Memo(), QStringList({kHeader, "1,3,Sales,30,1,0", "2,3,,32,1,1", "3,5,Five,50,1,0"}));
}

TEST_F(RouteFixture, CodesClashWithoutTrailingXAcrossGroups) {
    ASSERT_TRUE(load({kHeader, "1,1,Local,9,1,0", "2,2,Long,80X,1,0"}));
    // A new route in group 4 gives a row with an empty code to validate against.
    const int row = addRoute(4, "");
    struct Case {
        const char* text;
        bool accept;
    } cases[] = {{"9", false},     {"9X", false}, {"9XX", false}, {"9x", false}, {"80", false},
                 {"80XXX", false}, {"99", true},  {"8", true},    {"X9", true},  {"", true}};
    for (const Case& c : cases) {
        QString text = c.text;
        EXPECT_EQ(table.routeRules()->validate(col(4), row, text).accept, c.accept) << c.text;
    }
    QString nine = "9x";
    const ValidateResult r = table.routeRules()->validate(col(4), row, nine);
    // The clash message is texts 490 and 491 followed by the clashing route's group, group name
    // and code, one per line.
    EXPECT_EQ(r.message,
              QStringList({env.s(490), env.s(491), "Route group: 1", "Group name: Local", "Route code: 9"})
                  .join("\n"));
    QString own = "80X"; // a route does not clash with itself
    EXPECT_TRUE(table.routeRules()->validate(col(4), 2, own).accept);
}

TEST_F(RouteFixture, CodeLengthAndCommasAreRefused) {
    ASSERT_TRUE(load({kHeader, "1,1,Local,9,1,0"}));
    QString code21 = QString(21, '1'), code20 = QString(20, '1');
    // At most 20 characters are accepted; 21 are refused with text 489.
    EXPECT_EQ(table.routeRules()->validate(col(4), 1, code21).message, env.s(489));
    EXPECT_TRUE(table.routeRules()->validate(col(4), 1, code20).accept);

    // A comma is refused in the code, direction and send-rule columns alike. The result message
    // stays empty, and one Yes-only box shows the fixed comma text instead; reset clears the
    // messages before each column.
    for (int c : {col(5), col(4), col(6)}) {
        env.ui.reset();
        QString text = "1,2";
        const ValidateResult r = table.routeRules()->validate(c, 1, text);
        EXPECT_FALSE(r.accept);
        EXPECT_TRUE(r.message.isEmpty());
        ASSERT_EQ(env.ui.messages.size(), 1);
        EXPECT_EQ(env.ui.messages[0].text, QStringLiteral("\",\"不允许!!!"));
        EXPECT_EQ(env.ui.messages[0].buttons, IUserInterface::Yes);
    }
    QString name = "A,B";
    EXPECT_FALSE(table.groupRules()->validate(1, 2, name).accept);
}

TEST_F(RouteFixture, TheRouteTableHoldsAtMost3072Routes) {
    ASSERT_TRUE(load({kHeader, "1,1,Local,9,1,0"}));
    // 3072 rows are the header plus 3071 routes; the add puts route 3072 into selected group 2 and
    // moves the cursor to it, and the next add is refused with text 487.
    table.routeGrid().setRowCount(3072); // 3071 routes
    table.groupGrid().setCursor(1, 2);
    EXPECT_TRUE(table.TeSpeedButton3Click());
    EXPECT_EQ(table.routeGrid().rowCount(), 3073);
    EXPECT_EQ(table.routeGrid().cell(col(2), 3072), "2");
    EXPECT_EQ(table.routeGrid().curRow(), 3072);
    EXPECT_FALSE(table.TeSpeedButton3Click());
    EXPECT_EQ(table.routeGrid().rowCount(), 3073);
    ASSERT_EQ(env.ui.messages.size(), 1);
    EXPECT_EQ(env.ui.messages[0].text, env.s(487));
}

TEST_F(RouteFixture, AddingNeedsASelectedGroupAndDeletingRemovesTheCurrentRow) {
    ASSERT_TRUE(load({kHeader, "1,1,Local,9,1,0", "2,1,,8,1,0"}));
    // Row 0 of the group grid is its header, so no group is selected and the add is refused with
    // text 488.
    table.groupGrid().setCursor(1, 0);
    EXPECT_FALSE(table.TeSpeedButton3Click());
    EXPECT_EQ(env.ui.messageTexts(), QStringList({env.s(488)}));

    // Deleting acts on the route grid's current row: row 1 removes route 9, and on header row 0
    // nothing is deleted.
    table.routeGrid().setCursor(3, 1);
    EXPECT_TRUE(table.TeSpeedButton4Click());
    EXPECT_EQ(routesOf(1), QStringList({"8/1/0"}));
    table.routeGrid().setCursor(3, 0);
    EXPECT_FALSE(table.TeSpeedButton4Click());
}

TEST_F(RouteFixture, WithoutTheConfigurationRightNothingChanges) {
    ASSERT_TRUE(load({kHeader, "1,1,Local,9,1,0"}));
    // Without the right, editing, adding, deleting and restoring are all refused, and no message
    // is shown.
    env.rights.configEdit = false;
    EXPECT_FALSE(table.routeRules()->canEdit(col(4), 1));
    EXPECT_FALSE(table.groupRules()->canEdit(1, 1));
    table.groupGrid().setCursor(1, 1);
    table.routeGrid().setCursor(3, 1);
    EXPECT_FALSE(table.TeSpeedButton3Click());
    EXPECT_FALSE(table.TeSpeedButton4Click());
    EXPECT_FALSE(table.tefxButton9Click());
    EXPECT_EQ(table.routeGrid().rowCount(), 2);
    EXPECT_TRUE(env.ui.messages.isEmpty());

    env.rights.configEdit = true;
    EXPECT_TRUE(table.routeRules()->canEdit(col(4), 1));
    EXPECT_FALSE(table.routeRules()->canEdit(col(1), 1)); // hidden number
    EXPECT_FALSE(table.groupRules()->canEdit(0, 1));      // group numbers are fixed
}

TEST_F(RouteFixture, RestoringDefaultsAsksAndRefreshesGroupNames) {
    ASSERT_TRUE(load({kHeader, "1,1,Mine,5,1,0"}));
    int refreshed = 0;
    table.setGroupNamesChangedHandler([&] { ++refreshed; });

    // Answering No to warning text 631 restores nothing and leaves the handler uncalled.
    env.ui.nextButtons.enqueue(IUserInterface::No);
    EXPECT_FALSE(table.tefxButton9Click());
    EXPECT_EQ(env.ui.messages[0].text, env.s(631));
    EXPECT_EQ(env.ui.messages[0].kind, IUserInterface::MsgKind::Warning);
    EXPECT_EQ(routesOf(1), QStringList({"5/1/0"}));
    EXPECT_EQ(refreshed, 0);

    // The next call restores group 1's default route and calls the handler once.
    EXPECT_TRUE(table.tefxButton9Click());
    EXPECT_EQ(routesOf(1), QStringList({"9/1/0"}));
    EXPECT_EQ(refreshed, 1);

    // Reporting an edited group-name cell also calls the handler.
    table.groupGrid().rules()->cellEdited(1, 4);
    EXPECT_EQ(refreshed, 2);
}

} // namespace
