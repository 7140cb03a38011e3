/*
 * Holds the routes in a grid whose columns are bound at run time from a field-ID table, and the
 * names of kGroupCount route groups in a second, two-column grid. RtnInit_TeButtonClick must run
 * first: it reads the field table, fills m_sysField and sizes the route grid. RTN_LoadCsv reads a
 * route file, or the defaults file when it has no routes, binds its fields and hands over to
 * RtnLoad_ButtonClick, which copies each line through a TRoute_TYPE record into the grid,
 * renumbers the routes and takes each group's name from its first route. Choosing a group row
 * filters the route grid to that group, and RtnExport_ButtonClick writes the routes group by group
 * with a group's name only on its first route. Cell checks, duplicate route codes included, are
 * shared by editing and validateAll.
 */
#include "TRouteTable.h"

#include "TLanguage_Pack.h"
#include "TextFill.h"
#include "TextKeys.h"

#include <QHash>
#include <QSet>

#include "CellText.h"
#include "IUserInterface.h"
#include "RoutingUtil.h"
#include "TextFile.h"

using namespace RoutingUtil;

namespace {
// The route grid's headers, columns 0 to 5.
const Txt::Key kHeaderKeys[] = {Txt::TextNo799,    Txt::Group800,  Txt::GroupName801,
                                Txt::RouteCode802, Txt::Direction, Txt::SendingRule};

// Rows that hold routes: neither the "#" line, nor the header, nor blank.
int routeRowCount(const TStringGrid& g) {
    // When cell (0,0) starts with "#", row 1 is the header and routes begin at row 2; otherwise
    // row 0 is the header and routes begin at row 1.
    int first = g.cell(0, 0).startsWith(QLatin1Char('#')) ? 2 : 1;
    int n = 0;
    // Blank rows are not counted, so a file of only header and blank lines counts as having no
    // routes.
    for (int r = first; r < g.rowCount(); ++r)
        if (!isBlankRow(g.rowTexts(r))) ++n;
    return n;
}
} // namespace

// The route grid starts with one row and six columns until the field table sets its width; the
// group grid has a header row and one row per group, numbered in column 0.
TRouteTable::TRouteTable(TTableContext& ctx) : m_ctx(ctx), m_routes(6, 1), m_groups(2, kGroupCount + 1) {
    // m_sysField maps a field ID to its column; every ID starts at -1 until RtnInit_TeButtonClick
    // succeeds.
    m_sysField = QVector<int>(kMaxFieldId + 1, -1);
    for (int g = 1; g <= kGroupCount; ++g)
        m_groups.setCell(0, g, QString::number(g));
    m_groups.setFixedCols(1);

    m_routeRules.onCanEdit = [this](int c, int r) { return canEditRoute(c, r); };
    m_routeRules.onEditor = [this](int c, int r) { return routeEditor(c, r); };
    m_routeRules.onValidate = [this](int c, int r, QString& t) {
        return Rtn_AdvStringGridCellValidate(c, r, t);
    };
    m_routes.setRules(&m_routeRules);

    // Only the name column of a group row is editable.
    m_groupRules.onCanEdit = [this](int c, int r) {
        return configEdit(m_ctx) && c == 1 && r >= 1 && r < m_groups.rowCount();
    };
    m_groupRules.onValidate = [this](int c, int, QString& t) {
        const CellCheck check = checkGroupCell(c, t);
        // When the comma message box is shown, the result carries no message of its own.
        if (check.commaBox) showCommaRefused(m_ctx);
        return ValidateResult{check.accept, check.commaBox ? QString() : check.message, QString()};
    };
    // Editing a name notifies the listener through groupNamesChanged.
    m_groupRules.onCellEdited = [this](int c, int) { RtnGrp_AdvStringGridCellValidate(c); };
    // Moving to another group row filters the routes to it; the move is never refused.
    m_groupRules.onRowChanging = [this](int, int to) { return RtnGrp_AdvStringGridRowChanging(to); };
    m_groups.setRules(&m_groupRules);
}

bool TRouteTable::RtnInit_TeButtonClick() {
    // The field table comes from the installed ini folder; each row names one field and its ID,
    // and the row's index becomes that field's column.
    const QString path = installedPath(m_ctx, QStringLiteral("ini"), QStringLiteral("Rtn_FieldsIDTbl.csv"));
    QList<FieldRow> rows;
    if (!readFieldTable(m_ctx, path, rows, false)) return false;
    QVector<int> sys(kMaxFieldId + 1, -1);
    m_fieldNames.clear();
    m_fieldIds.clear();
    for (int i = 0; i < rows.size(); ++i) {
        // IDs above kMaxFieldId get no column mapping but still appear in the export header; when
        // an ID repeats, the later row wins.
        if (rows[i].id <= kMaxFieldId) sys[rows[i].id] = i;
        m_fieldNames << rows[i].name;
        m_fieldIds << rows[i].id;
    }
    // Every ID from IdRouteID to IdSendRule must be present; on a gap the call fails and
    // m_sysField stays as it was, though m_fieldNames and m_fieldIds already hold the new table.
    for (int id = IdRouteID; id <= IdSendRule; ++id) {
        if (sys[id] < 0) {
            if (m_ctx.ui)
                m_ctx.ui->error(TextFill::fill(str(m_ctx, Txt::FieldIsMissing), path, QString::number(id)));
            return false;
        }
    }
    m_sysField = sys;
    // One grid column per field-table row, so the row indexes stored in m_sysField are valid
    // columns.
    m_routes.setColCount(int(rows.size()));
    applyLanguage();
    // The route number and group name are hidden with width 0; both are regenerated on save and
    // not editable.
    m_routes.setColWidth(fieldCol(IdRouteID), 0);
    m_routes.setColWidth(fieldCol(IdGrpName), 0);
    return true;
}

void TRouteTable::applyLanguage() {
    // Headers go to columns 0 to 5 by position, not by field ID.
    for (int c = 0; c < m_routes.colCount() && c < 6; ++c)
        m_routes.setCell(c, 0, str(m_ctx, kHeaderKeys[c]));
    m_groups.setCell(0, 0, str(m_ctx, Txt::Group655));
    m_groups.setCell(1, 0, str(m_ctx, Txt::GroupName656));
}

QString TRouteTable::defaultsPath() const {
    return installedPath(m_ctx, QStringLiteral("ini"), QStringLiteral("Rtn_Def.csv"));
}

bool TRouteTable::RTN_LoadCsv(const QString& vFilename, const QString& vCodePage) {
    // An empty code page means the library's.
    const QString codePage = vCodePage.isEmpty() ? TextFile::libraryCodePage() : vCodePage;
    FieldFile source;
    if (!source.load(m_ctx, vFilename, codePage)) return false;
    // A file with no route rows is replaced by the defaults file, read with the installed code
    // page into the same FieldFile; a failed read of either returns false.
    if (routeRowCount(source.rows) == 0 && !source.load(m_ctx, defaultsPath(), kInstalledCodePage))
        return false;
    // m_source changes only after a successful read, so a failure keeps the previous source.
    m_source = std::move(source);
    // Fields are bound against the new source before any row is copied.
    if (!RTN_initCsvFieldsTbl()) return false;
    return RtnLoad_ButtonClick();
}

bool TRouteTable::RTN_initCsvFieldsTbl() {
    return m_source.bindFields(m_ctx, kMaxFieldId);
}

bool TRouteTable::RTN_CSV2VARRecord(TRoute_TYPE& vRecord, int vRow) {
    auto field = [&](int id) { return m_source.field(id, vRow); };
    int number = 0;
    // The route number must be a whole number; otherwise an error names the field and row, routeID
    // is cleared, and RtnLoad_ButtonClick stops the whole load.
    if (!toInt(field(IdRouteID), number)) {
        m_source.showBadField(m_ctx, Txt::RouteNumberIsNot, IdRouteID, vRow);
        vRecord.routeID.clear();
        return false;
    }
    vRecord.routeID = field(IdRouteID);
    vRecord.routeGrpID = field(IdGrpID);
    vRecord.routeGrpName = field(IdGrpName);
    vRecord.routeCode = field(IdCode);
    // Direction and sending rule are both taken only when the source has the direction field;
    // without it both are empty, whatever the sending-rule field holds.
    if (!m_source.hasField(IdDirect)) {
        vRecord.routeDirect.clear();
        vRecord.routeSendRule.clear();
    } else {
        vRecord.routeDirect = field(IdDirect);
        vRecord.routeSendRule = field(IdSendRule);
    }
    return true;
}

void TRouteTable::RTN_varRecord2sysGrid(const TRoute_TYPE& vRecord, int vRow, TStringGrid& vGrid) const {
    // Each value goes to the column bound to its field ID, so the grid's column order follows the
    // field table.
    vGrid.setCell(fieldCol(IdRouteID), vRow, vRecord.routeID);
    vGrid.setCell(fieldCol(IdGrpID), vRow, vRecord.routeGrpID);
    vGrid.setCell(fieldCol(IdGrpName), vRow, vRecord.routeGrpName);
    vGrid.setCell(fieldCol(IdCode), vRow, vRecord.routeCode);
    vGrid.setCell(fieldCol(IdDirect), vRow, vRecord.routeDirect);
    vGrid.setCell(fieldCol(IdSendRule), vRow, vRecord.routeSendRule);
}

bool TRouteTable::RtnLoad_ButtonClick() {
    m_routes.beginUpdate();
    // The filter of an earlier group selection is dropped first, so the resize and clearing below
    // reach every row.
    m_routes.clearFilter();
    // Sized for every source row, then cut to the rows actually placed.
    m_routes.setRowCount(m_source.rows.rowCount());
    m_routes.clearRows(1);
    int placed = 0;
    bool stopped = false;
    QList<int> badGroups;
    for (int r = 1; r < m_source.rows.rowCount(); ++r) {
        if (isBlankRow(m_source.rows.rowTexts(r))) continue;
        TRoute_TYPE record;
        if (!RTN_CSV2VARRecord(record, r)) {
            stopped = true;
            break;
        }
        // A route outside the 64 groups could be neither shown nor saved.
        int g = 0;
        if (!toInt(record.routeGrpID, g) || g < 1 || g > kGroupCount) {
            // Such lines are remembered by file line and skipped without stopping the load.
            badGroups << m_source.line(r);
            continue;
        }
        // Normalises the group to plain number text, so "07" becomes "7" and matches the group
        // grid's keys used for filtering, export and names.
        record.routeGrpID = QString::number(g);
        // Routes are renumbered 1, 2, 3 in the order they are placed, whatever numbers the file
        // held.
        record.routeID = QString::number(++placed);
        RTN_varRecord2sysGrid(record, placed, m_routes);
    }
    m_routes.setRowCount(placed + 1);
    m_routes.setColWidth(fieldCol(IdRouteID), 0);
    m_routes.setColWidth(fieldCol(IdGrpName), 0);
    m_routes.endUpdate();
    // A bad route number stops here: routes placed before it stay in the grid, and the group names
    // are not rebuilt.
    if (stopped) return false;

    m_groups.beginUpdate();
    m_groups.setCell(0, 0, str(m_ctx, Txt::Group));
    m_groups.setCell(1, 0, str(m_ctx, Txt::GroupName));
    const int grpCol = fieldCol(IdGrpID), nameCol = fieldCol(IdGrpName);
    // A group's name comes from its first route row; a group with no route gets an empty name.
    for (int g = 1; g <= kGroupCount; ++g) {
        m_groups.setCell(0, g, QString::number(g));
        QString name;
        const QString key = QString::number(g);
        for (int r = 1; r < m_routes.rowCount(); ++r) {
            if (m_routes.cell(grpCol, r) == key) {
                name = m_routes.cell(nameCol, r);
                break;
            }
        }
        m_groups.setCell(1, g, name);
    }
    m_groups.endUpdate();
    // Selects group 1 and filters the routes to it, as a row change in the group grid would.
    m_groups.setCursor(m_groups.curCol(), 1);
    RtnGrp_AdvStringGridRowChanging(1);

    // Bad group lines are reported only after both grids are complete.
    if (!badGroups.isEmpty() && m_ctx.ui)
        m_ctx.ui->error(linesMessage(m_source.path, str(m_ctx, Txt::RouteGroupNumberNot), badGroups));
    return true;
}

void TRouteTable::RtnExport_ButtonClick() {
    m_memo.clear();
    const int grpCol = fieldCol(IdGrpID), codeCol = fieldCol(IdCode);
    int i = 0, lastGroup = -1;
    // Routes are written group by group from 1 to kGroupCount, each group's routes in grid order,
    // and routes without a code are skipped.
    for (int g = 1; g <= kGroupCount; ++g) {
        const QString key = QString::number(g);
        for (int r = 1; r < m_routes.rowCount(); ++r) {
            if (m_routes.cell(grpCol, r) != key || m_routes.cell(codeCol, r).isEmpty()) continue;
            // The name goes only on the first written route of a group, and numbering runs across
            // all groups: two coded routes of group 3 named North, written first, give
            // "1,3,North,..." and "2,3,,...".
            const QString name = g != lastGroup ? groupName(g) : QString();
            // Data lines always carry these six fields in this order, whatever order the field
            // table gave the grid's columns.
            m_memo << QStringList{QString::number(++i),
                                  key,
                                  name,
                                  m_routes.cell(codeCol, r),
                                  m_routes.cell(fieldCol(IdDirect), r),
                                  m_routes.cell(fieldCol(IdSendRule), r)}
                          .join(QLatin1Char(','));
            lastGroup = g;
        }
    }
    QStringList header;
    for (int f = 0; f < m_fieldNames.size(); ++f)
        header << QStringLiteral("%1_%2").arg(m_fieldNames[f]).arg(m_fieldIds[f], 3, 10, QLatin1Char('0'));
    // The header is added last, in front of the data lines.
    m_memo.prepend(header.join(QLatin1Char(',')));
}

bool TRouteTable::saveCsv(const QString& vFilename) {
    RtnExport_ButtonClick();
    return writeLines(m_ctx, vFilename, m_memo, TextFile::libraryCodePage());
}

bool TRouteTable::TeSpeedButton3Click() {
    if (!configEdit(m_ctx)) return false;
    const int groupRow = m_groups.curRow();
    // The group is the number text in column 0 of the current group row; with no valid row it is
    // empty.
    const QString group = groupRow >= 1 && groupRow <= kGroupCount ? m_groups.cell(0, groupRow) : QString();
    const int buttons = IUserInterface::Ok | IUserInterface::Cancel;
    // The row count includes the header, so the table is full once it holds kMaxRoutes routes.
    if (m_routes.rowCount() > kMaxRoutes) {
        if (m_ctx.ui)
            m_ctx.ui->messageBox(IUserInterface::MsgKind::Error, str(m_ctx, Txt::RouteTableIsFull3072Routes),
                                 QString(), buttons);
        return false;
    }
    if (group.isEmpty()) {
        if (m_ctx.ui)
            m_ctx.ui->messageBox(IUserInterface::MsgKind::Error, str(m_ctx, Txt::SelectRouteGroupFirst),
                                 QString(), buttons);
        return false;
    }
    const int row = m_routes.appendRow();
    // The new route belongs to the selected group, and the cursor goes to its code column.
    m_routes.setCell(fieldCol(IdGrpID), row, group);
    m_routes.setCursor(fieldCol(IdCode), row);
    return true;
}

bool TRouteTable::TeSpeedButton4Click() {
    const int row = m_routes.curRow();
    // Needs the configuration right and a current route row; any route row can be removed, the
    // last one too.
    if (!configEdit(m_ctx) || row < 1 || row >= m_routes.rowCount()) return false;
    m_routes.removeRow(row);
    return true;
}

bool TRouteTable::tefxButton9Click() {
    if (!configEdit(m_ctx)) return false;
    // Without a user interface the defaults are restored without asking.
    if (m_ctx.ui &&
        m_ctx.ui->messageBox(IUserInterface::MsgKind::Warning, str(m_ctx, Txt::RestoreDefaultRoutesThe),
                             QString(), IUserInterface::Yes | IUserInterface::No) == IUserInterface::No)
        return false;
    // Restoring goes through RTN_LoadCsv with the installed code page, and group names are
    // announced as changed whatever the result.
    const bool ok = RTN_LoadCsv(defaultsPath(), kInstalledCodePage);
    groupNamesChanged();
    return ok;
}

bool TRouteTable::RtnGrp_AdvStringGridRowChanging(int vNewRow) {
    // Rows outside the group rows are allowed without touching the filter.
    if (vNewRow < 1 || vNewRow >= m_groups.rowCount()) return true;
    // Shows only routes whose group cell equals the group's number text.
    m_routes.setFilter({{fieldCol(IdGrpID), m_groups.cell(0, vNewRow)}}, true);
    const QVector<int> shown = m_routes.visibleRows();
    // The cursor goes to the second entry of visibleRows when there is one, otherwise to row 0.
    m_routes.setCursor(m_routes.curCol(), shown.size() > 1 ? shown[1] : 0);
    return true;
}

void TRouteTable::RtnGrp_AdvStringGridCellValidate(int vCol) {
    // Only the name column notifies the listener.
    if (vCol == 1) groupNamesChanged();
}

void TRouteTable::groupNamesChanged() {
    // Does nothing when no listener is set.
    if (m_groupNamesChanged) m_groupNamesChanged();
}

TGridProblems TRouteTable::unsavedRows() const {
    // The file holds routes that have a code, and a group's name only on its first such route.
    TGridProblems out;
    const int grpCol = fieldCol(IdGrpID), codeCol = fieldCol(IdCode);
    const int dirCol = fieldCol(IdDirect), ruleCol = fieldCol(IdSendRule);
    // Without a bound group or code column there is nothing to compare.
    if (grpCol < 0 || codeCol < 0) return out;
    QSet<QString> groupsWithCode;
    for (int r = 1; r < m_routes.rowCount(); ++r) {
        // Routes with a code are saved, and their groups carry their names into the file.
        if (!m_routes.cell(codeCol, r).isEmpty()) {
            groupsWithCode.insert(m_routes.cell(grpCol, r));
            continue;
        }
        const QString typed = (dirCol >= 0 ? m_routes.cell(dirCol, r) : QString()) +
                              (ruleCol >= 0 ? m_routes.cell(ruleCol, r) : QString());
        // A route without a code is dropped by the export, so it is reported only when its
        // direction or sending rule holds text.
        if (typed.trimmed().isEmpty()) continue;
        out << TRoutingProblem{
            QStringLiteral("Rtn_AdvStringGrid"), r, codeCol,
            TLanguage_Pack::formatText(str(m_ctx, Txt::ThisRouteOfRoute), {m_routes.cell(grpCol, r)})};
    }
    for (int g = 1; g <= kGroupCount && g < m_groups.rowCount(); ++g) {
        const QString name = m_groups.cell(1, g);
        // A group's name is saved only with a coded route of that group, so a named group without
        // one is reported.
        if (name.trimmed().isEmpty() || groupsWithCode.contains(QString::number(g))) continue;
        out << TRoutingProblem{
            QStringLiteral("RtnGrp_AdvStringGrid"), g, 1,
            TLanguage_Pack::formatText(str(m_ctx, Txt::RouteGroupHasNo), {QString::number(g), name})};
    }
    return out;
}

QString TRouteTable::groupName(int g) const {
    // A number outside 1 to kGroupCount gives empty text.
    return g >= 1 && g <= kGroupCount ? m_groups.cell(1, g) : QString();
}

QString TRouteTable::codeKey(const QString& code) const {
    qsizetype n = code.size();
    // Trailing upper-case X characters are dropped: "12XX" gives "12", so "12X" and "12" count as
    // the same code.
    while (n > 0 && code[n - 1] == QLatin1Char('X'))
        --n;
    return code.left(n);
}

TRouteTable::CellCheck TRouteTable::checkRouteCell(int col, int row, const QString& text,
                                                   const TCellTextMap<QVector<int>>* codeRows) const {
    const int codeCol = fieldCol(IdCode);
    // The comma check comes first and only for the direction, code and sending-rule columns;
    // commaBox tells the caller to show the comma message box.
    if ((col == fieldCol(IdDirect) || col == codeCol || col == fieldCol(IdSendRule)) && breaksPlainCsv(text))
        return {false, commaRefusedText(), true};
    if (const QString why = CellText::refusal(text); !why.isEmpty()) return {false, why, false};
    // A group must be a whole number from 1 to kGroupCount.
    if (col == fieldCol(IdGrpID)) {
        int g = 0;
        if (!toInt(text, g) || g < 1 || g > kGroupCount)
            return {false, str(m_ctx, Txt::RouteGroupNumberMust), false};
    }
    if (col == codeCol && !text.isEmpty()) {
        // Length is checked before the duplicate search.
        if (text.size() > kMaxCodeLength) return {false, str(m_ctx, Txt::RouteCodeMayHold), false};
        // The typed code is upper-cased before its trailing X characters are dropped.
        const QString key = codeKey(text.toUpper());
        // The whole-table check looks the key up among every row's keys, worked out once.
        QVector<int> candidates;
        // With the map only rows whose key matches are candidates; without it every route row is.
        if (codeRows) {
            if (const auto it = codeRows->find(key); it != codeRows->end()) candidates = it->second;
        } else {
            for (int r = 1; r < m_routes.rowCount(); ++r)
                candidates << r;
        }
        for (int r : candidates) {
            const QString other = m_routes.cell(codeCol, r);
            // The row itself and rows without a code are skipped; the first other match ends the
            // check.
            if (r == row || other.isEmpty() || codeKey(other) != key) continue;
            const QString group = m_routes.cell(fieldCol(IdGrpID), r);
            int g = 0;
            // The other route's group name comes from the group grid when its group is a number,
            // else from its own name column.
            const QString name = toInt(group, g) ? groupName(g) : m_routes.cell(fieldCol(IdGrpName), r);
            const QStringList lines{
                str(m_ctx, Txt::DuplicateRouteCode), str(m_ctx, Txt::RouteWithSameCodeExists),
                fill(str(m_ctx, Txt::RouteGroup492), {group}), fill(str(m_ctx, Txt::GroupName493), {name}),
                fill(str(m_ctx, Txt::RouteCode), {other})};
            // The refusal lists the other route's group, name and code on separate lines.
            return {false, lines.join(QLatin1Char('\n')), false};
        }
    }
    return {};
}

TRouteTable::CellCheck TRouteTable::checkGroupCell(int col, const QString& text) const {
    // Only the name column is checked; the number column always passes.
    if (col == 1 && breaksPlainCsv(text)) return {false, commaRefusedText(), true};
    if (const QString why = CellText::refusal(text); col == 1 && !why.isEmpty()) return {false, why, false};
    return {};
}

ValidateResult TRouteTable::Rtn_AdvStringGridCellValidate(int vCol, int vRow, QString& vText) {
    // The code is upper-cased in the cell text itself, so the stored code matches the checked one.
    if (vCol == fieldCol(IdCode)) vText = vText.toUpper();
    const CellCheck check = checkRouteCell(vCol, vRow, vText);
    if (check.commaBox) {
        showCommaRefused(m_ctx);
        return {false, QString(), QString()};
    }
    return {check.accept, check.message, QString()};
}

bool TRouteTable::canEditRoute(int col, int row) const {
    // The route number and group name columns are regenerated on load and save, so they are not
    // editable.
    return configEdit(m_ctx) && row >= 1 && row < m_routes.rowCount() && col >= 0 &&
           col < m_routes.colCount() && col != fieldCol(IdRouteID) && col != fieldCol(IdGrpName);
}

EditorSpec TRouteTable::routeEditor(int col, int) const {
    EditorSpec edit;
    // The group column gets a combo of the numbers 1 to kGroupCount; other columns get a default
    // EditorSpec.
    if (col == fieldCol(IdGrpID)) {
        edit.kind = EditorKind::Combo;
        for (int g = 1; g <= kGroupCount; ++g)
            edit.items << QString::number(g);
    }
    return edit;
}

TRoutingProblems TRouteTable::validateAll() const {
    TRoutingProblems problems;
    // Only the group, code, direction and sending-rule columns are checked.
    const QVector<int> cols{fieldCol(IdGrpID), fieldCol(IdCode), fieldCol(IdDirect), fieldCol(IdSendRule)};
    TCellTextMap<QVector<int>> codeRows;
    const int codeCol = fieldCol(IdCode);
    // Rows are grouped by code key once, so each code check looks only at matching rows; both rows
    // of a duplicate pair are then reported.
    for (int r = 1; r < m_routes.rowCount() && codeCol >= 0; ++r)
        if (!m_routes.cell(codeCol, r).isEmpty()) codeRows[codeKey(m_routes.cell(codeCol, r))].append(r);
    for (int r = 1; r < m_routes.rowCount(); ++r) {
        for (int c : cols) {
            const CellCheck check = checkRouteCell(c, r, m_routes.cell(c, r), &codeRows);
            if (!check.accept)
                problems << TRoutingProblem{QStringLiteral("Rtn_AdvStringGrid"), r, c, check.message};
        }
    }
    // Every group row's name is checked, without showing anything.
    for (int g = 1; g <= kGroupCount; ++g) {
        const CellCheck check = checkGroupCell(1, m_groups.cell(1, g));
        if (!check.accept)
            problems << TRoutingProblem{QStringLiteral("RtnGrp_AdvStringGrid"), g, 1, check.message};
    }
    return problems;
}

TTableDescriptor TRouteTable::describe() {
    TGridDescriptor groups{QStringLiteral("RtnGrp_AdvStringGrid"), QStringLiteral("groups"),
                           Txt::RoutesGroups, &m_groups};
    groups.key = {0};
    groups.presence = {1};
    groups.fields = {1};
    TGridDescriptor routes{QStringLiteral("Rtn_AdvStringGrid"), {}, 0, &m_routes};
    // A route is matched by its group and code together.
    routes.key = {fieldCol(IdGrpID), fieldCol(IdCode)};
    routes.presence = {fieldCol(IdCode)};
    // The file renumbers the routes and names the group from the group grid.
    routes.skip = {fieldCol(IdRouteID), fieldCol(IdGrpName)};
    // Columns are named by the field ID bound to them in m_sysField.
    routes.fieldName = [this](int col) { return fieldIdNameOfCol(m_sysField, col); };
    TTableDescriptor d{QStringLiteral("Rtn.csv"), Txt::Routes, {groups, routes}, QStringLiteral("routes")};
    using M = TLibraryFileRow::Missing;
    using S = TLibraryFileRow::OnSwitch;
    d.files = {{2, "Rtn.csv", "rtn.csv", M::Keep, M::Mandatory, 579, false, S::Slot, "rtn.csv", "rtn.csv", true, 1, "rtn.csv", false}};
    d.page = {QStringLiteral("TabSheet_Rtn"), Txt::Routes, 2};
    return d;
}
