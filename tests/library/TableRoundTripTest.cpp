// Every table keeps what the user typed: random edits made through the same rules the window's grid
// editor asks (may the cell be edited, which editor, is the text accepted), then a save and an open
// of the library, and every cell compared, in each of the three languages. Texts a file cannot
// carry are refused when typed.
// A failing run names its seed and language; ZV_SEED=<n> ZV_LANG=<l> replays that run alone.
#include "CellText.h"
#include "ITable.h"
#include "LibraryFixture.h"
#include "TCentCFG_Manage.h"
#include "TGridRules.h"
#include "TLibraryDiff.h"
#include "TLibraryLoader.h"
#include "TPortTable.h"
#include "TRouteTable.h"

#include <QDir>
#include <QRandomGenerator>
#include <QSet>

#include <iostream>
#include <map>
#include <set>
#include <vector>

namespace {

using Format = CellText::Format;

struct GridRef {
    QString name; // the described grid's name
    TStringGrid* grid;
    Format format; // how its file holds a cell
    TGridDescriptor desc;
};

// Every described grid of every registered table that the user edits in a grid.
QList<GridRef> editableGrids(TWorkspace& ws) {
    QList<GridRef> out;
    for (ITable* table : ws.tables())
        for (const TGridDescriptor& g : table->describe().grids) {
            if (!g.grid || !g.grid->rules()) continue;
            const auto* rules = dynamic_cast<const TGridRules*>(g.grid->rules());
            out << GridRef{g.name, g.grid, rules ? rules->fileFormat : Format::Plain, g};
        }
    return out;
}

using LibTest::editCell;

class RandomEdits {
public:
    explicit RandomEdits(quint32 seed) : m_rng(seed) {}

    int below(int n) { return n <= 0 ? 0 : int(m_rng.bounded(quint32(n))); }

    QString digits(int n) {
        QString s;
        for (int i = 0; i < n; ++i)
            s += QChar(u'0' + (i == 0 ? 1 + below(9) : below(10)));
        return s;
    }
    QString chinese(int n) {
        static const QString pool =
            QStringLiteral("张王李赵刘陈销售部财务中继总机前台会议室一二三四五六七八九十号楼层");
        QString s;
        for (int i = 0; i < n; ++i)
            s += pool[below(int(pool.size()))];
        return s;
    }
    QString ascii(int n) {
        static const QString pool = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCXYZ0123456789-_.:*#");
        QString s;
        for (int i = 0; i < n; ++i)
            s += pool[below(int(pool.size()))];
        return s;
    }

    // A text a user might type into a cell with this editor.
    QString text(const EditorSpec& editor) {
        const int longest = editor.maxLength > 0 ? editor.maxLength : 64;
        const int n = 1 + below(qMin(longest, 12));
        switch (below(9)) {
        case 0:
            return digits(n);
        case 1:
            return chinese(n);
        case 2:
            return ascii(n / 2 + 1) + chinese(n / 2 + 1);
        case 3:
            return QString();
        case 4:
            return QStringLiteral(" ") + chinese(2) + QStringLiteral(" ");
        case 5: { // the longest the editor takes, or longer
            QString s = below(2) ? digits(longest) : chinese(longest);
            return s.left(longest + below(2));
        }
        case 6:
            return QStringLiteral("%1.%2.%3.%4")
                .arg(1 + below(223))
                .arg(below(256))
                .arg(below(256))
                .arg(1 + below(254));
        case 7:
            return QString::number(below(2) ? below(100) : below(70000));
        default:
            return editor.items.isEmpty() ? digits(n) + QStringLiteral("#")
                                          : editor.items[below(int(editor.items.size()))];
        }
    }

private:
    QRandomGenerator m_rng;
};

// Columns whose typed value the library files do not bring back yet, by grid and by the column's
// stable name (TGridDescriptor::fieldNameOf): each is named with what happens, so that it is
// compared again once its table keeps it. Anything else that differs fails, and so does a column
// listed here that the runs no longer see lost: fixing a loss means taking it off this list.
struct KnownLoss {
    const char* grid;
    std::vector<const char*> fields;
    const char* what;
};
const KnownLoss kKnownLosses[] = {
    {"AdvStringGrid1", {"id035"}, "the recording switch of some port types comes back empty"},
    {"AdvStringGrid1", {"id041"}, "the short-message notice switch of some port types comes back empty"},
    {"AdvStringGrid_VPNHead",
     {"col1"},
     "the heads are not written back into sys.cfg, which keeps the value it was read with"},
    {"SrvClass_AdvStringGrid",
     {"col1", "col2", "col3", "col4", "col5", "col6"},
     "names and control texts of classes without entries come back empty"},
    {"Srv_AdvStringGrid",
     {"id002", "id006", "id010"},
     "the class name, default-route mask and route-group name the entry rows repeat come back changed"},
    {"OFC_AdvStringGrid",
     {"col1", "col5", "col6", "col7", "col8", "col9", "col10", "col11", "col12"},
     "cells of prefix rows whose prefix is empty are not written"},
    {"AdvStringGrid_ABD", {"col1"}, "a short code of a row without a number is not written"},
    {"AdvStringGrid_Skip",
     {"col0", "col1", "col2", "col3", "col4", "col5", "col6"},
     "a row whose class cell is empty is not written, so the rows after it come back one row higher"},
    {"AdvStringGrid_AuthPwd",
     {"col1", "col4"},
     "the name and class of a row without a password are not written"},
};

const KnownLoss* knownLoss(const QString& grid, const QString& field) {
    for (const KnownLoss& k : kKnownLosses)
        if (grid == QLatin1String(k.grid))
            for (const char* f : k.fields)
                if (field == QLatin1String(f)) return &k;
    return nullptr;
}

// Texts a file of each kind cannot carry back, around a typed text ("%1"); each is refused when typed.
QStringList uncarried(Format format) {
    QStringList bad{QStringLiteral("%1\nb"), QStringLiteral("%1😀"), QStringLiteral("𠀀%1")};
    if (format == Format::Plain)
        bad << QStringLiteral("%1,") << QStringLiteral("\"%1") << QStringLiteral("%1\"y");
    if (format == Format::Line) bad << QStringLiteral(" %1") << QStringLiteral("%1 ");
    return bad;
}

QList<QStringList> snapshot(const TStringGrid& grid) {
    QList<QStringList> rows;
    for (int r = 1; r < grid.rowCount(); ++r)
        rows << grid.rowTexts(r);
    return rows;
}

// What the route file carries of the route and group grids: the routes that have a code, group by
// group and in grid order within a group (without the running number and the group name, which the
// file recomputes), and a group's name while the group has such a route.
void routeFileView(TWorkspace& ws, QList<QStringList>& groups, QList<QStringList>& routes) {
    TRouteTable& t = ws.table<TRouteTable>();
    const TStringGrid& g = t.routeGrid();
    const int grp = t.fieldCol(TRouteTable::IdGrpID), code = t.fieldCol(TRouteTable::IdCode),
              dir = t.fieldCol(TRouteTable::IdDirect), rule = t.fieldCol(TRouteTable::IdSendRule);
    routes.clear();
    groups.clear();
    for (int n = 1; n <= 64; ++n) {
        bool any = false;
        for (int r = 1; r < g.rowCount(); ++r)
            if (g.cell(grp, r) == QString::number(n) && !g.cell(code, r).isEmpty()) {
                routes << QStringList{g.cell(grp, r), g.cell(code, r), g.cell(dir, r), g.cell(rule, r)};
                any = true;
            }
        groups << QStringList{QString::number(n), any ? t.groupName(n) : QString()};
    }
}

// The port rows the port file carries: a port without a type, or of a type that needs a number
// and has none, is not written.
QSet<int> writtenPorts(TWorkspace& ws) {
    QSet<int> ports;
    const QStringList lines = ws.table<TPortTable>().TPExport_ButtonClick();
    for (int i = 1; i < lines.size(); ++i)
        ports << lines[i].section(QLatin1Char(','), 0, 0).toInt();
    return ports;
}

class TableRoundTrip : public LibraryFixture {
protected:
    // Runs `edits` random edits with `seed` on the sample library in language `langId`, saves,
    // opens and compares.
    void run(quint32 seed, int edits, int langId);

    std::set<std::pair<std::string, std::string>> m_lossesSeen; // (grid, column) of every known loss met
};

void TableRoundTrip::run(quint32 seed, int edits, int langId) {
    SCOPED_TRACE(QStringLiteral("seed %1, language %2 (replay with ZV_SEED=%1 ZV_LANG=%2)")
                     .arg(seed)
                     .arg(langId)
                     .toStdString());
    startWorkspace(langId);
    ASSERT_TRUE(lib().openLibFromDir(sampleCopy(QStringLiteral("start%1-%2").arg(seed).arg(langId))));
    // Start from the library as the manager writes it, so that only the edits can make a difference.
    const QString first = tmp(QStringLiteral("first%1-%2/").arg(seed).arg(langId));
    ASSERT_TRUE(QDir().mkpath(first));
    ASSERT_TRUE(lib().saveLibtoDir(first));
    ASSERT_TRUE(lib().openLibFromDir(first));
    RandomEdits rnd(seed);
    QList<GridRef> grids = editableGrids(*ws);
    std::map<std::pair<int, int>, int> nextItem; // (grid, col) -> next list item to pick
    int accepted = 0, refused = 0, listItems = 0;
    for (int i = 0; i < edits; ++i) {
        const int gi = rnd.below(int(grids.size()));
        const GridRef& ref = grids[gi];
        TStringGrid& g = *ref.grid;
        if (g.rowCount() < 2) continue;
        const int row = 1 + rnd.below(g.rowCount() - 1);
        const int col = rnd.below(g.colCount());
        IGridRules* rules = g.rules();
        if (!rules || !rules->canEdit(col, row)) continue;
        const EditorSpec editor = rules->editor(col, row);
        const QString before = g.cell(col, row);
        switch (editor.kind) {
        case EditorKind::None:
            continue;
        case EditorKind::Combo: {
            if (editor.items.isEmpty()) continue;
            // Every item of every list in turn.
            int& k = nextItem[{gi, col}];
            const int index = k++ % int(editor.items.size());
            if (editCell(g, col, row, editor.items[index], index)) ++listItems;
            break;
        }
        case EditorKind::Spin: {
            const int lo = editor.spinMin, hi = qMax(editor.spinMin, editor.spinMax);
            const int v = rnd.below(3) == 0 ? (rnd.below(2) ? lo : hi) : lo + rnd.below(hi - lo + 1);
            accepted += editCell(g, col, row, QString::number(v));
            break;
        }
        case EditorKind::Text:
        case EditorKind::ComboEdit:
        case EditorKind::Password: {
            const QString text = rnd.text(editor);
            if (editCell(g, col, row, text)) ++accepted;
            if (editor.kind == EditorKind::Password || rules->isPasswordCell(col, row)) break;
            // What the file cannot carry is refused at edit time and leaves the cell as it was.
            const QString kept = g.cell(col, row);
            const QStringList bad = uncarried(ref.format);
            const QString wrong = bad[rnd.below(int(bad.size()))].arg(text.left(3));
            EXPECT_FALSE(editCell(g, col, row, wrong))
                << ref.name.toStdString() << " row " << row << " col " << col << ": " << wrong.toStdString();
            EXPECT_EQ(g.cell(col, row), kept);
            ++refused;
            break;
        }
        }
        (void)before;
    }
    EXPECT_GT(accepted + listItems, edits / 4) << "too few edits were accepted to mean anything";

    // A library whose SIP WAN and LAN share a segment is not saved; move the LAN apart.
    TStringGrid& sip = ws->table<TCentCFG_Manage>().AdvStringGrid_centCfg_List();
    for (int r = 1; r < sip.rowCount() && ws->table<TCentCFG_Manage>().isValidWanLanIP(); ++r)
        if (sip.cell(0, r) == QLatin1String("18")) sip.setCell(7, r, QStringLiteral("10.250.250.250"));

    // What the files carry, as the grids show it.
    const auto carried = [this](const QList<GridRef>& all) {
        QList<QList<QStringList>> out;
        QList<QStringList> groups, routes;
        routeFileView(*ws, groups, routes);
        const QSet<int> ports = writtenPorts(*ws);
        for (const GridRef& ref : all) {
            if (ref.grid == &ws->table<TRouteTable>().groupGrid())
                out << groups;
            else if (ref.grid == &ws->table<TRouteTable>().routeGrid())
                out << routes;
            else if (ref.grid == &ws->table<TPortTable>().grid()) {
                QList<QStringList> rows = snapshot(*ref.grid);
                for (int r = 0; r < rows.size(); ++r)
                    if (!ports.contains(r + 1)) rows[r] = QStringList{rows[r].value(0)};
                out << rows;
            } else
                out << snapshot(*ref.grid);
        }
        return out;
    };
    // A port is left out of the file only when it has no type, or its type needs a number it lacks.
    const QSet<int> ports = writtenPorts(*ws);
    const TStringGrid& pg = ws->table<TPortTable>().grid();
    const int telCol = ws->table<TPortTable>().sysCol(TPField::telNos);
    for (int r = 1; r < pg.rowCount(); ++r)
        if (!ports.contains(r) && !pg.cell(1, r).isEmpty())
            EXPECT_TRUE(pg.cell(telCol, r).isEmpty())
                << "port " << r << " of type " << pg.cell(1, r).toStdString() << " is not written";
    const QList<QList<QStringList>> before = carried(grids);
    const QString saved = tmp(QStringLiteral("saved%1-%2/").arg(seed).arg(langId));
    ASSERT_TRUE(QDir().mkpath(saved));
    ui.reset();
    ASSERT_TRUE(lib().saveLibtoDir(saved)) << ui.messageTexts().join(QLatin1Char('\n')).toStdString();
    {
        // After the save the working library shows what was written: compared with the saved
        // folder opened anew, no table differs.
        TRecordingUi otherUi;
        auto other = TLibraryLoader::workspaceLike(*ws, otherUi);
        QString error;
        ASSERT_TRUE(TLibraryLoader::openFolder(*other, saved, &error)) << error.toStdString();
        const TLibraryDiff::Result r = TLibraryDiff::compare(*ws, *other);
        for (const auto& t : r.tables)
            for (const auto& row : t.rows)
                ADD_FAILURE() << "after the save, " << t.id.toStdString() << " " << row.key.toStdString()
                              << " differs from the saved file";
    }

    ws.reset();
    startWorkspace(langId);
    ui.reset();
    ASSERT_TRUE(lib().openLibFromDir(saved)) << ui.messageTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messageTexts().join(QLatin1Char('\n')).toStdString();
    grids = editableGrids(*ws);
    const QList<QList<QStringList>> afterAll = carried(grids);
    QSet<const KnownLoss*> knownHit;
    for (int k = 0; k < grids.size(); ++k) {
        const QList<QStringList>& after = afterAll[k];
        ASSERT_EQ(after.size(), before[k].size()) << grids[k].name.toStdString();
        int shown = 0;
        for (int r = 0; r < after.size() && shown < 10; ++r)
            for (int c = 0; c < after[r].size() && c < before[k][r].size() && shown < 10; ++c)
                if (after[r][c] != before[k][r][c]) {
                    // An empty cell holds nothing typed; its file may give it the reader's default.
                    if (before[k][r][c].isEmpty()) continue;
                    // A password typed into a cell is shown masked once it is stored.
                    IGridRules* rules = grids[k].grid->rules();
                    if (rules && rules->isPasswordCell(c, r + 1) && after[r][c] == QLatin1String("******"))
                        continue;
                    const QString field = grids[k].desc.fieldNameOf(c);
                    if (const KnownLoss* known = knownLoss(grids[k].name, field)) {
                        knownHit.insert(known);
                        m_lossesSeen.insert({grids[k].name.toStdString(), field.toStdString()});
                        continue;
                    }
                    ++shown;
                    ADD_FAILURE() << grids[k].name.toStdString() << " row " << r + 1 << " col " << c << " ("
                                  << grids[k].grid->cell(c, 0).toStdString() << ")"
                                  << ": typed \"" << before[k][r][c].toStdString() << "\", read back \""
                                  << after[r][c].toStdString() << "\"";
                }
    }
    for (const KnownLoss* k : knownHit)
        std::cout << "known loss, " << k->grid << ": " << k->what << "\n";
    std::cout << "seed " << seed << ": " << accepted << " typed and " << listItems
              << " picked edits accepted, " << refused << " uncarried texts refused\n";
}

TEST_F(TableRoundTrip, RandomAcceptedEditsSurviveSaveAndOpen) {
    const QByteArray replay = qgetenv("ZV_SEED");
    if (!replay.isEmpty()) {
        run(replay.toUInt(), 3000, qEnvironmentVariableIntValue("ZV_LANG"));
        return;
    }
    for (int langId : {0, 1, 2})
        for (quint32 seed : {1u, 2u, 3u})
            run(seed, 3000, langId);
    for (const KnownLoss& k : kKnownLosses)
        for (const char* f : k.fields)
            EXPECT_TRUE(m_lossesSeen.count({k.grid, f}))
                << k.grid << " " << f << " is listed as lost (" << k.what << ") but came back in every run";
}

} // namespace
