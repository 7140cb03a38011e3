/*
 * Keeps the service classes in two grids. The class grid has one row per class: its number, name,
 * default permit and four switches. The entry grid has kEntryCount rows per class, and each names
 * a route group and carries a permit switch and four more. SrvInit_TeButtonClick must run first:
 * it maps field IDs to entry-grid columns in m_sysField and prefills every entry row with its
 * class and entry numbers. SRV_LoadCsv reads a file into m_source, binds its columns and fills
 * both grids, and SrvExport_ButtonClick writes them back into m_memo. Selecting a class row
 * filters the entry grid to that class, and group names come from the IRouteGroupNames given at
 * construction.
 */
#include "TSrvClassTable.h"

#include "TLanguage_Pack.h"
#include "TextFill.h"
#include "TextKeys.h"

#include "CellText.h"

#include "IUserInterface.h"
#include "RoutingUtil.h"
#include "TextFile.h"

#include <QHash>

using namespace RoutingUtil;

namespace {
// Field IDs that each need their own entry-grid column before the field table is accepted.
const int kRequiredIds[] = {TSrvClassTable::IdClass,    TSrvClassTable::IdName,  TSrvClassTable::IdGroup,
                            TSrvClassTable::IdMask,     TSrvClassTable::IdEntry, TSrvClassTable::IdDefault,
                            TSrvClassTable::IdGroupName};
// The column order of every line of the service file; the export writes both its header and its
// fields in this order.
const int kFileOrder[] = {TSrvClassTable::IdClass, TSrvClassTable::IdName, TSrvClassTable::IdEntry,
                          TSrvClassTable::IdGroup, TSrvClassTable::IdMask, TSrvClassTable::IdDefault};
// Widths of the class grid's seven columns: number, name, default permit and the four switches.
const int kClassWidths[] = {80, 100, 80, 60, 60, 60, 60};
const int kSwitchHeaderKeys[] = {Txt::Control1, Txt::Control2, Txt::Control3,
                                 Txt::Control4}; // switches 1 to 4

} // namespace

TSrvClassTable::TSrvClassTable(TTableContext& ctx, const IRouteGroupNames* groups)
    : m_ctx(ctx), m_groupNames(groups), m_entries(1, 1), m_classes(7, kClassCount + 1) {
    // Every field ID maps to -1 until the field table has been read, so fieldCol gives -1 and the
    // entry rules match no column.
    m_sysField = QVector<int>(kMaxFieldId + 1, -1);

    m_entryRules.onCanEdit = [this](int c, int r) { return canEditEntry(c, r); };
    m_entryRules.onEditor = [this](int c, int r) { return Srv_AdvStringGridGetEditorType(c, r); };
    m_entryRules.onValidate = [this](int c, int r, QString& t) {
        return Srv_AdvStringGridCellValidate(c, r, t);
    };
    // The group name column of the data rows is coloured as information, because it only mirrors
    // the route table's name.
    m_entryRules.onCellColor = [this](int c, int r) {
        return r > 0 && c == fieldCol(IdGroupName) ? TColors::Info : TColors::Default;
    };
    m_entries.setRules(&m_entryRules);

    m_classRules.onCanEdit = [this](int c, int r) { return canEditClass(c, r); };
    m_classRules.onEditor = [this](int c, int r) { return SrvClass_AdvStringGridGetEditorType(c, r); };
    m_classRules.onValidate = [this](int c, int r, QString& t) {
        return SrvClass_AdvStringGridCellValidate(c, r, t);
    };
    // Moving to another class row refilters the entry grid; it always returns true, so the move is
    // never refused.
    m_classRules.onRowChanging = [this](int, int to) { return SrvClass_AdvStringGridRowChanging(to); };
    m_classes.setRules(&m_classRules);
}

bool TSrvClassTable::SrvInit_TeButtonClick() {
    const QString path = installedPath(m_ctx, QStringLiteral("ini"), QStringLiteral("Srv_FieldsIDTbl.csv"));
    QList<FieldRow> rows;
    if (!readFieldTable(m_ctx, path, rows, true)) return false;
    // The grid gets four columns beyond the field rows: the header column count and three more for
    // the switches.
    const int cols = int(rows.size()) + 4; // the field rows, the header row, and three more columns
    QVector<int> sys(kMaxFieldId + 1, -1);
    // A row with an ID above kMaxFieldId or a column past the grid is dropped, so that ID stays at
    // -1 and fails the check below.
    for (const FieldRow& f : rows)
        if (f.id <= kMaxFieldId && f.gridCol < cols) sys[f.id] = f.gridCol;
    // Every field needs its column, and the five switches need theirs after the column of field 4.
    QVector<int> used;
    bool ok = true;
    // The used list catches two required fields given the same column; a missing field fails
    // through its -1.
    for (int id : kRequiredIds) {
        if (sys[id] < 0 || used.contains(sys[id])) ok = false;
        used << sys[id];
    }
    // The mask column's following kSwitchCount - 1 columns must exist and must not be taken by any
    // required field.
    for (int k = 1; ok && k < kSwitchCount; ++k)
        if (sys[IdMask] + k >= cols || used.contains(sys[IdMask] + k)) ok = false;
    // On refusal, m_sysField, the field names and both grids keep what they had before.
    if (!ok) {
        if (m_ctx.ui) m_ctx.ui->error(TextFill::fill(str(m_ctx, Txt::FieldTableLacksFieldsOrColumns), path));
        return false;
    }
    m_sysField = sys;
    m_fieldIds.clear();
    m_fieldNames.clear();
    for (const FieldRow& f : rows) {
        m_fieldIds << f.id;
        m_fieldNames << f.name;
    }

    m_entries.beginUpdate();
    // One row per entry of every class, plus the header row.
    m_entries.setSize(cols, kClassCount * kEntryCount + 1);
    m_entries.clear();
    for (const FieldRow& f : rows)
        m_entries.setCell(f.gridCol, 0, f.name);
    m_entries.setCell(fieldCol(IdGroup), 0, str(m_ctx, Txt::SrvRouteGroupHeader));
    m_entries.setCell(fieldCol(IdEntry), 0, str(m_ctx, Txt::SrvEntryHeader));
    m_entries.setCell(permitCol(0), 0, str(m_ctx, Txt::Permit));
    for (int k = 1; k < kSwitchCount; ++k)
        m_entries.setCell(permitCol(k), 0, str(m_ctx, kSwitchHeaderKeys[k - 1]));
    m_entries.setCell(fieldCol(IdGroupName), 0, str(m_ctx, Txt::SrvGroupNameHeader));
    m_entries.setColWidth(fieldCol(IdGroupName), 100);
    // The class, name and default columns get width 0: the name and default are edited in the
    // class grid, and the class column only serves the filter.
    for (int id : {IdClass, IdName, IdDefault})
        m_entries.setColWidth(fieldCol(id), 0);
    // These class and entry numbers stay in place through every load. Loading picks a row by them,
    // and the export and filter compare against them.
    for (int c = 1; c <= kClassCount; ++c) {
        for (int e = 1; e <= kEntryCount; ++e) {
            m_entries.setCell(fieldCol(IdClass), entryRow(c, e), QString::number(c));
            m_entries.setCell(fieldCol(IdEntry), entryRow(c, e), QString::number(e));
        }
    }
    // The grid starts out showing only the entries of class 1.
    m_entries.setFilter({{fieldCol(IdClass), QStringLiteral("1")}}, true);
    m_entries.endUpdate();

    m_classes.beginUpdate();
    m_classes.setSize(7, kClassCount + 1);
    m_classes.setFixedCols(1);
    for (int c = 0; c < 7; ++c)
        m_classes.setColWidth(c, kClassWidths[c]);
    m_classes.setCell(0, 0, str(m_ctx, Txt::Class));
    m_classes.setCell(1, 0, str(m_ctx, Txt::ClassName));
    m_classes.setCell(2, 0, str(m_ctx, Txt::DefaultPermit));
    // The class grid puts switches 1 to 4 in columns 3 to 6, after the default permit in column 2.
    for (int k = 1; k < kSwitchCount; ++k)
        m_classes.setCell(2 + k, 0, str(m_ctx, kSwitchHeaderKeys[k - 1]));
    for (int c = 1; c <= kClassCount; ++c)
        m_classes.setCell(0, c, QString::number(c));
    m_classes.endUpdate();
    return true;
}

void TSrvClassTable::applyLanguage() {
    const int keys[] = {
        Txt::Class660,       Txt::ClassName661, Txt::DefaultPermit662,  Txt::SrvRouteGroupHeader,
        Txt::SrvEntryHeader, Txt::Permit,       Txt::SrvGroupNameHeader};
    // This loop writes the headers by their default positions. When the field table is known, the
    // block below writes them again at their real columns.
    for (int c = 0; c < 7 && c < m_entries.colCount(); ++c)
        m_entries.setCell(c, 0, str(m_ctx, keys[c]));
    if (fieldCol(IdMask) >= 0) {
        m_entries.setCell(fieldCol(IdGroup), 0, str(m_ctx, Txt::SrvRouteGroupHeader));
        m_entries.setCell(fieldCol(IdEntry), 0, str(m_ctx, Txt::SrvEntryHeader));
        m_entries.setCell(permitCol(0), 0, str(m_ctx, Txt::Permit));
        m_entries.setCell(fieldCol(IdGroupName), 0, str(m_ctx, Txt::SrvGroupNameHeader));
        for (int k = 1; k < kSwitchCount; ++k)
            m_entries.setCell(permitCol(k), 0, str(m_ctx, kSwitchHeaderKeys[k - 1]));
    }
    for (int c = 0; c < 3; ++c)
        m_classes.setCell(c, 0, str(m_ctx, keys[c]));
    for (int k = 1; k < kSwitchCount; ++k)
        m_classes.setCell(2 + k, 0, str(m_ctx, kSwitchHeaderKeys[k - 1]));
}

QString TSrvClassTable::defaultsPath() const {
    return installedPath(m_ctx, QStringLiteral("ini"), QStringLiteral("Srv_Def.csv"));
}

bool TSrvClassTable::SRV_LoadCsv(const QString& vFilename, const QString& vCodePage) {
    FieldFile source;
    // The file is read into a local first, so a failed read leaves m_source as it was.
    if (!source.load(m_ctx, vFilename, vCodePage.isEmpty() ? TextFile::libraryCodePage() : vCodePage))
        return false;
    m_source = std::move(source);
    if (!SRV_initCsvFieldsTbl()) return false;
    const bool ok = SrvLoad_ButtonClick();
    // Group names are refreshed even when the load stopped early, so that the entries already
    // written show their names.
    SRV_refreshRtnGrpName_All();
    return ok;
}

bool TSrvClassTable::SRV_initCsvFieldsTbl() {
    return m_source.bindFields(m_ctx, kMaxFieldId);
}

bool TSrvClassTable::Srv_CSV2VARRecord(TSrvClass_TYPE& vRecord, int vRow) {
    auto field = [&](int id) { return m_source.field(id, vRow); };
    vRecord = TSrvClass_TYPE();
    int number = 0;
    // A class number that does not parse stops the whole load, not just this line.
    if (!toInt(field(IdClass), number)) {
        m_source.showBadField(m_ctx, Txt::ServiceClassNumberIs, IdClass, vRow);
        return false;
    }
    vRecord.srvClassID = field(IdClass);
    vRecord.srvClassName = field(IdName);
    vRecord.routeClass = field(IdEntry);
    vRecord.routeGrpID = field(IdGroup);
    // Each bit of the mask sets one switch, starting from the permit. For example, mask 5 (binary
    // 101) allows the permit and switch 2 and denies the others; a mask that does not parse counts
    // as 0, which denies all five.
    const int mask = toIntOr0(field(IdMask));
    QString* switches[] = {&vRecord.routePermitCtrl, &vRecord.routeCtrl_1, &vRecord.routeCtrl_2,
                           &vRecord.routeCtrl_3, &vRecord.routeCtrl_4};
    for (int k = 0; k < kSwitchCount; ++k)
        *switches[k] = str(m_ctx, (mask >> k) & 1 ? Txt::Allowed465 : Txt::Denied466);
    vRecord.defaultRouteCtrl = field(IdDefault);
    return true;
}

void TSrvClassTable::Srv_varRecord2sysGrid(const TSrvClass_TYPE& vRecord, int vRow,
                                           TStringGrid& vGrid) const {
    // The class column is not written: the row was already picked by class and entry, and its
    // number was prefilled.
    vGrid.setCell(fieldCol(IdName), vRow, vRecord.srvClassName);
    vGrid.setCell(fieldCol(IdEntry), vRow, vRecord.routeClass);
    vGrid.setCell(fieldCol(IdGroup), vRow, vRecord.routeGrpID);
    const QString switches[] = {vRecord.routePermitCtrl, vRecord.routeCtrl_1, vRecord.routeCtrl_2,
                                vRecord.routeCtrl_3, vRecord.routeCtrl_4};
    for (int k = 0; k < kSwitchCount; ++k)
        vGrid.setCell(permitCol(k), vRow, switches[k]);
    vGrid.setCell(fieldCol(IdDefault), vRow, vRecord.defaultRouteCtrl);
}

bool TSrvClassTable::SrvLoad_ButtonClick() {
    m_entries.beginUpdate();
    // The filter is dropped here, and SrvClass_AdvStringGridRowChanging sets it again at the end
    // of the load.
    m_entries.clearFilter();
    // Only the class and entry numbers survive from the previous library.
    for (int r = 1; r < m_entries.rowCount(); ++r)
        for (int c = 0; c < m_entries.colCount(); ++c)
            if (c != fieldCol(IdClass) && c != fieldCol(IdEntry)) m_entries.setCell(c, r, QString());

    // These are indexed by class number from 1 to kClassCount; index 0 is unused.
    QVector<bool> seen(kClassCount + 1, false);
    QStringList names(kClassCount + 1), masks(kClassCount + 1);
    QList<int> badLines, replaced;
    QHash<int, int> lineOf; // entry row -> file line
    bool stopped = false;
    for (int r = 1; r < m_source.rows.rowCount(); ++r) {
        // Blank lines are skipped and are not reported.
        if (isBlankRow(m_source.rows.rowTexts(r))) continue;
        TSrvClass_TYPE record;
        if (!Srv_CSV2VARRecord(record, r)) {
            stopped = true;
            break;
        }
        // A class or entry out of range would land on another class's entry.
        int c = 0, e = 0;
        if (!toInt(record.srvClassID, c) || c < 1 || c > kClassCount || !toInt(record.routeClass, e) ||
            e < 1 || e > kEntryCount) {
            badLines << m_source.line(r);
            continue;
        }
        // Numbers are written back in plain form, so "03" becomes "3" and matches the prefilled
        // class and entry numbers.
        record.srvClassID = QString::number(c);
        record.routeClass = QString::number(e);
        // A second line for a class's entry replaces the first.
        if (lineOf.contains(entryRow(c, e))) replaced << lineOf.value(entryRow(c, e));
        lineOf.insert(entryRow(c, e), m_source.line(r));
        Srv_varRecord2sysGrid(record, entryRow(c, e), m_entries);
        // The writer puts the name on the class's first line, so that line names the class.
        if (!seen[c] || (names[c].isEmpty() && !record.srvClassName.isEmpty())) {
            names[c] = record.srvClassName;
            masks[c] = record.defaultRouteCtrl;
            seen[c] = true;
        }
    }
    m_entries.endUpdate();
    // On a stop, the class grid is left as it was and the entry rows already written stay.
    if (stopped) return false;

    m_classes.beginUpdate();
    // Every class row is reset, so a class that is missing from the file ends up with no name and
    // no switches.
    for (int c = 1; c <= kClassCount; ++c) {
        m_classes.setCell(0, c, QString::number(c));
        for (int col = 1; col < 7; ++col)
            m_classes.setCell(col, c, QString());
        m_classes.setCell(1, c, names[c]);
        // An unnamed class keeps its switch cells empty, and its editor then offers no items.
        if (names[c].isEmpty()) continue;
        const int mask = toIntOr0(masks[c]);
        for (int k = 0; k < kSwitchCount; ++k)
            m_classes.setCell(2 + k, c, str(m_ctx, (mask >> k) & 1 ? Txt::Allowed498 : Txt::Denied499));
    }
    m_classes.endUpdate();
    // The cursor goes to the first class, and the call refilters the entry grid to that class.
    m_classes.setCursor(m_classes.curCol(), 1);
    SrvClass_AdvStringGridRowChanging(1);

    if (!badLines.isEmpty() && m_ctx.ui)
        m_ctx.ui->error(linesMessage(m_source.path, str(m_ctx, Txt::ServiceClassNumberNot1), badLines));
    if (!replaced.isEmpty() && m_ctx.ui)
        m_ctx.ui->error(linesMessage(m_source.path, str(m_ctx, Txt::LaterLineHasSame), replaced));
    return true;
}

// Sets bit k when cell firstCol + k holds the allowed text, which reverses Srv_CSV2VARRecord. For
// example, an allowed permit and an allowed switch 2 give 1 | 4 = 5.
int TSrvClassTable::switchMask(const TStringGrid& grid, int firstCol, int row) const {
    const QString set = str(m_ctx, Txt::Allowed500);
    int mask = 0;
    for (int k = 0; k < kSwitchCount; ++k)
        if (grid.cell(firstCol + k, row) == set) mask |= 1 << k;
    return mask;
}

bool TSrvClassTable::SrvExport_ButtonClick() {
    m_memo.clear();
    // The class of the last line written, so that the class name goes only on each class's first
    // line.
    int lastClass = -1;
    for (int c = 1; c <= kClassCount; ++c) {
        const QString key = QString::number(c);
        for (int e = 1; e <= kEntryCount; ++e) {
            const int row = entryRow(c, e);
            const QString group = m_entries.cell(fieldCol(IdGroup), row);
            // An entry without a group is left out of the file, so clearing its group drops the
            // entry on save.
            if (m_entries.cell(fieldCol(IdClass), row) != key || group.isEmpty()) continue;
            // The fields follow kFileOrder: class, name, entry, group, the entry's switch mask and
            // the class's default mask.
            m_memo << QStringList{key,
                                  c != lastClass ? m_classes.cell(1, c) : QString(),
                                  m_entries.cell(fieldCol(IdEntry), row),
                                  group,
                                  QString::number(switchMask(m_entries, permitCol(0), row)),
                                  QString::number(switchMask(m_classes, 2, c))}
                          .join(QLatin1Char(','));
            lastClass = c;
        }
    }
    QStringList header;
    for (int id : kFileOrder) {
        const int i = int(m_fieldIds.indexOf(id));
        // Each header is a field name and the field ID padded to three digits; for example, ID 3
        // gives "_003". An ID missing from the field table gets no name.
        header << QStringLiteral("%1_%2")
                      .arg(i < 0 ? QString() : m_fieldNames[i])
                      .arg(id, 3, 10, QLatin1Char('0'));
    }
    m_memo.prepend(header.join(QLatin1Char(',')));
    // When only the header line was built, no class has any entry, so the user is told and false
    // is returned.
    if (m_memo.size() < 2 || m_memo.join(QString()).trimmed().isEmpty()) {
        if (m_ctx.ui)
            m_ctx.ui->messageBox(IUserInterface::MsgKind::Error, str(m_ctx, Txt::ServiceClassTableIsEmpty),
                                 QString(), IUserInterface::Yes);
        return false;
    }
    return true;
}

TGridProblems TSrvClassTable::unsavedRows() const {
    // The file keeps a class only with its entries: a name typed on a class without any is lost.
    TGridProblems out;
    for (int c = 1; c <= kClassCount && c < m_classes.rowCount(); ++c) {
        const QString name = m_classes.cell(1, c).trimmed();
        if (name.isEmpty()) continue;
        bool kept = false;
        for (int e = 1; e <= kEntryCount && !kept; ++e)
            kept = !m_entries.cell(fieldCol(IdGroup), entryRow(c, e)).isEmpty();
        if (!kept)
            out << TRoutingProblem{
                QStringLiteral("SrvClass_AdvStringGrid"), c, 1,
                TLanguage_Pack::formatText(str(m_ctx, Txt::ServiceClassHasNo), {QString::number(c), name})};
    }
    return out;
}

bool TSrvClassTable::saveCsv(const QString& vFilename) {
    // The export's result is not checked, so saving a table with no entries writes the header line
    // alone after the message box.
    SrvExport_ButtonClick();
    return writeLines(m_ctx, vFilename, m_memo, TextFile::libraryCodePage());
}

void TSrvClassTable::SRV_refreshRtnGrpName_Row(int vRow, const QString& vGrpID) {
    QString name;
    // With an empty group or no name provider, the name cell is emptied.
    if (!vGrpID.isEmpty() && m_groupNames) name = m_groupNames->groupName(toIntOr0(vGrpID));
    m_entries.setCell(fieldCol(IdGroupName), vRow, name);
}

void TSrvClassTable::SRV_refreshRtnGrpName_All() {
    // Only the rows that pass the current filter are refreshed; the other classes' rows are
    // refreshed when their class is selected.
    const QVector<int> rows = m_entries.visibleRows();
    for (int r : rows)
        if (r > 0) SRV_refreshRtnGrpName_Row(r, m_entries.cell(fieldCol(IdGroup), r));
}

bool TSrvClassTable::SrvClass_AdvStringGridRowChanging(int vNewRow) {
    // Moves to the header row, moves out of range, and moves made before the field table is read
    // are let through unchanged.
    if (vNewRow < 1 || vNewRow >= m_classes.rowCount() || fieldCol(IdClass) < 0) return true;
    m_entries.setFilter({{fieldCol(IdClass), m_classes.cell(0, vNewRow)}}, true);
    SRV_refreshRtnGrpName_All();
    const QVector<int> shown = m_entries.visibleRows();
    // shown[0] is the header row, so the cursor goes to the class's first entry row, or to row 0
    // when none is shown.
    m_entries.setCursor(m_entries.curCol(), shown.size() > 1 ? shown[1] : 0);
    return true;
}

bool TSrvClassTable::N5Click() {
    // Clears the group, permit and group name of the current entry, so the export then leaves it
    // out; the other switch columns keep their text.
    const int row = m_entries.curRow();
    if (!configEdit(m_ctx) || row < 1 || row >= m_entries.rowCount()) return false;
    m_entries.setCell(fieldCol(IdGroup), row, QString());
    m_entries.setCell(permitCol(0), row, QString());
    m_entries.setCell(fieldCol(IdGroupName), row, QString());
    return true;
}

bool TSrvClassTable::N_SrvClass_DeleteClick() {
    const int row = m_classes.curRow();
    if (!configEdit(m_ctx) || row < 1 || row >= m_classes.rowCount()) return false;
    // The class number stays, and the class's entries are not touched.
    for (int c = 1; c < 7; ++c)
        m_classes.setCell(c, row, QString());
    return true;
}

bool TSrvClassTable::tefxButton10Click() {
    if (!configEdit(m_ctx)) return false;
    // Without a user interface, no question is asked and the defaults are reloaded.
    if (m_ctx.ui && m_ctx.ui->messageBox(IUserInterface::MsgKind::Warning,
                                         str(m_ctx, Txt::RestoreDefaultServiceClassesThe), QString(),
                                         IUserInterface::Yes | IUserInterface::No) == IUserInterface::No)
        return false;
    // The default file is read in the installed code page, not the library code page.
    return SRV_LoadCsv(defaultsPath(), kInstalledCodePage);
}

bool TSrvClassTable::canEditEntry(int col, int row) const {
    if (!configEdit(m_ctx) || row < 1 || row >= m_entries.rowCount()) return false;
    // Only the group column and the switch columns of a data row can be edited.
    return col == fieldCol(IdGroup) || (col >= permitCol(0) && col < permitCol(0) + kSwitchCount);
}

bool TSrvClassTable::canEditClass(int col, int row) const {
    return configEdit(m_ctx) && row >= 1 && row < m_classes.rowCount() && col >= 1 && col < 7;
}

EditorSpec TSrvClassTable::Srv_AdvStringGridGetEditorType(int vCol, int vRow) const {
    EditorSpec edit;
    if (vCol == fieldCol(IdGroup)) {
        edit.kind = EditorKind::Combo;
        // The combo offers every route group number from 1 to 64.
        for (int g = 1; g <= 64; ++g)
            edit.items << QString::number(g);
    } else if (vCol >= permitCol(0) && vCol < permitCol(0) + kSwitchCount) {
        edit.kind = EditorKind::Combo;
        // The switches offer no choice until the entry has a group.
        if (!m_entries.cell(fieldCol(IdGroup), vRow).isEmpty())
            edit.items = QStringList{str(m_ctx, Txt::Allowed574), str(m_ctx, Txt::Denied575)};
    }
    return edit;
}

EditorSpec TSrvClassTable::SrvClass_AdvStringGridGetEditorType(int vCol, int vRow) const {
    EditorSpec edit;
    if (vCol >= 2 && vCol < 7) {
        edit.kind = EditorKind::Combo;
        if (!m_classes.cell(1, vRow).isEmpty())
            edit.items = QStringList{str(m_ctx, Txt::Allowed572), str(m_ctx, Txt::Denied573)};
    }
    return edit;
}

TSrvClassTable::CellCheck TSrvClassTable::checkEntryGroup(int row, const QString& text) const {
    if (text.isEmpty()) return {};
    int g = 0;
    // The text must be the plain form of a number from 1 to 64. For example, "07" is refused
    // because it differs from "7".
    if (!toInt(text, g) || g < 1 || g > 64 || text != QString::number(g))
        return {false, str(m_ctx, Txt::RouteGroupNumberMust), false};
    const QString cls = m_entries.cell(fieldCol(IdClass), row);
    int c = 0;
    // A row whose class number cannot be read is not checked for duplicates.
    if (!toInt(cls, c) || c < 1 || c > kClassCount) return {};
    // Each group may appear only once among a class's entries. For example, a second entry of
    // class 2 given group 5 is refused while another entry of class 2 already holds 5.
    for (int e = 1; e <= kEntryCount; ++e) {
        const int other = entryRow(c, e);
        if (other != row && m_entries.cell(fieldCol(IdGroup), other) == text)
            return {false, str(m_ctx, Txt::AnotherEntryOfThis), false};
    }
    return {};
}

TSrvClassTable::CellCheck TSrvClassTable::checkClassCell(int col, const QString& text) const {
    // Only the name column is checked; a comma is reported through the comma error box rather than
    // the view's warning.
    if (col == 1 && breaksPlainCsv(text)) return {false, commaRefusedText(), true};
    if (const QString why = CellText::refusal(text); col == 1 && !why.isEmpty()) return {false, why, false};
    return {};
}

ValidateResult TSrvClassTable::Srv_AdvStringGridCellValidate(int vCol, int vRow, QString& vText) {
    if (vCol != fieldCol(IdGroup)) return {};
    const CellCheck check = checkEntryGroup(vRow, vText);
    if (!check.accept) return {false, check.message, QString()};
    // Clearing the group also clears its name. Setting a group marks the permit as allowed and
    // shows the group's name.
    if (vText.isEmpty()) {
        m_entries.setCell(fieldCol(IdGroupName), vRow, QString());
    } else {
        m_entries.setCell(permitCol(0), vRow, str(m_ctx, Txt::Allowed571));
        SRV_refreshRtnGrpName_Row(vRow, vText);
    }
    return {};
}

ValidateResult TSrvClassTable::SrvClass_AdvStringGridCellValidate(int vCol, int, QString& vText) {
    const CellCheck check = checkClassCell(vCol, vText);
    // The comma box has already been shown, so the refusal carries no message that the view would
    // show a second time.
    if (check.commaBox) {
        showCommaRefused(m_ctx);
        return {false, QString(), QString()};
    }
    return {check.accept, check.message, QString()};
}

TRoutingProblems TSrvClassTable::validateAll() const {
    TRoutingProblems problems;
    // Only the group column of the entry rows and the name column of the class rows carry rules.
    for (int r = 1; r < m_entries.rowCount(); ++r) {
        const CellCheck check = checkEntryGroup(r, m_entries.cell(fieldCol(IdGroup), r));
        if (!check.accept)
            problems << TRoutingProblem{QStringLiteral("Srv_AdvStringGrid"), r, fieldCol(IdGroup),
                                        check.message};
    }
    for (int c = 1; c <= kClassCount; ++c) {
        const CellCheck check = checkClassCell(1, m_classes.cell(1, c));
        if (!check.accept)
            problems << TRoutingProblem{QStringLiteral("SrvClass_AdvStringGrid"), c, 1, check.message};
    }
    return problems;
}

TTableDescriptor TSrvClassTable::describe() {
    TGridDescriptor classes{QStringLiteral("SrvClass_AdvStringGrid"), QStringLiteral("classes"),
                            Txt::ServiceClassesClasses, &m_classes};
    // A class row is keyed by its number and counts as present when any of columns 1 to 6 holds
    // text.
    classes.key = {0};
    classes.presence = {1, 2, 3, 4, 5, 6};
    TGridDescriptor entries{QStringLiteral("Srv_AdvStringGrid"), {}, 0, &m_entries};
    // An entry row is keyed by its class and entry numbers, and counts as present only when it has
    // a group.
    entries.key = {fieldCol(IdClass), fieldCol(IdEntry)};
    entries.presence = {fieldCol(IdGroup)};
    // The class name and the default switches belong to the class rows; the group name is a copy
    // of the route table's.
    entries.skip = {fieldCol(IdName), fieldCol(IdDefault), fieldCol(IdGroupName)};
    // Column names in findings come from the field IDs mapped to the columns.
    entries.fieldName = [this](int col) { return fieldIdNameOfCol(m_sysField, col); };
    TTableDescriptor d{QStringLiteral("Srv.csv"), Txt::ServiceClasses, {classes, entries}, QStringLiteral("srvClasses")};
    using M = TLibraryFileRow::Missing;
    using S = TLibraryFileRow::OnSwitch;
    d.files = {{3, "Srv.csv", "srv.csv", M::Keep, M::Mandatory, 580, false, S::Slot, "srv.csv", "srv.csv", true, 2, "srv.csv", false}};
    d.page = {QStringLiteral("TabSheet_Srv"), Txt::ServiceClasses, 3};
    return d;
}
