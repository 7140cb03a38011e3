/*
 * Keeps 32 numbered prefix entries in a grid with a header row and an entry-number column, and
 * moves them to and from a CSV file that holds three lines per used entry, one per route kind. The
 * constructor routes the grid's edit, editor and validation questions to this class through
 * m_rules before the grid is first set up. Loading resets the grid, reads the file into a scratch
 * grid and puts each line's value into the column chosen by its kind field, collecting problem
 * lines for messages at the end. Saving builds the lines with OFC_Lines, keeps them in m_memo and
 * writes them; validateAll, unsavedRows and describe report on the same grid.
 */
#include "TPrefixTable.h"

#include "TLanguage_Pack.h"
#include "TextKeys.h"

#include "CellText.h"
#include "IUserInterface.h"
#include "RoutingUtil.h"
#include "TextFile.h"

#include <QHash>

using namespace RoutingUtil;

namespace {
// One header text key per grid column, in column order; applyLanguage writes them into row 0.
const int kHeaderKeys[TPrefixTable::kCols] = {
    Txt::Entry,           Txt::Prefix,      Txt::NumberChange, Txt::DigitsRemoved, Txt::RouteKind,
    Txt::RouteGroup,      Txt::MinLength,   Txt::MaxLength,    Txt::Billing969,    Txt::InsertDigits,
    Txt::ServiceClass971, Txt::CallBarring, Txt::Remark985};
// Column and width pairs; columns not listed keep the grid's default width.
const std::pair<int, int> kWidths[] = {{0, 60}, {1, 100}, {4, 150}, {6, 100}, {9, 100}, {12, 100}};
// From this grid column to the last, grid column c and file field c, counted from 1, are copied
// one to one on load and save.
constexpr int kFirstFurtherCol = 6;
} // namespace

TPrefixTable::TPrefixTable(TTableContext& ctx) : m_ctx(ctx), m_grid(kCols, kEntries + 1) {
    // Row 0 holds the headers and column 0 the entry numbers, so only rows 1 to 32 and columns 1
    // to 12 are editable, and only with the configuration right.
    m_rules.onCanEdit = [this](int c, int r) {
        return configEdit(m_ctx) && r >= 1 && r <= kEntries && c >= 1 && c < kCols;
    };
    m_rules.onEditor = [this](int c, int r) { return OFC_AdvStringGridGetEditorType(c, r); };
    m_rules.onValidate = [this](int c, int r, QString& t) { return OFC_AdvStringGridCellValidate(c, r, t); };
    m_grid.setRules(&m_rules);
    OFC_InitGrid();
}

void TPrefixTable::applyLanguage() {
    for (int c = 0; c < kCols; ++c)
        m_grid.setCell(c, 0, str(m_ctx, kHeaderKeys[c]));
}

// Used by the constructor, initTable, loadTable and OFC_LoadCsv; it resets the grid to 13 columns
// by 33 rows whatever it held before.
void TPrefixTable::OFC_InitGrid() {
    m_grid.beginUpdate();
    m_grid.setSize(kCols, kEntries + 1);
    m_grid.setFixedCols(1);
    applyLanguage();
    for (const auto& [col, width] : kWidths)
        m_grid.setColWidth(col, width);
    // Rows from 1 on are emptied before the entry numbers go back into column 0.
    m_grid.clearRows(1);
    for (int i = 1; i <= kEntries; ++i)
        m_grid.setCell(0, i, QString::number(i));
    m_grid.endUpdate();
}

// Compared with the active language's texts, so any other text, the empty one included, gives 3;
// the long-distance route text gives 2.
int TPrefixTable::OFC_ConvertRouteStr2ID(const QString& vText) const {
    if (vText == str(m_ctx, Txt::LocalRoute)) return 1;
    if (vText == str(m_ctx, Txt::LongDistanceRoute)) return 2;
    return 3;
}

// Any number other than 1 or 2, such as 0 or 7, shows as the default route.
QString TPrefixTable::OFC_ConvertRouteID2Str(int vID) const {
    return str(m_ctx, vID == 1 ? Txt::LocalRoute : vID == 2 ? Txt::LongDistanceRoute : Txt::DefaultRoute);
}

bool TPrefixTable::OFC_LoadCsv(const QString& vFilename) {
    // Reset first so that entries missing from the file come out empty.
    OFC_InitGrid();
    // A missing file is not a failure: the table stays empty and the call returns true.
    if (existingPath(vFilename).isEmpty()) return true;
    TStringGrid scratch;
    // A failed read returns false with the table already emptied.
    if (!loadCsv(m_ctx, vFilename, TextFile::libraryCodePage(), scratch)) return false;
    // Each list holds file line numbers for one message; r + 1 below turns a scratch row into a
    // line number, scratch row 0 being the file's first line, which the loop skips.
    QList<int> beyond, notNumbered, replaced, kindLost; // file lines
    QHash<int, int> lineOf;                             // entry and kind -> file line
    m_grid.beginUpdate();
    for (int r = 1; r < scratch.rowCount(); ++r) {
        const int e = toIntOr0(scratch.cell(0, r));
        // Column 0 holds the entry number; text that is no positive whole number gives 0 or less
        // here, and only lines that are not blank are reported.
        if (e <= 0) {
            if (!isBlankRow(scratch.rowTexts(r))) notNumbered << r + 1;
            continue;
        }
        if (e > kEntries) {
            beyond << r + 1;
            continue;
        }
        auto field = [&](int n) { return scratch.cell(n - 1, r); }; // fields count from 1
        // The prefix and the further columns are overwritten by every line of the entry, so the
        // last of its lines decides them.
        m_grid.setCell(1, e, field(2));
        for (int c = kFirstFurtherCol; c < kCols; ++c)
            m_grid.setCell(c, e, field(c));
        int kind = 0;
        toInt(field(3), kind);
        // An entry has one line of each kind; a second one of a kind replaces the first.
        if (kind >= 1 && kind <= 3) {
            // The key packs entry and kind into one number without clashes since kind stays below
            // 4: entry 5 kind 2 gives 22, entry 6 kind 1 gives 25. A second line with the same key
            // reports the earlier line, whose value is then overwritten.
            if (lineOf.contains(e * 4 + kind)) replaced << lineOf.value(e * 4 + kind);
            lineOf.insert(e * 4 + kind, r + 1);
        }
        if (kind == 1) {
            m_grid.setCell(kKind1Col, e, field(4));
        } else if (kind == 2) {
            m_grid.setCell(kKind2Col, e, field(4));
        } else if (kind == 3) {
            // The text "0" and any number other than 1 or 2 show as the default route text.
            m_grid.setCell(kRouteKindCol, e,
                           field(4) == QLatin1String("0") ? str(m_ctx, Txt::DefaultRoute)
                                                          : OFC_ConvertRouteID2Str(toIntOr0(field(4))));
        } else if (!field(4).trimmed().isEmpty()) {
            // A value on a line whose kind is not 1 to 3 has no column to go to and is reported.
            kindLost << r + 1;
        }
        // An empty group field leaves a group read from an earlier line of the same entry in
        // place.
        if (!field(5).isEmpty()) m_grid.setCell(kGroupCol, e, field(5));
    }
    for (int i = 1; i <= kEntries; ++i) {
        // An entry with a kind-1 or kind-2 value but no route kind is shown with the default
        // route, which OFC_Lines writes as 3.
        const bool hasValue = !(m_grid.cell(kKind2Col, i) + m_grid.cell(kKind1Col, i)).isEmpty();
        if (hasValue && m_grid.cell(kRouteKindCol, i).isEmpty())
            m_grid.setCell(kRouteKindCol, i, str(m_ctx, Txt::DefaultRoute));
    }
    m_grid.endUpdate();
    // Messages go out only when a user interface is attached and only after the grid is complete;
    // problem lines never make the load fail.
    if (m_ctx.ui) {
        if (!beyond.isEmpty()) m_ctx.ui->error(linesMessage(vFilename, str(m_ctx, Txt::PrefixEntryNumberAbove), beyond));
        if (!notNumbered.isEmpty()) m_ctx.ui->error(linesMessage(vFilename, str(m_ctx, Txt::EntryNumberNotWhole), notNumbered));
        if (!replaced.isEmpty()) m_ctx.ui->error(linesMessage(vFilename, str(m_ctx, Txt::LaterLineHasSame), replaced));
        if (!kindLost.isEmpty()) m_ctx.ui->error(linesMessage(vFilename, str(m_ctx, Txt::KindNot1To), kindLost));
    }
    return true;
}

QStringList TPrefixTable::OFC_Lines() const {
    // The first line is the header text from the language pack.
    QStringList lines{str(m_ctx, Txt::EntryPrefixKindKind)};
    for (int i = 1; i <= kEntries; ++i) {
        const QString values =
            m_grid.cell(kKind2Col, i) + m_grid.cell(kKind1Col, i) + m_grid.cell(kRouteKindCol, i);
        // An entry whose two kinds of digits and route kind are all blank writes no lines;
        // unsavedRows reports such entries that still hold other text.
        if (values.trimmed().isEmpty()) continue;
        QStringList further;
        for (int c = kFirstFurtherCol; c < kCols; ++c)
            further << m_grid.cell(c, i);
        // Fields 6 to 12 are the same on all three lines of the entry.
        const QString tail = QLatin1Char(',') + further.join(QLatin1Char(','));
        auto line = [&](int kind, const QString& value) {
            return QStringList{QString::number(i), m_grid.cell(1, i), QString::number(kind), value,
                               m_grid.cell(kGroupCol, i)}
                       .join(QLatin1Char(',')) +
                   tail;
        };
        // Every used entry gives exactly three lines, kinds 1, 2 and 3, even when a kind's value
        // is empty. For example entry 7 with prefix 9, kind-1 value 12, the local route text,
        // group 3 and no further fields writes "7,9,1,12,3,,,,,,,", then a kind-2 line with an
        // empty value, then "7,9,3,1,3,,,,,,,".
        lines << line(1, m_grid.cell(kKind1Col, i)) << line(2, m_grid.cell(kKind2Col, i))
              << line(3, QString::number(OFC_ConvertRouteStr2ID(m_grid.cell(kRouteKindCol, i))));
    }
    return lines;
}

bool TPrefixTable::OFC_save2Csv(const QString& vFilename) {
    // m_memo keeps the built lines for ofc_Memo even when the write then fails.
    m_memo = OFC_Lines();
    return writeLines(m_ctx, vFilename, m_memo, TextFile::libraryCodePage());
}

bool TPrefixTable::N6Click() {
    const int row = m_grid.curRow();
    // Needs the configuration right and a current row that is an entry.
    if (!configEdit(m_ctx) || row < 1 || row > kEntries) return false;
    // Clears columns 1 to 5, the group included; the further columns 6 to 12 keep their text, so
    // unsavedRows can then report the entry.
    for (int c = 1; c <= kGroupCol; ++c)
        m_grid.setCell(c, row, QString());
    return true;
}

EditorSpec TPrefixTable::OFC_AdvStringGridGetEditorType(int vCol, int) const {
    EditorSpec edit;
    // Only the route-kind column gets a combo, its items in the order of IDs 1, 2 and 3 as
    // OFC_ConvertRouteStr2ID reads them; other columns get a default EditorSpec.
    if (vCol == kRouteKindCol) {
        edit.kind = EditorKind::Combo;
        edit.items = QStringList{str(m_ctx, Txt::LocalRoute), str(m_ctx, Txt::LongDistanceRoute),
                                 str(m_ctx, Txt::DefaultRoute)};
    }
    return edit;
}

ValidateResult TPrefixTable::OFC_AdvStringGridCellValidate(int, int, QString& vText) {
    // Text that breaks a plain comma-separated line is refused after the comma message is shown,
    // so the result carries no message text of its own.
    if (breaksPlainCsv(vText)) {
        showCommaRefused(m_ctx);
        return {false, QString(), QString()};
    }
    return {};
}

TRoutingProblems TPrefixTable::validateAll() const {
    TRoutingProblems problems;
    // Checks the same rows and columns that can be edited, without showing anything.
    for (int r = 1; r <= kEntries; ++r)
        for (int c = 1; c < kCols; ++c)
            if (const QString why = CellText::refusal(m_grid.cell(c, r)); !why.isEmpty())
                problems << TRoutingProblem{QStringLiteral("OFC_AdvStringGrid"), r, c, why};
    return problems;
}

TGridProblems TPrefixTable::unsavedRows() const {
    // An entry is written only with a value for one of its route kinds.
    TGridProblems out;
    // The row-count guard covers a grid holding fewer rows than the 32 entries.
    for (int r = 1; r <= kEntries && r < m_grid.rowCount(); ++r) {
        const QString values =
            m_grid.cell(kKind2Col, r) + m_grid.cell(kKind1Col, r) + m_grid.cell(kRouteKindCol, r);
        // Rows with any kind value are written by OFC_Lines, and fully empty rows lose nothing.
        if (!values.trimmed().isEmpty()) continue;
        QString rest = m_grid.cell(1, r) + m_grid.cell(kGroupCol, r);
        for (int c = kFirstFurtherCol; c < kCols; ++c)
            rest += m_grid.cell(c, r);
        if (rest.trimmed().isEmpty()) continue;
        // The problem points at the kind-1 column and names the entry number from column 0.
        out << TRoutingProblem{
            QStringLiteral("OFC_AdvStringGrid"), r, kKind1Col,
            TLanguage_Pack::formatText(str(m_ctx, Txt::PrefixEntryHasNo), {m_grid.cell(0, r)})};
    }
    return out;
}

TTableDescriptor TPrefixTable::describe() {
    TGridDescriptor g{QStringLiteral("OFC_AdvStringGrid"), {}, 0, &m_grid};
    // Entries are matched by their prefix: the entry number is where it sits.
    g.key = {kPrefixCol};
    // The same three columns decide whether OFC_Lines writes an entry.
    g.presence = {kKind2Col, kKind1Col, kRouteKindCol};
    g.skip = {kEntryCol};
    TTableDescriptor d{QStringLiteral("OFC.csv"), Txt::PrefixCodes, {g}, QStringLiteral("prefixes")};
    using M = TLibraryFileRow::Missing;
    using S = TLibraryFileRow::OnSwitch;
    d.files = {{4, "OFC.csv", "ofc.csv", M::Keep, M::Init, 0, false, S::Slot, "ofc.csv", "ofc.csv", false, 4, "ofc.csv", true}};
    d.page = {QStringLiteral("TabSheet_OFC"), Txt::PrefixCodes, 5};
    return d;
}
