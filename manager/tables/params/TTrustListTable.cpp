/*
 * Keeps the trust list in a four-column grid: row 0 holds the headers, rows 1 to 32 the entries,
 * and column 0 their fixed numbers. The constructor routes the grid's callbacks to the checks
 * here. Loading always rebuilds the empty grid first and then fills each entry by the number in a
 * file line's first cell. A type is shown as an item of ListBox_IPTrustList_Type and stored as its
 * position plus 1, so loading, saving and a change of language all translate through that list.
 */
#include "TTrustListTable.h"

#include "Checks.h"
#include "FileNames.h"
#include "IUserInterface.h"
#include "ParamText.h"
#include "TextFile.h"
#include "TextFill.h"
#include "TextKeys.h"

#include <QHash>

// The grid keeps the address of m_rules, and each callback captures this, which is why the class
// cannot be copied.
TTrustListTable::TTrustListTable(TTableContext& ctx) : m_ctx(ctx) {
    m_rules.onCanEdit = [this](int c, int r) { return AdvStringGrid_TrustListCanEditCell(c, r); };
    m_rules.onEditor = [this](int c, int r) { return AdvStringGrid_TrustListGetEditorType(c, r); };
    m_rules.onValidate = [this](int c, int r, QString& t) {
        return AdvStringGrid_TrustListCellValidate(c, r, t);
    };
    m_grid.setRules(&m_rules);
}

void TTrustListTable::loadLangStrs() {
    // A type keeps its code across a change of language.
    QVector<int> codes(m_grid.rowCount(), -1);
    for (int r = 1; r < m_grid.rowCount() && m_grid.colCount() == ColCount; ++r)
        codes[r] = int(ListBox_IPTrustList_Type.indexOf(m_grid.cell(ColType, r)));
    ListBox_IPTrustList_Type = {ParamText::str(m_ctx, Txt::Trusted), ParamText::str(m_ctx, Txt::Normal989),
                                ParamText::str(m_ctx, Txt::Blocked)};
    // The list is refilled even for a grid not yet built, so the editor and a later load use the
    // new texts.
    if (m_grid.colCount() != ColCount) return;
    m_grid.beginUpdate();
    setHeaders();
    for (int r = 1; r < m_grid.rowCount(); ++r)
        if (codes[r] >= 0) m_grid.setCell(ColType, r, ListBox_IPTrustList_Type.at(codes[r]));
    m_grid.endUpdate();
}

void TTrustListTable::setHeaders() {
    const int keys[ColCount] = {Txt::TrustNoHeader, Txt::IPAddressRange, Txt::MACAddress,
                                Txt::TrustTypeHeader};
    for (int c = 0; c < ColCount; ++c)
        m_grid.setCell(c, 0, ParamText::str(m_ctx, keys[c]));
}

bool TTrustListTable::TrustList_Init() {
    m_grid.beginUpdate();
    m_grid.clearFilter();
    // Row 0 holds the headers, so 32 entries need 33 rows; clearing after the resize leaves every
    // entry empty.
    m_grid.setSize(ColCount, EntryCount + 1);
    m_grid.clear();
    m_grid.setFixedCols(1);
    const int widths[ColCount] = {100, 200, 100, 70};
    for (int c = 0; c < ColCount; ++c)
        m_grid.setColWidth(c, widths[c]);
    setHeaders();
    for (int r = 1; r <= EntryCount; ++r)
        m_grid.setCell(ColNo, r, QString::number(r));
    m_grid.endUpdate();
    return true;
}

bool TTrustListTable::TrustList_LoadCsv(const QString& vFilename) {
    // Because Init runs first, an entry the file does not mention is left empty rather than
    // keeping its earlier values.
    TrustList_Init();
    TStringGrid csv;
    if (!csv.loadFromCsv(ParamText::readPath(vFilename), TextFile::libraryCodePage())) {
        if (m_ctx.ui) m_ctx.ui->error(ParamText::format(m_ctx, Txt::CannotReadFile, {vFilename}));
        return true;
    }
    m_grid.beginUpdate();
    QList<int> dropped, replaced, retyped; // file lines
    QHash<int, int> lineOf;                // entry -> file line
    for (int r = 1; r < csv.rowCount(); ++r) {
        int n = 0;
        if (!ParamText::entryNumber(csv.cell(0, r), EntryCount, &n)) {
            // A line without a usable entry number is reported only when some cell has text; blank
            // lines pass silently.
            if (!csv.rowTexts(r).join(QString()).trimmed().isEmpty()) dropped << r + 1;
            continue;
        }
        if (lineOf.contains(n)) replaced << lineOf.value(n);
        lineOf.insert(n, r + 1);
        m_grid.setCell(ColAddress, n, csv.cell(1, r));
        m_grid.setCell(ColText, n, csv.cell(2, r));
        bool ok = false;
        int code = csv.cell(3, r).trimmed().toInt(&ok);
        // A type code that is not a number, or lies outside 1 to the list size, is reported. A
        // non-number then shows the first item, while with three items a code of 4 leaves the type
        // empty.
        if (!ok || code < 1 || code > ListBox_IPTrustList_Type.size()) retyped << r + 1;
        if (!ok) code = 1;
        // A code outside the list leaves the type empty; it is written back with the write fallback.
        m_grid.setCell(ColType, n,
                       code >= 1 && code <= ListBox_IPTrustList_Type.size()
                           ? ListBox_IPTrustList_Type.at(code - 1)
                           : QString());
    }
    m_grid.endUpdate();
    ParamText::tellLines(m_ctx, vFilename, TextFill::fill(ParamText::str(m_ctx, Txt::EntryNumberNot1), EntryCount), dropped);
    ParamText::tellLines(m_ctx, vFilename, ParamText::str(m_ctx, Txt::LaterLineHasSame), replaced);
    ParamText::tellLines(m_ctx, vFilename, ParamText::str(m_ctx, Txt::TypeCodeNot1), retyped);
    return true;
}

bool TTrustListTable::TrustList_Save2Csv(const QString& vFilename) {
    QStringList lines;
    lines << QStringLiteral("%1_001,%2_002,%3_003,%4_004")
                 .arg(ParamText::str(m_ctx, Txt::TrustNoHeader), ParamText::str(m_ctx, Txt::IPAddressRange),
                      ParamText::str(m_ctx, Txt::MACAddress), ParamText::str(m_ctx, Txt::TrustTypeHeader));
    for (int r = 1; r <= EntryCount; ++r) {
        const int pos = int(ListBox_IPTrustList_Type.indexOf(m_grid.cell(ColType, r)));
        // A type that matches no item, an empty one included, is written as code 2.
        const int code = pos >= 0 ? pos + 1 : 2;
        lines << QStringList{QString::number(r), m_grid.cell(ColAddress, r), m_grid.cell(ColText, r),
                             QString::number(code)}
                     .join(QLatin1Char(','));
    }
    QString error;
    if (!TextFile::writeLines(FileNames::writePath(vFilename), lines, TextFile::libraryCodePage(), &error))
        return ParamText::fail(m_ctx, error);
    return true;
}

bool TTrustListTable::AdvStringGrid_TrustListCanEditCell(int col, int row) const {
    // The number column and the header row are never editable; the address, text and type columns
    // are editable on every data row.
    return row >= 1 && row < m_grid.rowCount() && col >= ColAddress && col < ColCount;
}

EditorSpec TTrustListTable::AdvStringGrid_TrustListGetEditorType(int col, int /*row*/) const {
    EditorSpec edit;
    if (col == ColType) {
        edit.kind = EditorKind::Combo;
        edit.items = ListBox_IPTrustList_Type;
    }
    return edit;
}

ValidateResult TTrustListTable::AdvStringGrid_TrustListCellValidate(int col, int /*row*/,
                                                                    QString& text) const {
    ValidateResult res;
    if (col == ColAddress) {
        if (!Checks::isAddressOrRange(text)) {
            res.accept = false;
            res.message = ParamText::str(m_ctx, Txt::InvalidIPAddressOrAddressRange);
        }
    } else if (col == ColText) {
        res = ParamText::carried(text);
    } else if (col == ColType) {
        // An empty type is accepted here even though saving turns it into code 2; column 0 falls
        // through with a default-constructed result.
        res.accept = text.isEmpty() || ListBox_IPTrustList_Type.contains(text);
    }
    return res;
}

TGridProblems TTrustListTable::validateAll() const {
    TGridProblems out;
    for (int r = 1; r < m_grid.rowCount(); ++r)
        for (int c = ColAddress; c < ColCount; ++c) {
            // The check may change the text it gets, so each cell is checked on a copy and the
            // grid stays untouched.
            QString t = m_grid.cell(c, r);
            const ValidateResult res = AdvStringGrid_TrustListCellValidate(c, r, t);
            if (!res.accept)
                out << TGridProblem{QStringLiteral("AdvStringGrid_TrustList"), r, c, res.message};
        }
    return out;
}

TTableDescriptor TTrustListTable::describe() {
    TGridDescriptor g{QStringLiteral("AdvStringGrid_TrustList"), {}, 0, &m_grid};
    g.key = {ColNo};
    g.presence = {ColAddress, ColText};
    g.fields = {ColAddress, ColText, ColType};
    TTableDescriptor d{QStringLiteral("IPMAC.csv"), Txt::IPTrustList, {g}, QStringLiteral("trustList")};
    using M = TLibraryFileRow::Missing;
    using S = TLibraryFileRow::OnSwitch;
    d.files = {{14, "IPMAC.csv", "IPMAC.csv", M::Init, M::Init, 0, false, S::Shared, "IPMAC.csv", "IPMAC.csv", false, 13, "IPMAC.csv", true}};
    d.page = {QStringLiteral("TabSheet_TrustList"), Txt::IPTrustList, 8};
    return d;
}
