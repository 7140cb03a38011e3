/*
 * Compares two workspaces grid by grid. comparedGrids lists every described grid of every table,
 * and compare pairs the two lists by position. compareTable then matches rows by a text built from
 * their key columns and reports removed, changed and added rows. Layout turns a grid description
 * into column lists clipped to the grid's width, and gridOf fills a scratch grid for tables that
 * have no grid of their own. rowsOf lists every row of one workspace as added, the same shape
 * compare gives against an empty library.
 */
#include "TLibraryDiff.h"

#include "ITable.h"
#include "TStringGrid.h"
#include "TWorkspace.h"
#include "TextKeys.h"

#include <QHash>

namespace TLibraryDiff {
namespace {

// One compared grid: a grid a table describes, with its table's name and caption.
struct ComparedGrid {
    QString id; // the table's name, with the grid's part after a colon
    QString file;
    int titleKey;
    TGridDescriptor grid;
};

// Every grid of every registered table, in registration order.
QList<ComparedGrid> comparedGrids(TWorkspace& ws) {
    QList<ComparedGrid> out;
    for (ITable* t : ws.tables()) {
        const TTableDescriptor d = t->describe();
        for (const TGridDescriptor& g : d.grids)
            out.append({g.idIn(t->tableName()), g.file.isEmpty() ? d.file : g.file,
                        g.titleKey ? g.titleKey : d.titleKey, g});
    }
    return out;
}

// The grid holding a compared grid's rows: the table's own, or `scratch` filled by the table.
const TStringGrid* gridOf(const TGridDescriptor& g, TStringGrid& scratch) {
    if (g.grid) return g.grid;
    if (!g.build) return nullptr;
    // The result points into the caller's scratch grid, so it is valid only as long as that grid
    // lives.
    g.build(scratch);
    return &scratch;
}

// A compared grid's columns, those outside the grid left out.
struct Layout {
    QVector<int> key, presence, fields, label;
    QVector<bool> secret;     // per column
    QVector<QString> fieldId; // per column: what names it whatever the language and the layout
};

// Column numbers outside the grid are dropped, so a description may list columns that a given grid
// lacks without any index going out of range.
QVector<int> inGrid(const QVector<int>& cols, int colCount) {
    QVector<int> out;
    for (int c : cols)
        if (c >= 0 && c < colCount) out.append(c);
    return out;
}

Layout layoutOf(const TGridDescriptor& s, const TStringGrid& g) {
    Layout l;
    const int n = g.colCount();
    l.key = inGrid(s.key, n);
    l.presence = inGrid(s.presence, n);
    l.label = inGrid(s.label, n);
    // With no fields listed, every column that is neither key nor skipped is a field: 5 columns,
    // key {0} and skip {4} give fields {1, 2, 3}.
    if (!s.fields.isEmpty()) {
        l.fields = inGrid(s.fields, n);
    } else {
        const QVector<int> skip = inGrid(s.skip, n);
        for (int c = 0; c < n; ++c)
            if (!l.key.contains(c) && !skip.contains(c)) l.fields.append(c);
    }
    l.secret.fill(false, n);
    for (int c : inGrid(s.secret, n))
        l.secret[c] = true;
    l.fieldId.resize(n);
    for (int c = 0; c < n; ++c)
        l.fieldId[c] = s.fieldNameOf(c);
    return l;
}

bool present(const TStringGrid& g, const Layout& l, int row) {
    // With no presence columns every row counts; otherwise a row counts only when at least one
    // presence column holds non-blank text.
    if (l.presence.isEmpty()) return true;
    for (int c : l.presence)
        if (!g.cell(c, row).trimmed().isEmpty()) return true;
    return false;
}

QString keyText(const TStringGrid& g, const Layout& l, int row, bool upper) {
    QStringList parts;
    for (int c : l.key)
        parts << (upper ? g.cell(c, row).trimmed().toUpper() : g.cell(c, row).trimmed());
    return parts.join(QStringLiteral(" / "));
}

// Rows by key; a key met again gets its occurrence number, so duplicates pair up in order.
QHash<QString, int> indexRows(const TStringGrid& g, const Layout& l, QVector<QString>& keys) {
    QHash<QString, int> index;
    QHash<QString, int> seen;
    // Rows left out stay null strings, which the callers test with isNull to pass over them.
    keys.fill(QString(), g.rowCount());
    for (int r = 1; r < g.rowCount(); ++r) {
        if (!present(g, l, r)) continue;
        // The matching key is trimmed and upper-cased, so "9x " in one grid pairs with "9X" in the
        // other.
        QString k = keyText(g, l, r, true);
        const int n = seen[k]++;
        // The second row keyed "12" becomes "12 #2" and the third "12 #3", so the n-th duplicate
        // before pairs with the n-th duplicate after.
        if (n > 0) k += QStringLiteral(" #%1").arg(n + 1);
        keys[r] = k;
        index.insert(k, r);
    }
    return index;
}

QString masked(const QString& v) {
    // An empty value stays empty, so a masked field still shows whether a password was set at all.
    return v.isEmpty() ? QString() : QStringLiteral("******");
}

bool sameSecret(const TGridDescriptor& sa, const TGridDescriptor& sb, int colA, int rowA, int colB, int rowB,
                const QString& a, const QString& b) {
    if (a == b) return true;
    // Differing texts still count as equal when both grids give a secretText and it returns the
    // same result for the two cells.
    if (!sa.secretText || !sb.secretText) return false;
    return sa.secretText(colA, rowA) == sb.secretText(colB, rowB);
}

QString shownKey(const TStringGrid& g, const Layout& l, int row) {
    QString k = keyText(g, l, row, false);
    QStringList extra;
    for (int c : l.label)
        if (!g.cell(c, row).isEmpty()) extra << g.cell(c, row);
    if (!extra.isEmpty()) k += QStringLiteral(" (%1)").arg(extra.join(QStringLiteral(", ")));
    return k;
}

QString titleOf(TWorkspace& ws, const ComparedGrid& s) {
    return ws.str(s.titleKey);
}

void addRowFields(const TStringGrid& g, const Layout& l, int row, bool before, RowChange& rc) {
    for (int c : l.fields) {
        const QString& v = g.cell(c, row);
        if (v.trimmed().isEmpty()) continue;
        // The field title is the text in header row 0 of the grid the row comes from.
        FieldChange f{g.cell(c, 0), c, QString(), QString(), l.secret.value(c), l.fieldId.value(c)};
        (before ? f.before : f.after) = f.secret ? masked(v) : v;
        rc.fields.append(f);
    }
}

TableDiff compareTable(TWorkspace& wb, const ComparedGrid& sa, const ComparedGrid& sb) {
    TStringGrid scratchA, scratchB;
    TableDiff d;
    d.id = sb.id;
    d.file = sb.file;
    d.title = titleOf(wb, sb);
    const TStringGrid* ga = gridOf(sa.grid, scratchA);
    const TStringGrid* gb = gridOf(sb.grid, scratchB);
    if (!ga || !gb) return d;
    const Layout la = layoutOf(sa.grid, *ga);
    const Layout lb = layoutOf(sb.grid, *gb);
    QStringList keyTitles;
    for (int c : lb.key)
        keyTitles << gb->cell(c, 0);
    d.keyTitle = keyTitles.join(QStringLiteral(" / "));

    QVector<QString> keysA, keysB;
    // Only the keys of the before grid are needed; lookups go through the after grid's index.
    indexRows(*ga, la, keysA);
    const QHash<QString, int> indexB = indexRows(*gb, lb, keysB);
    QVector<bool> matchedB(gb->rowCount(), false);

    for (int ra = 1; ra < ga->rowCount(); ++ra) {
        if (keysA[ra].isNull()) continue;
        const int rb = indexB.value(keysA[ra], -1);
        if (rb < 0) {
            RowChange rc{RowChange::Removed, shownKey(*ga, la, ra), ra, -1, {}};
            addRowFields(*ga, la, ra, true, rc);
            d.rows.append(rc);
            continue;
        }
        matchedB[rb] = true;
        RowChange rc{RowChange::Changed, shownKey(*gb, lb, rb), ra, rb, {}};
        // Fields pair up by their position in the two field lists, not by column number; fields
        // past the shorter list are not compared.
        for (int i = 0; i < lb.fields.size() && i < la.fields.size(); ++i) {
            const int ca = la.fields[i], cb = lb.fields[i];
            const QString& a = ga->cell(ca, ra);
            const QString& b = gb->cell(cb, rb);
            // Whether a column is secret is taken from the after layout, and both sides are masked
            // when it is.
            const bool secret = lb.secret.value(cb);
            if (secret ? sameSecret(sa.grid, sb.grid, ca, ra, cb, rb, a, b) : a == b) continue;
            rc.fields.append({gb->cell(cb, 0), cb, secret ? masked(a) : a, secret ? masked(b) : b, secret,
                              lb.fieldId.value(cb)});
        }
        // A matched row whose fields all agree is left out of the diff.
        if (!rc.fields.isEmpty()) d.rows.append(rc);
    }
    for (int rb = 1; rb < gb->rowCount(); ++rb) {
        // After-rows that no before-row matched are the added ones.
        if (keysB[rb].isNull() || matchedB[rb]) continue;
        RowChange rc{RowChange::Added, shownKey(*gb, lb, rb), -1, rb, {}};
        addRowFields(*gb, lb, rb, false, rc);
        d.rows.append(rc);
    }
    return d;
}

} // namespace

int TableDiff::count(RowChange::Kind kind) const {
    int n = 0;
    // Each row of the given kind adds one.
    for (const RowChange& r : rows)
        n += r.kind == kind;
    return n;
}

int Result::rowCount() const {
    int n = 0;
    for (const TableDiff& t : tables)
        n += int(t.rows.size());
    return n;
}

Result compare(TWorkspace& before, TWorkspace& after) {
    Result r;
    const QList<ComparedGrid> a = comparedGrids(before);
    const QList<ComparedGrid> b = comparedGrids(after);
    // Grids pair by index, so both workspaces must register the same tables in the same order;
    // grids past the shorter list are not compared.
    for (int i = 0; i < a.size() && i < b.size(); ++i) {
        // Titles and key texts come from the after workspace.
        TableDiff d = compareTable(after, a[i], b[i]);
        if (!d.rows.isEmpty()) r.tables.append(std::move(d));
    }
    return r;
}

QList<TableDiff> rowsOf(TWorkspace& ws) {
    QList<TableDiff> out;
    for (const ComparedGrid& s : comparedGrids(ws)) {
        TStringGrid scratch;
        const TStringGrid* g = gridOf(s.grid, scratch);
        TableDiff d;
        d.id = s.id;
        d.file = s.file;
        d.title = titleOf(ws, s);
        if (g) {
            const Layout l = layoutOf(s.grid, *g);
            QStringList keyTitles;
            for (int c : l.key)
                keyTitles << g->cell(c, 0);
            d.keyTitle = keyTitles.join(QStringLiteral(" / "));
            for (int r = 1; r < g->rowCount(); ++r) {
                if (!present(*g, l, r)) continue;
                RowChange rc{RowChange::Added, shownKey(*g, l, r), -1, r, {}};
                addRowFields(*g, l, r, false, rc);
                d.rows.append(rc);
            }
        }
        // Unlike compare, every grid is kept here, even one with no rows or no grid to read.
        out.append(d);
    }
    return out;
}

QList<std::pair<QString, int>> rowCounts(TWorkspace& ws) {
    QList<std::pair<QString, int>> out;
    // Every row's fields are built through rowsOf just to be counted.
    for (const TableDiff& t : rowsOf(ws))
        out.append({t.id, int(t.rows.size())});
    return out;
}

QStringList tableIds(TWorkspace& ws) {
    QStringList ids;
    for (const ComparedGrid& s : comparedGrids(ws))
        ids << s.id;
    return ids;
}

TStringGrid* gridOf(TWorkspace& ws, const QString& id) {
    for (const ComparedGrid& s : comparedGrids(ws))
        if (s.id == id) return s.grid.grid;
    return nullptr;
}

QString kindName(RowChange::Kind kind, const TWorkspace& ws) {
    static const Txt::Key kKinds[] = {Txt::Added, Txt::Removed, Txt::Changed}; // RowChange::Kind's order
    return ws.str(kKinds[int(kind)]);
}

} // namespace TLibraryDiff
