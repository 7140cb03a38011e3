#include "TLibraryDiff.h"

#include "PasswordCodec.h"
#include "TAbdTable.h"
#include "TAuthPwdTable.h"
#include "TCentCFG_Manage.h"
#include "TFunctionTable.h"
#include "TPortTable.h"
#include "TPrefixTable.h"
#include "TRadioRouteTable.h"
#include "TRouteTable.h"
#include "TSIPType_Manage.h"
#include "TSYSCFG_Manage.h"
#include "TSkipTable.h"
#include "TSrvClassTable.h"
#include "TStringGrid.h"
#include "TSysCfgFile.h"
#include "TTrustListTable.h"
#include "TVpnHeadTable.h"
#include "TWorkspace.h"

#include <QHash>

#include <array>
#include <vector>

namespace TLibraryDiff {
namespace {

// A column named by position or by the field ID a table binds to a column.
struct Col {
    enum By { Index, PortField, RouteField, SrvField } by = Index;
    int n = 0;
};
constexpr Col C(int n) {
    return {Col::Index, n};
}
constexpr Col Port(int id) {
    return {Col::PortField, id};
}
constexpr Col Route(int id) {
    return {Col::RouteField, id};
}
constexpr Col Srv(int id) {
    return {Col::SrvField, id};
}

enum class Secret {
    None,
    Plain,     // the grid holds the password itself
    PortStore, // "******" stands for the port's stored (encrypted) password
};

// Where a table's rows come from: its grid, or a grid built for the comparison.
using GridOf = TStringGrid* (*)(TWorkspace&, TStringGrid& scratch);

// One table of the comparison. A row is present when one of `presence` is not blank (every row
// when the list is empty); the key columns match rows; `fields` are compared (every column that is
// neither key nor skipped when the list is empty); `label` columns are added to the shown key.
struct ComparedTable {
    const char* id;
    int titleKey;        // language string of the caption, 0: titleEn/titleZh
    const char* titleEn; // caption (English) or the suffix after the caption of titleKey
    const char* titleZh;
    GridOf grid;
    std::vector<Col> key{};
    std::vector<Col> presence{};
    std::vector<Col> skip{};
    std::vector<Col> fields{};
    std::vector<Col> label{};
    std::vector<Col> secret{};
    Secret secretKind = Secret::None;
};

TStringGrid* accountsGrid(TWorkspace& ws, TStringGrid& g) {
    const TSysCfgFile& cfg = ws.sysCfg();
    g.setSize(3, TSysCfgFile::AccountCount + 1);
    g.setRowTexts(0, {ws.str(1145), ws.str(1146), ws.str(1147)});
    for (int i = 0; i < TSysCfgFile::AccountCount; ++i) {
        // The field shows "******" while it holds the stored password unchanged.
        QString pwd = cfg.passwordFields[i];
        if (pwd == TSysCfgFile::maskedPassword())
            pwd = PasswordCodec::DecryptStr(cfg.heldPasswords[i]).value_or(cfg.heldPasswords[i]);
        g.setRowTexts(i + 1, {QString::number(i + 1), cfg.userNames[i], pwd});
    }
    return &g;
}

TStringGrid* radioClassGrid(TWorkspace& ws, TStringGrid& g) {
    g.setSize(2, TRadioRouteTable::kClassFields + 1);
    g.setRowTexts(0, {QStringLiteral("#"), ws.str(860).remove(QLatin1Char(':')).remove(QChar(0xFF1A))});
    for (int i = 0; i < TRadioRouteTable::kClassFields; ++i)
        g.setRowTexts(i + 1, {QString::number(i + 1), ws.radioRoutes().radioRouteClass(i).trimmed()});
    return &g;
}

TStringGrid* hivrGrid(TWorkspace& ws, TStringGrid& g) {
    const QStringList& lines = ws.sysCfg().hivrLines;
    g.setSize(2, int(lines.size()) + 1);
    g.setRowTexts(0, {ws.str(1148), ws.str(75)});
    for (int i = 0; i < lines.size(); ++i)
        g.setRowTexts(i + 1, {QString::number(i + 1), lines.at(i)});
    return &g;
}

const std::vector<ComparedTable>& comparedTables() {
    using namespace TPField;
    static const std::vector<ComparedTable> all = {
        {"TP.csv",
         2,
         "",
         "",
         [](TWorkspace& ws, TStringGrid&) { return &ws.ports().grid(); },
         {C(0)},
         {Port(portType)},
         {Port(VersionID)},
         {},
         {},
         {Port(pwd), Port(VOIPPWD), Port(AgentSipPWD)},
         Secret::PortStore},
        {"Fun.csv",
         7,
         "",
         "",
         [](TWorkspace& ws, TStringGrid&) { return &ws.functions().grid(); },
         {C(0)},
         {C(0)},
         {},
         {C(1), C(2)}},
        {"Rtn.csv:groups",
         10,
         " (groups)",
         "（路由组）",
         [](TWorkspace& ws, TStringGrid&) { return &ws.routes().groupGrid(); },
         {C(0)},
         {C(1)},
         {},
         {C(1)}},
        {"Rtn.csv",
         10,
         "",
         "",
         [](TWorkspace& ws, TStringGrid&) { return &ws.routes().routeGrid(); },
         {Route(2), Route(4)},
         {Route(4)},
         {Route(1), Route(3)}},
        {"Srv.csv:classes",
         15,
         " (classes)",
         "（服务等级）",
         [](TWorkspace& ws, TStringGrid&) { return &ws.srvClasses().classGrid(); },
         {C(0)},
         {C(1), C(2), C(3), C(4), C(5), C(6)}},
        {"Srv.csv",
         15,
         "",
         "",
         [](TWorkspace& ws, TStringGrid&) { return &ws.srvClasses().entryGrid(); },
         // The class name and the default switches belong to the class rows; the group name is
         // a copy of the route table's.
         {Srv(1), Srv(5)},
         {Srv(3)},
         {Srv(2), Srv(6), Srv(10)}},
        {"Skip.csv",
         838,
         "",
         "",
         [](TWorkspace& ws, TStringGrid&) { return &ws.skip().grid(); },
         {C(0)},
         {C(0)}},
        {"OFC.csv",
         21,
         "",
         "",
         [](TWorkspace& ws, TStringGrid&) { return &ws.prefixes().grid(); },
         // Entries are matched by their prefix: the entry number is where it sits.
         {C(1)},
         {C(2), C(3), C(4)},
         {C(0)}},
        {"RADR.csv",
         855,
         "",
         "",
         [](TWorkspace& ws, TStringGrid&) { return &ws.radioRoutes().grid(); },
         {C(0)},
         {C(0), C(1), C(2)}},
        {"Sys.cfg:radioclasses",
         855,
         " (direct route classes)",
         "（直达路由服务等级）",
         radioClassGrid,
         {C(0)},
         {C(1)}},
        {"siptp.csv",
         961,
         "",
         "",
         [](TWorkspace& ws, TStringGrid&) { return &ws.sipTypes().AdvStringGrid_SIPType(); },
         {C(0)}},
        {"centcfg.csv",
         962,
         "",
         "",
         [](TWorkspace& ws, TStringGrid&) { return &ws.centCfg().AdvStringGrid_centCfg_List(); },
         {C(0)},
         {C(3)},
         {},
         {C(7)},
         {C(4)}},
        {"ABD.csv",
         901,
         "",
         "",
         [](TWorkspace& ws, TStringGrid&) { return &ws.abd().AdvStringGrid_ABD(); },
         {C(0)},
         {C(2)},
         {},
         {C(1), C(2)}},
        {"Pwd.csv",
         805,
         "",
         "",
         [](TWorkspace& ws, TStringGrid&) { return &ws.authPwd().AdvStringGrid_AuthPwd(); },
         {C(0)},
         {C(2)},
         {},
         {C(1), C(2), C(3), C(4)},
         {},
         {C(2)},
         Secret::Plain},
        {"IPMAC.csv",
         983,
         "",
         "",
         [](TWorkspace& ws, TStringGrid&) { return &ws.trustList().AdvStringGrid_TrustList(); },
         {C(0)},
         {C(1), C(2)},
         {},
         {C(1), C(2), C(3)}},
        {"Sys.cfg:vpn",
         0,
         "VPN heads",
         "VPN头",
         [](TWorkspace& ws, TStringGrid&) { return &ws.vpnHeads().AdvStringGrid_VPNHead(); },
         {C(0)},
         {C(1)},
         {},
         {C(1)}},
        {"Sys.cfg:accounts",
         874,
         "",
         "",
         accountsGrid,
         {C(0)},
         {C(1), C(2)},
         {},
         {C(1), C(2)},
         {},
         {C(2)},
         Secret::Plain},
        {"Sys.cfg",
         0,
         "Host parameters",
         "主机设置",
         [](TWorkspace& ws, TStringGrid&) { return &ws.hostParams().AdvStringGrid_SysCfg(); },
         {C(1), C(3)},
         {C(3)},
         {},
         {C(7)},
         {C(4)}},
        {"hivr.cfg", 75, "", "", hivrGrid, {C(0)}, {C(1)}, {}, {C(1)}},
    };
    return all;
}

// A compared table's columns resolved against one workspace.
struct Layout {
    QVector<int> key, presence, fields, label;
    QVector<bool> secret;     // per column
    QVector<QString> fieldId; // per column: what names it whatever the language and the layout
};

int resolve(TWorkspace& ws, const Col& c) {
    switch (c.by) {
    case Col::Index:
        return c.n;
    case Col::PortField:
        return ws.ports().sysCol(c.n);
    case Col::RouteField:
        return ws.routes().fieldCol(c.n);
    case Col::SrvField:
        return ws.srvClasses().fieldCol(c.n);
    }
    return -1;
}

QVector<int> resolveAll(TWorkspace& ws, const std::vector<Col>& cols, int colCount) {
    QVector<int> out;
    for (const Col& c : cols) {
        const int col = resolve(ws, c);
        if (col >= 0 && col < colCount) out.append(col);
    }
    return out;
}

Layout layoutOf(TWorkspace& ws, const ComparedTable& s, const TStringGrid& g) {
    Layout l;
    const int n = g.colCount();
    l.key = resolveAll(ws, s.key, n);
    l.presence = resolveAll(ws, s.presence, n);
    l.label = resolveAll(ws, s.label, n);
    if (!s.fields.empty()) {
        l.fields = resolveAll(ws, s.fields, n);
    } else {
        const QVector<int> skip = resolveAll(ws, s.skip, n);
        for (int c = 0; c < n; ++c)
            if (!l.key.contains(c) && !skip.contains(c)) l.fields.append(c);
    }
    l.secret.fill(false, n);
    for (int c : resolveAll(ws, s.secret, n))
        l.secret[c] = true;
    // The port, route and service-class files bind columns by field ID, so a column is named by
    // its ID ("id012"); the other tables are read by position ("col3").
    Col::By by = Col::Index;
    for (const std::vector<Col>* list : {&s.key, &s.presence, &s.skip, &s.fields, &s.secret})
        for (const Col& c : *list)
            if (by == Col::Index) by = c.by;
    l.fieldId.resize(n);
    if (by != Col::Index)
        for (int id = 0; id < 1000; ++id) {
            const int c = resolve(ws, {by, id});
            if (c >= 0 && c < n && l.fieldId[c].isEmpty())
                l.fieldId[c] = QStringLiteral("id%1").arg(id, 3, 10, QLatin1Char('0'));
        }
    for (int c = 0; c < n; ++c)
        if (l.fieldId[c].isEmpty()) l.fieldId[c] = QStringLiteral("col%1").arg(c);
    return l;
}

bool present(const TStringGrid& g, const Layout& l, int row) {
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
    keys.fill(QString(), g.rowCount());
    for (int r = 1; r < g.rowCount(); ++r) {
        if (!present(g, l, r)) continue;
        QString k = keyText(g, l, r, true);
        const int n = seen[k]++;
        if (n > 0) k += QStringLiteral(" #%1").arg(n + 1);
        keys[r] = k;
        index.insert(k, r);
    }
    return index;
}

QString masked(const QString& v) {
    return v.isEmpty() ? QString() : QStringLiteral("******");
}

// The password a port's cell stands for: the stored text behind "******", else what was typed.
QString portSecret(TWorkspace& ws, int col, int row, const QString& cell, bool& stored) {
    stored = false;
    if (cell != QLatin1String("******")) return cell;
    const int id = ws.ports().fieldOfCol(col);
    const TPortPasswordStore::Kind kind = id == TPField::VOIPPWD       ? TPortPasswordStore::VoipPwd
                                          : id == TPField::AgentSipPWD ? TPortPasswordStore::AgentSipPwd
                                                                       : TPortPasswordStore::Pwd;
    const int port = ws.ports().grid().cell(0, row).toInt();
    stored = true;
    return ws.ports().passwordStore().get(port, kind);
}

bool sameSecret(TWorkspace& wa, TWorkspace& wb, const ComparedTable& s, int colA, int rowA, int colB,
                int rowB, const QString& a, const QString& b) {
    if (s.secretKind != Secret::PortStore) return a == b;
    bool storedA = false, storedB = false;
    const QString va = portSecret(wa, colA, rowA, a, storedA);
    const QString vb = portSecret(wb, colB, rowB, b, storedB);
    if (va == vb) return true;
    // Stored texts carry a random nonce: equal passwords may be stored differently.
    const QString pa = storedA ? PasswordCodec::DecryptStr(va).value_or(va) : va;
    const QString pb = storedB ? PasswordCodec::DecryptStr(vb).value_or(vb) : vb;
    return pa == pb;
}

QString shownKey(const TStringGrid& g, const Layout& l, int row) {
    QString k = keyText(g, l, row, false);
    QStringList extra;
    for (int c : l.label)
        if (!g.cell(c, row).isEmpty()) extra << g.cell(c, row);
    if (!extra.isEmpty()) k += QStringLiteral(" (%1)").arg(extra.join(QStringLiteral(", ")));
    return k;
}

QString titleOf(TWorkspace& ws, const ComparedTable& s) {
    const bool zh = ws.langId() != 1;
    const QString suffix = QString::fromUtf8(zh ? s.titleZh : s.titleEn);
    return s.titleKey ? ws.str(s.titleKey) + suffix : suffix;
}

void addRowFields(const TStringGrid& g, const Layout& l, int row, bool before, RowChange& rc) {
    for (int c : l.fields) {
        const QString& v = g.cell(c, row);
        if (v.trimmed().isEmpty()) continue;
        FieldChange f{g.cell(c, 0), c, QString(), QString(), l.secret.value(c), l.fieldId.value(c)};
        (before ? f.before : f.after) = f.secret ? masked(v) : v;
        rc.fields.append(f);
    }
}

TableDiff compareTable(TWorkspace& wa, TWorkspace& wb, const ComparedTable& s) {
    TStringGrid scratchA, scratchB;
    TableDiff d;
    d.id = QString::fromLatin1(s.id);
    d.title = titleOf(wb, s);
    const TStringGrid* ga = s.grid(wa, scratchA);
    const TStringGrid* gb = s.grid(wb, scratchB);
    if (!ga || !gb) return d;
    const Layout la = layoutOf(wa, s, *ga);
    const Layout lb = layoutOf(wb, s, *gb);
    QStringList keyTitles;
    for (int c : lb.key)
        keyTitles << gb->cell(c, 0);
    d.keyTitle = keyTitles.join(QStringLiteral(" / "));

    QVector<QString> keysA, keysB;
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
        for (int i = 0; i < lb.fields.size() && i < la.fields.size(); ++i) {
            const int ca = la.fields[i], cb = lb.fields[i];
            const QString& a = ga->cell(ca, ra);
            const QString& b = gb->cell(cb, rb);
            const bool secret = lb.secret.value(cb);
            if (secret ? sameSecret(wa, wb, s, ca, ra, cb, rb, a, b) : a == b) continue;
            rc.fields.append({gb->cell(cb, 0), cb, secret ? masked(a) : a, secret ? masked(b) : b, secret,
                              lb.fieldId.value(cb)});
        }
        if (!rc.fields.isEmpty()) d.rows.append(rc);
    }
    for (int rb = 1; rb < gb->rowCount(); ++rb) {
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
    for (const ComparedTable& s : comparedTables()) {
        TableDiff d = compareTable(before, after, s);
        if (!d.rows.isEmpty()) r.tables.append(std::move(d));
    }
    return r;
}

QList<TableDiff> rowsOf(TWorkspace& ws) {
    QList<TableDiff> out;
    for (const ComparedTable& s : comparedTables()) {
        TStringGrid scratch;
        const TStringGrid* g = s.grid(ws, scratch);
        TableDiff d;
        d.id = QString::fromLatin1(s.id);
        d.title = titleOf(ws, s);
        if (g) {
            const Layout l = layoutOf(ws, s, *g);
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
        out.append(d);
    }
    return out;
}

QList<std::pair<QString, int>> rowCounts(TWorkspace& ws) {
    QList<std::pair<QString, int>> out;
    for (const TableDiff& t : rowsOf(ws))
        out.append({t.id, int(t.rows.size())});
    return out;
}

QStringList tableIds() {
    QStringList ids;
    for (const ComparedTable& s : comparedTables())
        ids << QString::fromLatin1(s.id);
    return ids;
}

TStringGrid* gridOf(TWorkspace& ws, const QString& id) {
    for (const ComparedTable& s : comparedTables()) {
        if (id != QLatin1String(s.id)) continue;
        TStringGrid scratch;
        TStringGrid* g = s.grid(ws, scratch);
        return g == &scratch ? nullptr : g;
    }
    return nullptr;
}

QString kindName(RowChange::Kind kind, const TWorkspace& ws) {
    return ws.str(1140 + int(kind));
}

} // namespace TLibraryDiff
