/*
 * Provides the shared helpers and fixture for the library tests. Each test gets its own temporary
 * program folder with the installed ini, Template and Data folders copied in. A workspace started
 * on that folder uses the fixture's recording UI and in-memory secret store. The LibTest helpers
 * read and write raw files and drive grid cells through the grid's rules, the way an interactive
 * edit would. The port and centcfg helpers go through ws, so they need startWorkspace() first;
 * catalogue() works without it.
 */
#include "LibraryFixture.h"

#include "TestFiles.h"

#include "TCentCFG_Manage.h"
#include "TPortTable.h"
#include "TStringGrid.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace LibTest {

void copyDir(const QString& from, const QString& to) {
    TestFiles::copyDir(from, to);
}

QByteArray readFile(const QString& path) {
    return TestFiles::readFile(path);
}

// Truncate ensures shorter contents leave no tail of the old file. A failed ASSERT only returns
// from this void helper, and the calling test continues.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

QStringList column(const TStringGrid& grid, int col) {
    QStringList out;
    for (int r = 1; r < grid.rowCount(); ++r)
        out << grid.cell(col, r);
    return out;
}

// A refused edit returns before setCell, so the cell stays as it was and cellEdited is never
// called for it.
bool editCell(TStringGrid& grid, int col, int row, QString text, int pickedIndex) {
    IGridRules* rules = grid.rules();
    if (!rules || !rules->canEdit(col, row)) return false;
    if (pickedIndex >= 0) rules->comboPicked(col, row, pickedIndex, text);
    if (!rules->validate(col, row, text).accept) return false;
    grid.setCell(col, row, text);
    rules->cellEdited(col, row);
    return true;
}

bool pickItem(TStringGrid& grid, int col, int row, int item) {
    IGridRules* rules = grid.rules();
    if (!rules) return false;
    const EditorSpec editor = rules->editor(col, row);
    // Checks the index against the cell's own list, then passes both the item text and its index,
    // so comboPicked learns which item was chosen.
    if (item < 0 || item >= editor.items.size()) return false;
    return editCell(grid, col, row, editor.items[item], item);
}

} // namespace LibTest

// Stops the test if the temporary folder could not be made. The copies come from the install
// folder under the build's source directory.
void LibraryFixture::SetUp() {
    ASSERT_TRUE(m_dir.isValid());
    const QString source = QStringLiteral(ZV_SOURCE_DIR) + QStringLiteral("/install/");
    for (const char* sub : {"ini", "Template", "Data"})
        LibTest::copyDir(source + QLatin1String(sub), program() + QLatin1String(sub));
}

// The workspace gets the fixture's MemorySecretStore. ui and secrets are declared before ws, so
// they are destroyed after it.
void LibraryFixture::startWorkspace(int langId) {
    TWorkspace::Options options;
    options.programDir = program();
    options.langId = langId;
    options.secrets = &secrets;
    ws = std::make_unique<TWorkspace>(ui, options);
    ws->start();
}

// Prefers the started workspace. Otherwise it builds a workspace once, never starts it, and reuses
// it on later calls.
const TLibraryCatalogue& LibraryFixture::catalogue() {
    if (ws) return ws->registry().catalogue();
    if (!m_tablesOnly) {
        TWorkspace::Options options;
        options.programDir = program();
        options.secrets = &secrets;
        m_tablesOnly = std::make_unique<TWorkspace>(ui, options);
    }
    return m_tablesOnly->registry().catalogue();
}

QString LibraryFixture::sampleCopy(const QString& name) {
    const QString dir = tmp(name) + QStringLiteral("/");
    LibTest::copyDir(sample(), dir);
    return dir;
}

QString LibraryFixture::portField(int port, int fieldID) {
    return ws->table<TPortTable>().grid().cell(ws->table<TPortTable>().sysCol(fieldID), port);
}

void LibraryFixture::setPortField(int port, int fieldID, const QString& text) {
    ws->table<TPortTable>().grid().setCell(ws->table<TPortTable>().sysCol(fieldID), port, text);
}

void LibraryFixture::putWanLanInOneSegment() {
    TStringGrid& list = ws->table<TCentCFG_Manage>().AdvStringGrid_centCfg_List();
    QString wan;
    for (int r = 1; r < list.rowCount(); ++r)
        if (list.cell(0, r) == QLatin1String("8")) wan = list.cell(7, r);
    ASSERT_FALSE(wan.isEmpty());
    const QString lan = wan.section(QLatin1Char('.'), 0, 2) + QStringLiteral(".250");
    for (int r = 1; r < list.rowCount(); ++r)
        if (list.cell(0, r) == QLatin1String("18")) list.setCell(7, r, lan);
    ASSERT_TRUE(ws->table<TCentCFG_Manage>().isValidWanLanIP());
}
