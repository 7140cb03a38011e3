// Every registered table describes itself completely: the comparison, the Check dialog and the
// window find each of its grids by the description alone. A table whose grid the comparison
// leaves out, or whose findings name a grid it does not describe, fails here.
#include "ITable.h"
#include "LibraryFixture.h"
#include "TLibraryAudit.h"
#include "TLibraryCatalogue.h"
#include "TLibraryDiff.h"
#include "TVpnHeadTable.h"

#include <QSet>

namespace {

// The described grid a finding of `table` naming `grid` leads to; nullptr when there is none.
const TGridDescriptor* findingTarget(const QList<TTableDescriptor>& descs, const QStringList& names,
                                     const QString& table, const QString& grid) {
    const int t = int(names.indexOf(table));
    if (t < 0) return nullptr;
    for (const TGridDescriptor& g : descs[t].grids)
        if (grid.isEmpty() ? g.grid != nullptr : g.name == grid) return &g;
    return nullptr;
}

} // namespace

TEST_F(LibraryFixture, EveryRegisteredGridIsDescribedAndCompared) {
    startWorkspace();
    ASSERT_TRUE(lib().openLibFromDir(sample()));
    const QStringList compared = TLibraryDiff::tableIds(*ws);
    QSet<QString> tableNames, gridNames, ids;
    for (ITable* t : ws->tables()) {
        SCOPED_TRACE(t->tableName().toStdString());
        EXPECT_FALSE(tableNames.contains(t->tableName()));
        tableNames.insert(t->tableName());
        const TTableDescriptor d = t->describe();
        EXPECT_FALSE(d.file.isEmpty());
        EXPECT_GT(d.titleKey, 0);
        ASSERT_FALSE(d.grids.isEmpty());
        for (const TGridDescriptor& g : d.grids) {
            SCOPED_TRACE(g.name.toStdString());
            // Names are the grids' one identity in findings and in the window.
            EXPECT_FALSE(g.name.isEmpty());
            EXPECT_FALSE(gridNames.contains(g.name));
            gridNames.insert(g.name);
            const QString id = g.idIn(t->tableName());
            EXPECT_FALSE(ids.contains(id));
            ids.insert(id);
            EXPECT_TRUE(compared.contains(id));
            // Data kept in another file than the table's (the direct-route classes in sys.cfg)
            // names a file of the library.
            if (!g.file.isEmpty()) EXPECT_TRUE(catalogue().libraryFiles().contains(g.file));
            // A grid of its own, or data the table fills a grid from.
            TStringGrid scratch;
            ASSERT_TRUE(g.grid || g.build);
            const TStringGrid* grid = g.grid;
            if (!grid) {
                g.build(scratch);
                grid = &scratch;
            }
            // Rows are matched by a key inside the grid; every named column is one of the grid's.
            ASSERT_FALSE(g.key.isEmpty());
            for (const QVector<int>* cols : {&g.key, &g.presence, &g.fields, &g.skip, &g.label, &g.secret})
                for (int c : *cols)
                    EXPECT_TRUE(c >= 0 && c < grid->colCount()) << "column " << c;
            EXPECT_FALSE(g.fieldNameOf(0).isEmpty());
        }
        // The grids the table hands to undo, the language switch and the change tracking are the
        // described ones.
        for (TStringGrid* grid : t->tableGrids()) {
            bool described = false;
            for (const TGridDescriptor& g : d.grids)
                described = described || g.grid == grid;
            EXPECT_TRUE(described);
        }
    }
    EXPECT_EQ(ids.size(), compared.size());
}

// Findings of every kind lead to a described grid of their table: the tables' own findings (a
// cell their rule refuses, a row their file cannot hold) and the cross-table ones.
TEST_F(LibraryFixture, EveryFindingLeadsToADescribedGrid) {
    startWorkspace();
    ASSERT_TRUE(lib().openLibFromDir(sample()));
    // A text no rule accepts in the first row of every grid of its own (the port row also names
    // an undefined service class, a finding of the cross-table check).
    for (ITable* t : ws->tables())
        for (const TGridDescriptor& g : t->describe().grids)
            if (g.grid && g.grid->rowCount() > 1)
                for (int c = 0; c < g.grid->colCount(); ++c)
                    g.grid->setCell(c, 1, QStringLiteral("\n\"x,😀"));
    const QList<TLibraryProblem> problems = ws->checkLibrary();
    ASSERT_FALSE(problems.isEmpty());

    QList<TTableDescriptor> descs;
    QStringList names;
    for (ITable* t : ws->tables()) {
        descs << t->describe();
        names << t->tableName();
    }
    QSet<QString> tablesFound;
    for (const TLibraryProblem& p : problems) {
        SCOPED_TRACE(
            (p.table + QStringLiteral(" ") + p.grid + QStringLiteral(" ") + p.message).toStdString());
        const TGridDescriptor* g = findingTarget(descs, names, p.table, p.grid);
        ASSERT_NE(g, nullptr);
        tablesFound.insert(p.table);
    }
    // Every table with a grid of its own refused the text somewhere (the VPN heads take any text),
    // both grids of the two-grid tables among them.
    QStringList found(tablesFound.begin(), tablesFound.end());
    found.sort();
    QStringList checking;
    for (ITable* t : ws->tables())
        if (!t->tableGrids().isEmpty() && t != &ws->table<TVpnHeadTable>()) checking << t->tableName();
    checking.sort();
    EXPECT_EQ(found, checking);
    QSet<QString> grids;
    for (const TLibraryProblem& p : problems)
        grids.insert(p.grid);
    for (const char* g :
         {"RtnGrp_AdvStringGrid", "Rtn_AdvStringGrid", "SrvClass_AdvStringGrid", "Srv_AdvStringGrid"})
        EXPECT_TRUE(grids.contains(QString::fromLatin1(g))) << g;
}
