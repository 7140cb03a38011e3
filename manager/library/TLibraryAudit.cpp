#include "TLibraryAudit.h"

#include "CellTextHash.h"
#include "TFunctionTable.h"
#include "TPortTable.h"
#include "TPrefixTable.h"
#include "TRadioRouteTable.h"
#include "TRouteTable.h"
#include "TSIPType_Manage.h"
#include "TSrvClassTable.h"
#include "TStringGrid.h"
#include "TWorkspace.h"
#include "TextFill.h"
#include "TextKeys.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace TLibraryAudit {

namespace {

struct Context {
    TWorkspace& ws;
    QList<TAuditFinding>& out;

    QString text(int key) const { return ws.str(key); }
    // `rule` is the finding's stable id for programs (zvctl --json); it never changes with the
    // language or the wording.
    void add(TAuditFinding::Severity s, const char* rule, const TAuditPlace& at, int row, int col,
             const ITable& ref, const QString& message) const {
        out.append({s, at.table, row, col, ref.tableName(), message, QString::fromLatin1(rule), at.grid});
    }
};

// A cell's text without blanks at either end: the cell itself when it has none, without a copy.
QString trimmedCell(const QString& text) {
    const QStringView kept = QStringView(text).trimmed();
    return kept.size() == text.size() ? text : kept.toString();
}
bool blankCell(const QString& text) {
    return QStringView(text).trimmed().isEmpty();
}

// Where a finding leads: the table and the described grid that is `grid`, or else whose part is
// `part` (data the table keeps without a grid).
TAuditPlace placeOf(ITable& table, const TStringGrid* grid, const QString& part = QString()) {
    for (const TGridDescriptor& g : table.describe().grids)
        if (grid ? g.grid == grid : g.part == part) return {table.tableName(), g.name};
    return {table.tableName(), QString()};
}

// Service classes in use: those with at least one entry naming a route group (a class without one
// is not written to the library, so the switch does not know it).
QSet<int> definedClasses(TWorkspace& ws) {
    TSrvClassTable& srv = ws.table<TSrvClassTable>();
    const TStringGrid& g = srv.entryGrid();
    const int classCol = srv.fieldCol(TSrvClassTable::IdClass),
              groupCol = srv.fieldCol(TSrvClassTable::IdGroup);
    QSet<int> out;
    if (classCol < 0 || groupCol < 0) return out;
    for (int r = 1; r < g.rowCount(); ++r)
        if (!blankCell(g.cell(groupCol, r))) out.insert(QStringView(g.cell(classCol, r)).trimmed().toInt());
    return out;
}

// Route groups that hold at least one route with a code (routes without one are not written).
TCellTextSet groupsWithRoutes(TWorkspace& ws) {
    TRouteTable& rt = ws.table<TRouteTable>();
    const TStringGrid& g = rt.routeGrid();
    const int groupCol = rt.fieldCol(TRouteTable::IdGrpID), codeCol = rt.fieldCol(TRouteTable::IdCode);
    TCellTextSet out;
    if (groupCol < 0 || codeCol < 0) return out;
    for (int r = 1; r < g.rowCount(); ++r)
        if (!blankCell(g.cell(codeCol, r))) out.insert(trimmedCell(g.cell(groupCol, r)));
    return out;
}

// Whether a class text names a defined class; `text` is a whole number without a leading zero.
bool classDefined(const QSet<int>& classes, const QString& text) {
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok && classes.contains(n);
}

// The ports the library writes: a type, and a number for the types that need one.
bool portWritten(const TPortTable& ports, int row, int& type) {
    const TStringGrid& g = ports.grid();
    type = ports.vocabulary().typeCode(g.cell(ports.sysCol(TPField::portType), row));
    if (type <= 0) return false;
    const bool needsNumber = type == TPType::ALU || type == TPType::DTEL_1 || type == TPType::LSTRUNK ||
                             type == TPType::IVRA || type == TPType::SIPU;
    return !(needsNumber && g.cell(ports.sysCol(TPField::telNos), row).isEmpty());
}

void portClassesAndSipTypes(const Context& c, const QSet<int>& classes) {
    TPortTable& ports = c.ws.table<TPortTable>();
    const TStringGrid& g = ports.grid();
    const int classCol = ports.sysCol(TPField::serviceCalss);
    const int sipCol = ports.sysCol(TPField::SIPType);
    QSet<QString> sipTypes;
    const TStringGrid& sip = c.ws.table<TSIPType_Manage>().AdvStringGrid_SIPType();
    for (int r = 1; r < sip.rowCount(); ++r)
        sipTypes.insert(trimmedCell(sip.cell(0, r)));

    for (int r = 1; r < g.rowCount(); ++r) {
        int type = 0;
        if (!portWritten(ports, r, type)) continue;
        const QString port = g.cell(0, r);
        // A radio trunk's column holds a service type; a blank class is written as class 1.
        if (classCol >= 0 && type != TPType::RADIOM) {
            const QString cls = trimmedCell(g.cell(classCol, r));
            const QString written = cls.isEmpty() ? QStringLiteral("1") : cls;
            if (!classDefined(classes, written))
                c.add(TAuditFinding::Error, "port-class-undefined", placeOf(ports, &g), r, classCol,
                      c.ws.table<TSrvClassTable>(), TextFill::fill(c.text(Txt::PortServiceClassIs), port, written));
        }
        // Values outside 1..16 are refused by the port table itself.
        if (sipCol >= 0) {
            const QString t = trimmedCell(g.cell(sipCol, r));
            bool ok = false;
            const int n = t.toInt(&ok);
            if (ok && n >= 1 && n <= TSIPType_Manage::TypeCount && !sipTypes.contains(QString::number(n)))
                c.add(TAuditFinding::Error, "port-sip-type-undefined", placeOf(ports, &g), r, sipCol,
                      c.ws.table<TSIPType_Manage>(), TextFill::fill(c.text(Txt::PortSIPUserType), port, t));
        }
    }
}

void entryGroups(const Context& c, const TCellTextSet& groups) {
    TSrvClassTable& srv = c.ws.table<TSrvClassTable>();
    const TStringGrid& g = srv.entryGrid();
    const int classCol = srv.fieldCol(TSrvClassTable::IdClass),
              entryCol = srv.fieldCol(TSrvClassTable::IdEntry),
              groupCol = srv.fieldCol(TSrvClassTable::IdGroup);
    if (classCol < 0 || entryCol < 0 || groupCol < 0) return;
    for (int r = 1; r < g.rowCount(); ++r) {
        const QString group = trimmedCell(g.cell(groupCol, r));
        if (group.isEmpty() || groups.contains(group)) continue;
        c.add(TAuditFinding::Warning, "class-entry-group-without-route", placeOf(srv, &g), r, groupCol,
              c.ws.table<TRouteTable>(), TextFill::fill(c.text(Txt::ServiceClassEntryRoute), g.cell(classCol, r), g.cell(entryCol, r), group));
    }
}

void prefixGroups(const Context& c, const TCellTextSet& groups) {
    TPrefixTable& prefixes = c.ws.table<TPrefixTable>();
    const TStringGrid& g = prefixes.grid();
    constexpr int prefixCol = TPrefixTable::kPrefixCol, groupCol = TPrefixTable::kGroupCol;
    if (g.colCount() <= groupCol) return;
    for (int r = 1; r < g.rowCount(); ++r) {
        // An entry without values for its route kinds is not written.
        if ((g.cell(TPrefixTable::kKind2Col, r) + g.cell(TPrefixTable::kKind1Col, r) +
             g.cell(TPrefixTable::kRouteKindCol, r))
                .trimmed()
                .isEmpty())
            continue;
        const QString group = trimmedCell(g.cell(groupCol, r));
        if (group.isEmpty() || groups.contains(group)) continue;
        c.add(TAuditFinding::Warning, "prefix-group-without-route", placeOf(prefixes, &g), r, groupCol,
              c.ws.table<TRouteTable>(),
              TextFill::fill(c.text(Txt::PrefixEntryRouteGroup), g.cell(prefixCol, r), g.cell(TPrefixTable::kEntryCol, r), group));
    }
}

void radioClasses(const Context& c, const QSet<int>& classes) {
    TRadioRouteTable& radio = c.ws.table<TRadioRouteTable>();
    for (int i = 0; i < TRadioRouteTable::kClassFields; ++i) {
        const QString cls = radio.radioRouteClass(i).trimmed();
        if (cls.isEmpty() || classDefined(classes, cls)) continue;
        c.add(TAuditFinding::Error, "radio-class-undefined",
              placeOf(radio, nullptr, QStringLiteral("classes")), i + 1, 1, c.ws.table<TSrvClassTable>(),
              TextFill::fill(c.text(Txt::DirectRouteClassService), i + 1, cls));
    }
}

// Whether a dialled feature code and a route code can be taken for one another: equal over the
// shorter of the two, an "X" of the route code standing for any digit.
bool codesCollide(const QString& feature, const QString& route) {
    const int n = std::min(feature.size(), route.size());
    if (n == 0) return false;
    for (int i = 0; i < n; ++i) {
        const QChar c = route.at(i);
        const QChar r = c.unicode() < 0x80 ? QChar(c.unicode() >= 'a' && c.unicode() <= 'z' ? c.unicode() - 32 : c.unicode())
                                          : c.toUpper();
        if (r == QLatin1Char('X') ? !feature.at(i).isDigit() : r != feature.at(i)) return false;
    }
    return true;
}

// The feature codes that must stand on their own, trimmed: every code set in the function table
// but the outside-line code, which is meant to lead into the routes.
QList<TFunctionTable::FunctionCode> dialledFeatures(TWorkspace& ws) {
    QList<TFunctionTable::FunctionCode> out;
    for (TFunctionTable::FunctionCode f : ws.table<TFunctionTable>().functionCodes()) {
        f.code = f.code.trimmed();
        if (f.row != TFunctionTable::kDigitFirstRow && !f.code.isEmpty()) out.append(f);
    }
    return out;
}

void featureCodesAgainstRoutes(const Context& c) {
    TRouteTable& rt = c.ws.table<TRouteTable>();
    const TStringGrid& routes = rt.routeGrid();
    const int groupCol = rt.fieldCol(TRouteTable::IdGrpID), codeCol = rt.fieldCol(TRouteTable::IdCode);
    if (groupCol < 0 || codeCol < 0) return;
    QList<std::pair<int, QString>> codes;
    for (int r = 1; r < routes.rowCount(); ++r) {
        const QString code = trimmedCell(routes.cell(codeCol, r));
        if (!code.isEmpty()) codes.append({r, code});
    }
    for (const TFunctionTable::FunctionCode& f : dialledFeatures(c.ws)) {
        const QString& feature = f.code;
        for (const auto& [row, code] : codes) {
            if (!codesCollide(feature, code)) continue;
            c.add(TAuditFinding::Error, "feature-code-route-clash",
                  placeOf(c.ws.table<TFunctionTable>(), &c.ws.table<TFunctionTable>().grid()), f.row, TFunctionTable::kCodeCol, rt,
                  TextFill::fill(c.text(Txt::FeatureCollidesWithRoute), f.name, feature, code, routes.cell(groupCol, row)));
            break;
        }
    }
}

// A port number and a feature code where one begins with the other: the switch takes the shorter
// as soon as it is dialled, so the longer can never be reached.
void featureCodesAgainstPorts(const Context& c) {
    TPortTable& ports = c.ws.table<TPortTable>();
    const TStringGrid& g = ports.grid();
    const int numberCol = ports.sysCol(TPField::telNos);
    QList<std::pair<int, QString>> numbered; // row, number
    for (int r = 1; r < g.rowCount(); ++r) {
        int type = 0;
        if (!portWritten(ports, r, type)) continue;
        const QString number = trimmedCell(g.cell(numberCol, r));
        if (!number.isEmpty()) numbered.append({r, number});
    }
    // Every feature code counts here, the outside-line code too: once its digit is dialled the
    // switch takes the line, so a port number that begins with it cannot be reached.
    for (TFunctionTable::FunctionCode f : c.ws.table<TFunctionTable>().functionCodes()) {
        f.code = f.code.trimmed();
        if (f.code.isEmpty()) continue;
        const QString& feature = f.code;
        for (const auto& [r, number] : numbered) {
            if (!codesCollide(feature, number)) continue;
            c.add(TAuditFinding::Error, "feature-code-port-number-clash",
                  placeOf(c.ws.table<TFunctionTable>(), &c.ws.table<TFunctionTable>().grid()), f.row, TFunctionTable::kCodeCol, ports,
                  TextFill::fill(c.text(Txt::FeatureCollidesWithNumberOfPort), f.name, feature, number, g.cell(0, r)));
            break;
        }
    }
}

// SIP user names register at the switch: a SIP user's name and an agent's SIP name belong to
// one port. A SIP trunk's user name is its account at another host and may repeat.
void sipUserNames(const Context& c) {
    TPortTable& ports = c.ws.table<TPortTable>();
    const TStringGrid& g = ports.grid();
    const int voipCol = ports.sysCol(TPField::VOIPUsername);
    const int agentCol = ports.sysCol(TPField::AgentSipUsername);
    TCellTextMap<int> first; // name -> port row
    for (int r = 1; r < g.rowCount(); ++r) {
        int type = 0;
        if (!portWritten(ports, r, type)) continue;
        for (int col : {voipCol, agentCol}) {
            if (col < 0 || (col == voipCol && type != TPType::SIPU)) continue;
            const QString name = trimmedCell(g.cell(col, r));
            if (name.isEmpty()) continue;
            const auto [it, added] = first.try_emplace(name, r);
            if (!added && it->second != r) {
                c.add(
                    TAuditFinding::Error, "sip-user-name-reused", placeOf(ports, &g), r, col, ports,
                    TextFill::fill(c.text(Txt::PortSIPUserName), g.cell(0, r), name, g.cell(0, it->second)));
            }
        }
    }
}

} // namespace

QList<TAuditFinding> run(TWorkspace& ws) {
    QList<TAuditFinding> out;
    const Context c{ws, out};
    const QSet<int> classes = definedClasses(ws);
    const TCellTextSet groups = groupsWithRoutes(ws);
    portClassesAndSipTypes(c, classes);
    entryGroups(c, groups);
    prefixGroups(c, groups);
    radioClasses(c, classes);
    featureCodesAgainstRoutes(c);
    featureCodesAgainstPorts(c);
    sipUserNames(c);
    return out;
}

QString severityName(TAuditFinding::Severity s, const TWorkspace& ws) {
    return ws.str(s == TAuditFinding::Error ? Txt::Error : Txt::Warning);
}

} // namespace TLibraryAudit
