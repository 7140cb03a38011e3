// What a user can type but the library files cannot hold: each such row is an error of the library
// check, naming the row, a save asks before it leaves it out (and says so afterwards), and what the
// check says is what a save and an open really do.
#include "ITable.h"
#include "LibraryFixture.h"
#include "TAbdTable.h"
#include "TAuthPwdTable.h"
#include "TPortTable.h"
#include "TPrefixTable.h"
#include "TRouteTable.h"
#include "TSrvClassTable.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <functional>

namespace {

using LibTest::editCell;
using LibTest::pickItem;

struct Typed {
    QString table;     // the table's file name
    TStringGrid* grid; // where the user typed
    int row = 0;
    int col = 0; // the cell the finding leads to
};

struct Case {
    const char* what;
    // Makes the edit through the grid's own rules, as the window does; answers where it landed.
    std::function<Typed(TWorkspace&)> edit;
};

// A row of `grid` from `first` on whose cells `cols` are all empty.
int emptyRow(const TStringGrid& grid, std::initializer_list<int> cols, int first = 1) {
    for (int r = first; r < grid.rowCount(); ++r) {
        bool empty = true;
        for (int c : cols)
            empty = empty && grid.cell(c, r).trimmed().isEmpty();
        if (empty) return r;
    }
    return -1;
}

const Case kCases[] = {
    {"a port of a numbered type without its number",
     [](TWorkspace& ws) {
         TPortTable& ports = ws.table<TPortTable>();
         const int row = 180, telCol = ports.sysCol(TPField::telNos);
         EXPECT_TRUE(ports.grid().cell(1, row).isEmpty());
         EXPECT_TRUE(pickItem(ports.grid(), 1, row, TPType::ALU));
         EXPECT_TRUE(ports.grid().cell(telCol, row).isEmpty());
         return Typed{QStringLiteral("TP.csv"), &ports.grid(), row, telCol};
     }},
    {"a route group with a name but no route",
     [](TWorkspace& ws) {
         TRouteTable& rt = ws.table<TRouteTable>();
         int group = 1;
         while (group <= TRouteTable::kGroupCount) {
             bool used = false;
             for (int r = 1; r < rt.routeGrid().rowCount(); ++r)
                 used = used || rt.routeGrid().cell(rt.fieldCol(2), r) == QString::number(group);
             if (!used && rt.groupGrid().cell(1, group).isEmpty()) break;
             ++group;
         }
         EXPECT_TRUE(editCell(rt.groupGrid(), 1, group, QStringLiteral("Night")));
         return Typed{QStringLiteral("Rtn.csv"), &rt.groupGrid(), group, 1};
     }},
    {"a service class with a name but no route-group entry",
     [](TWorkspace& ws) {
         TSrvClassTable& srv = ws.table<TSrvClassTable>();
         int cls = 1;
         for (; cls < srv.classGrid().rowCount(); ++cls) {
             bool used = false;
             for (int e = 1; e <= TSrvClassTable::kEntryCount; ++e)
                 used = used ||
                        !srv.entryGrid().cell(srv.fieldCol(3), TSrvClassTable::entryRow(cls, e)).isEmpty();
             if (!used && srv.classGrid().cell(1, cls).isEmpty()) break;
         }
         EXPECT_TRUE(editCell(srv.classGrid(), 1, cls, QStringLiteral("Night")));
         return Typed{QStringLiteral("Srv.csv"), &srv.classGrid(), cls, 1};
     }},
    {"a prefix entry without a value for any route kind",
     [](TWorkspace& ws) {
         TStringGrid& g = ws.table<TPrefixTable>().grid();
         const int row = emptyRow(g, {1, 2, 3, 4});
         EXPECT_TRUE(editCell(g, 1, row, QStringLiteral("77")));
         return Typed{QStringLiteral("OFC.csv"), &g, row, 3};
     }},
    {"a portable-password entry without a password",
     [](TWorkspace& ws) {
         TStringGrid& g = ws.table<TAuthPwdTable>().AdvStringGrid_AuthPwd();
         const int row = emptyRow(g, {1, 2, 3, 4});
         EXPECT_TRUE(editCell(g, 1, row, QStringLiteral("Zhang")));
         return Typed{QStringLiteral("Pwd.csv"), &g, row, 2};
     }},
    {"an abbreviated-dialling short code without a full number",
     [](TWorkspace& ws) {
         TStringGrid& g = ws.table<TAbdTable>().AdvStringGrid_ABD();
         const int row = emptyRow(g, {1, 2});
         EXPECT_TRUE(editCell(g, 1, row, QStringLiteral("#")) || editCell(g, 1, row, QStringLiteral("0999")));
         return Typed{QStringLiteral("ABD.csv"), &g, row, 2};
     }},
};

class UnsavedRows : public LibraryFixture, public ::testing::WithParamInterface<Case> {};

QString listing(const QList<TLibraryProblem>& problems) {
    QStringList out;
    for (const TLibraryProblem& p : problems)
        out << QStringLiteral("%1 %2/%3: %4").arg(p.table).arg(p.row).arg(p.col).arg(p.message);
    return out.join(QLatin1Char('\n'));
}

TEST_P(UnsavedRows, AreCheckErrorsASaveAsksAboutAndReallyLeavesOut) {
    startWorkspace(1);
    const QString dir = sampleCopy(QStringLiteral("lib"));
    ASSERT_TRUE(lib().openLibFromDir(dir));
    ASSERT_TRUE(ws->validateLibrary().isEmpty()) << listing(ws->validateLibrary()).toStdString();
    const QByteArray before = LibTest::readFile(dir + QStringLiteral("TP.csv"));

    const Typed typed = GetParam().edit(*ws);
    ASSERT_GT(typed.row, 0);

    // The check names the row, once.
    const QList<TLibraryProblem> problems = ws->validateLibrary();
    ASSERT_EQ(problems.size(), 1) << listing(problems).toStdString();
    EXPECT_EQ(problems[0].table, typed.table);
    EXPECT_EQ(problems[0].row, typed.row);
    EXPECT_EQ(problems[0].col, typed.col);
    EXPECT_FALSE(problems[0].message.isEmpty());
    EXPECT_FALSE(problems[0].message.contains(QStringLiteral("(Null)"))) << problems[0].message.toStdString();

    // A save asks first; No (the default of the window's box) writes nothing and keeps the edit.
    ui.reset();
    ui.nextButtons.enqueue(IUserInterface::No);
    EXPECT_FALSE(lib().saveLibtoDir(dir));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].text.contains(problems[0].message)) << ui.messages[0].text.toStdString();
    EXPECT_EQ(ui.messages[0].buttons, IUserInterface::Yes | IUserInterface::No);
    EXPECT_EQ(LibTest::readFile(dir + QStringLiteral("TP.csv")), before);
    EXPECT_TRUE(ws->changes().isModified());

    // Yes saves, says that rows were left out instead of plain success, and the tables then show
    // what the files hold: the row is gone, as the check said.
    ui.reset();
    ui.nextButtons.enqueue(IUserInterface::Yes);
    ASSERT_TRUE(lib().saveLibtoDir(dir)) << ui.messageTexts().join(QLatin1Char(10)).toStdString();
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages[1].kind, IUserInterface::MsgKind::Warning);
    EXPECT_NE(ui.messages[1].text, ws->str(584));
    EXPECT_TRUE(ws->validateLibrary().isEmpty()) << listing(ws->validateLibrary()).toStdString();
    EXPECT_FALSE(ws->changes().isModified());
    ASSERT_TRUE(lib().openLibFromDir(dir));
    EXPECT_TRUE(ws->validateLibrary().isEmpty()) << listing(ws->validateLibrary()).toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryTable, UnsavedRows, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             QString name = QString::fromLatin1(info.param.what);
                             name.replace(QRegularExpression(QStringLiteral("[^A-Za-z]+")),
                                          QStringLiteral("_"));
                             return name.toStdString();
                         });

// Two ports on one hardware port (a record pasted from port 7 onto port 67 takes its hardware
// port along): the switch cannot tell them apart.
class HardwarePorts : public LibraryFixture {};

TEST_F(HardwarePorts, TwoPortsOnOneAreACheckError) {
    startWorkspace(1);
    ASSERT_TRUE(lib().openLibFromDir(sampleCopy(QStringLiteral("lib"))));
    TPortTable& ports = ws->table<TPortTable>();
    const int hwCol = ports.sysCol(TPField::PortIDRaw);
    int a = 0, b = 0;
    for (int r = 1; r < ports.grid().rowCount() && !b; ++r)
        if (ports.rowIsWritten(r)) (a ? b : a) = r;
    ASSERT_GT(b, 0);
    ports.grid().setCell(
        hwCol, b, ports.grid().cell(hwCol, a).isEmpty() ? QStringLiteral("7") : ports.grid().cell(hwCol, a));
    ports.grid().setCell(hwCol, a, ports.grid().cell(hwCol, b));
    const QList<TLibraryProblem> problems = ws->validateLibrary();
    ASSERT_EQ(problems.size(), 1);
    EXPECT_EQ(problems[0].table, QStringLiteral("TP.csv"));
    EXPECT_EQ(problems[0].row, b);
    EXPECT_EQ(problems[0].col, hwCol);
    EXPECT_TRUE(problems[0].message.contains(ports.grid().cell(0, a))) << problems[0].message.toStdString();
}

} // namespace
