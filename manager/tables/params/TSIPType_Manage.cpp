/*
 * Keeps the 16 SIP user types as records in slots 1..16 and mirrors them in a 15-column grid.
 * Loading reads the file into m_csv, resets every record to its defaults, decodes each data line
 * into the record named by its column 0 and then redraws every row. Saving first pulls each grid
 * row back into its record, then writes one line per record after the fixed header. kFields ties
 * columns 2..14 to record fields. itemsOfCol decides, for each column, whether a value is shown as
 * the item at that position of a language-dependent list or as a plain number. List cells show
 * empty text until loadLangStrs has filled the lists.
 */
#include "TSIPType_Manage.h"

#include "DictValueCheck.h"
#include "FileNames.h"
#include "ParamText.h"
#include "TFixedTexts.h"
#include "TextFile.h"
#include "TextFill.h"
#include "TextKeys.h"

namespace {
using Field = int TSIPType_Record::*;

// The integer field behind each file/grid column (columns 0 and 1 are the number and the name).
constexpr Field kFields[TSIPType_Manage::ColCount] = {
    nullptr,
    nullptr,
    &TSIPType_Record::Fax_Correct,
    &TSIPType_Record::Fax_Rate,
    &TSIPType_Record::Fax_Mode,
    &TSIPType_Record::HS_Red,
    &TSIPType_Record::LS_Red,
    &TSIPType_Record::DTMF_Mode,
    &TSIPType_Record::B_Rate,
    &TSIPType_Record::SIPURI,
    &TSIPType_Record::RegByAuth,
    &TSIPType_Record::PRACK_ACK,
    &TSIPType_Record::CASE_I,
    &TSIPType_Record::RegRefreshTime,
    &TSIPType_Record::OutDirect,
};

// Highest single-character code a file may hold in columns 2..12.
constexpr char kMaxCode[13] = {0, 0, '1', '5', '2', '2', '5', '2', '3', '1', '1', '1', '1'};

// A column edited with a spin box, with its inclusive range, which the edit check also enforces.
struct SpinRange {
    int col, lo, hi;
};
// The office direction column has neither a list nor a spin and gets its own whole-number check.
constexpr int kOutDirectCol = 14;
// Columns 5, 6 and 8 allow the same codes as kMaxCode allows the file (up to 2, 5 and 3); column
// 13 is the registration refresh time.
constexpr SpinRange kSpins[] = {{5, 0, 2}, {6, 0, 5}, {8, 0, 3}, {13, 60, 3600}};

// A linear search; the pointer refers into the static table, and it is null for a column without a
// spin.
const SpinRange* spinOfCol(int col) {
    for (const SpinRange& s : kSpins)
        if (s.col == col) return &s;
    return nullptr;
}

// The text is trimmed first, so " 5 " reads as 5 and blank text fails. On failure *value is left
// untouched.
bool toInt(const QString& text, int* value) {
    qlonglong v = 0;
    if (text.trimmed().isEmpty() || !DictValueCheck::wholeNumber(text.trimmed(), &v)) return false;
    *value = int(v);
    return true;
}
} // namespace

// Slot 0 gets an ID too, though no row shows it. The callbacks capture this, which is why copying
// is deleted.
TSIPType_Manage::TSIPType_Manage(TTableContext& ctx) : m_ctx(ctx) {
    for (int n = 0; n <= TypeCount; ++n)
        SIPType_Records[n].ID = n;
    m_rules.onCanEdit = [this](int c, int r) { return AdvStringGrid_SIPTypeCanEditCell(c, r); };
    m_rules.onEditor = [this](int c, int r) { return AdvStringGrid_SIPTypeGetEditorType(c, r); };
    m_rules.onValidate = [this](int c, int r, QString& t) {
        return AdvStringGrid_SIPTypeCellValidate(c, r, t);
    };
    m_grid.setRules(&m_rules);
}

void TSIPType_Manage::loadLangStrs() {
    // Each list cell keeps its meaning across a change of language: remember its position in the old
    // list (or, before the lists were ever filled, the record it was shown from) and show the item
    // at that position in the new list.
    const bool shown = m_grid.colCount() == ColCount && m_grid.rowCount() == TypeCount + 1;
    // Zero-filled. Only list columns of shown rows get a position, and the others are never read.
    std::array<std::array<int, ColCount>, TypeCount + 1> pos{};
    // Example: a Fax_Rate cell holding the old list's sixth item records 5. With the lists still
    // empty, the record's Fax_Rate is taken instead. Text not found in the list records -1, and
    // that cell is left as it is below.
    if (shown)
        for (int r = 1; r <= TypeCount; ++r)
            for (int c = 2; c < ColCount; ++c)
                if (const QStringList* items = itemsOfCol(c))
                    pos[r][c] = items->isEmpty() ? SIPType_Records[r].*kFields[c]
                                                 : int(items->indexOf(m_grid.cell(c, r)));

    // Builds a list from language keys in the given order. An item's position is the code kept in
    // the record, so the key order must match the codes.
    auto items = [this](std::initializer_list<Txt::Key> keys) {
        QStringList l;
        for (Txt::Key k : keys)
            l << ParamText::str(m_ctx, k);
        return l;
    };
    FieldItems_Fax_Correct = items({Txt::Off934, Txt::TextOn935});
    FieldItems_Fax_Rate =
        items({Txt::N2400Bps, Txt::N4800Bps, Txt::N7200Bps, Txt::N9600Bps, Txt::N12000Bps, Txt::N14400Bps});
    FieldItems_Fax_Mode = items({Txt::T38, Txt::PassThrough, Txt::Automatic});
    FieldItems_DTMF_Mode = items({Txt::InBand, Txt::SIPINFO, Txt::RFC2833});
    FieldItems_SIP_URI = items({Txt::TextNo948, Txt::Yes949});
    FieldItems_RegByAuth = items({Txt::TextNo948, Txt::Yes949});
    FieldItems_PRACK_ACK = items({Txt::TextNo948, Txt::Yes949});
    FieldItems_CASE = items({Txt::CaseInsensitive, Txt::CaseSensitive});
    // Column 13 uses a spin and itemsOfCol never returns this list, so it stays empty.
    FieldItems_RegRefreshTime.clear();
    // Before the grid has its full size, only the lists are refilled and the grid is not touched.
    if (!shown) return;
    m_grid.beginUpdate();
    setHeaders();
    // Only list columns are rewritten; the name and the number columns do not depend on the
    // language.
    for (int r = 1; r <= TypeCount; ++r)
        for (int c = 2; c < ColCount; ++c)
            if (const QStringList* list = itemsOfCol(c); list && pos[r][c] >= 0 && pos[r][c] < list->size())
                m_grid.setCell(c, r, list->at(pos[r][c]));
    m_grid.endUpdate();
}

void TSIPType_Manage::setHeaders() {
    const Txt::Key headers[] = {Txt::Type,
                                Txt::AuthName,
                                Txt::FaxErrorCorrection,
                                Txt::FaxRate,
                                Txt::FaxMode,
                                Txt::HighSpeedFaxRedundancy,
                                Txt::LowSpeedFaxRedundancy,
                                Txt::DTMFType,
                                Txt::PacketBundling,
                                Txt::SIPURI,
                                Txt::RegisterByAuthName,
                                Txt::PRACKAnswer,
                                Txt::CASE};
    // The array holds exactly 13 keys, one for each of columns 0..12.
    for (int c = 0; c <= 12; ++c)
        m_grid.setCell(c, 0, ParamText::str(m_ctx, headers[c]));
    m_grid.setCell(13, 0, ParamText::str(m_ctx, Txt::SIPRegistrationRefreshS));
    m_grid.setCell(14, 0, ParamText::str(m_ctx, Txt::OfficeDirection974));
}

bool TSIPType_Manage::Init() {
    InitGrid();
    return true;
}

void TSIPType_Manage::InitGrid() {
    m_grid.beginUpdate();
    m_grid.clearFilter();
    // Row 0 holds the titles and rows 1..16 hold the types.
    m_grid.setSize(ColCount, TypeCount + 1);
    m_grid.clear();
    m_grid.setFixedCols(1);
    for (int c = 0; c < ColCount; ++c)
        m_grid.setColWidth(c, c <= 12 ? 80 : 120);
    // Columns 1 (name) and 14 (office direction) are hidden by zero width but still hold values
    // that are saved and validated.
    m_grid.setColWidth(1, 0);
    m_grid.setColWidth(14, 0);
    setHeaders();
    // B_Rate is zeroed before InitDefaultRecord, which keeps it, so a fresh table starts with
    // B_Rate 0.
    for (int n = 1; n <= TypeCount; ++n) {
        SIPType_Records[n].ID = n;
        SIPType_Records[n].B_Rate = 0;
        InitDefaultRecord(SIPType_Records[n]);
        m_grid.setCell(0, n, QString::number(n));
        ShowRecordToGrid(n);
    }
    m_grid.endUpdate();
}

// Resets to the struct's member defaults (for example Fax_Rate 5, RegRefreshTime 600 and an empty
// Auth_Name) but keeps ID and B_Rate.
void TSIPType_Manage::InitDefaultRecord(TSIPType_Record& vRecord) {
    const int id = vRecord.ID, bRate = vRecord.B_Rate;
    vRecord = TSIPType_Record();
    vRecord.ID = id;
    vRecord.B_Rate = bRate;
}

bool TSIPType_Manage::LoadFromCsv(const QString& vFilename) {
    // Reading into a local grid first leaves m_csv unchanged when the file cannot be read.
    TStringGrid csv;
    if (!csv.loadFromCsv(ParamText::readPath(vFilename), TextFile::libraryCodePage()))
        return ParamText::fail(m_ctx, ParamText::format(m_ctx, Txt::CannotReadFile, {vFilename}));
    m_csv = csv;
    // Header cells are cut to their last three characters before HeadRowStr is built from them;
    // save2Csv later writes the fixed header instead.
    for (int c = 0; c < m_csv.colCount(); ++c)
        m_csv.setCell(c, 0, m_csv.cell(c, 0).right(3));
    HeadRowStr = m_csv.rowTexts(0).join(QLatin1Char(','));

    // A grid of any other size is rebuilt, so that rows 1..16 and columns 0..14 exist.
    if (m_grid.colCount() != ColCount || m_grid.rowCount() != TypeCount + 1) InitGrid();
    // A value the file does not give falls back to the defaults of a fresh table, B_Rate included,
    // so nothing of the library shown before survives into this one.
    for (int n = 1; n <= TypeCount; ++n) {
        SIPType_Records[n].B_Rate = 0;
        InitDefaultRecord(SIPType_Records[n]);
    }
    // Lines whose number is outside 1..16 are skipped. When two lines name the same type, the
    // later one overwrites the fields it holds valid values for. Types with no line keep their
    // defaults.
    for (int r = 1; r < m_csv.rowCount(); ++r)
        CsvToRecord_ByGridRow(r);
    // Each type goes to the row of its own number, whatever the order of the file's lines.
    m_grid.beginUpdate();
    for (int n = 1; n <= TypeCount; ++n)
        ShowRecordToGrid(n);
    m_grid.endUpdate();
    return true;
}

void TSIPType_Manage::CsvToRecord_ByGridRow(int vRow) {
    int n = 0;
    if (!toInt(m_csv.cell(0, vRow), &n) || n < 1 || n > TypeCount) return;
    TSIPType_Record& rec = SIPType_Records[n];
    rec.Auth_Name = m_csv.cell(1, vRow);
    // A code must be one character from '0' to kMaxCode[c]. Anything else ("7" for Fax_Rate, "01",
    // blank) leaves the default set by LoadFromCsv.
    for (int c = 2; c <= 12; ++c) {
        const QString& t = m_csv.cell(c, vRow);
        if (t.size() == 1 && t[0] >= QLatin1Char('0') && t[0] <= QLatin1Char(kMaxCode[c]))
            rec.*kFields[c] = t[0].unicode() - '0';
    }
    int v = 0;
    // A refresh time that is not a whole number, or is 0, becomes 600.
    rec.RegRefreshTime = toInt(m_csv.cell(13, vRow), &v) && v != 0 ? v : 600;
    // OutDirect falls back to 1 only when it is not a whole number, so 0 is kept.
    rec.OutDirect = toInt(m_csv.cell(14, vRow), &v) ? v : 1;
}

void TSIPType_Manage::ShowRecordToGrid(int n) {
    if (n < 1 || n > TypeCount) return;
    const TSIPType_Record& rec = SIPType_Records[n];
    m_grid.setCell(1, n, rec.Auth_Name);
    for (int c = 2; c < ColCount; ++c) {
        const int v = rec.*kFields[c];
        // A list column shows the item at the stored code. It shows empty text when the code is
        // outside the list, which covers every code while the lists are still empty.
        if (const QStringList* items = itemsOfCol(c))
            m_grid.setCell(c, n, v >= 0 && v < items->size() ? items->at(v) : QString());
        else
            m_grid.setCell(c, n, QString::number(v));
    }
}

void TSIPType_Manage::Grid2Record(int r) {
    if (r < 1 || r > TypeCount) return;
    TSIPType_Record& rec = SIPType_Records[r];
    rec.Auth_Name = m_grid.cell(1, r);
    for (int c = 2; c < ColCount; ++c) {
        const QString& t = m_grid.cell(c, r);
        int v = 0;
        // List columns store the position of the shown text in their list. Columns 13 and 14 apply
        // the same fallbacks as the file reader (600 and 1). Other number columns store 0 for text
        // that is not a whole number.
        if (const QStringList* items = itemsOfCol(c))
            v = int(items->indexOf(t));
        else if (c == 13)
            v = toInt(t, &v) && v != 0 ? v : 600;
        else if (c == 14)
            v = toInt(t, &v) ? v : 1;
        else if (!toInt(t, &v))
            v = 0;
        rec.*kFields[c] = v;
    }
}

QString TSIPType_Manage::Record2CSV(int n) const {
    // The slot index is clamped to 0..16, but the line starts with n itself. Example: default type
    // 3 gives "3,,1,5,2,1,0,2,0,0,1,0,0,600,1".
    const TSIPType_Record& rec = SIPType_Records[qBound(0, n, TypeCount)];
    QString line = QString::number(n) + QLatin1Char(',') + rec.Auth_Name;
    for (int c = 2; c < ColCount; ++c)
        line += QLatin1Char(',') + QString::number(rec.*kFields[c]);
    return line;
}

QString TSIPType_Manage::getDefaultRowHead() {
    return TFixedTexts::text(TFixedTexts::SipTypeHeader);
}

bool TSIPType_Manage::save2Csv(const QString& vFilename) {
    QStringList lines;
    // The fixed header is always written, replacing whatever header was read.
    HeadRowStr = getDefaultRowHead();
    lines << HeadRowStr;
    for (int r = 1; r <= TypeCount; ++r) {
        // The grid row is taken into its record before the line is built, so after a save the
        // records match the grid even if the write then fails.
        Grid2Record(r);
        lines << Record2CSV(r);
    }
    QString error;
    // On a write failure, TextFile's error text is shown and false is returned.
    if (!TextFile::writeLines(FileNames::writePath(vFilename), lines, TextFile::libraryCodePage(), &error))
        return ParamText::fail(m_ctx, error);
    return true;
}

// Columns 5, 6, 8, 13 and 14 fall to default, so they are shown and stored as plain numbers.
const QStringList* TSIPType_Manage::itemsOfCol(int col) const {
    switch (col) {
    case 2:
        return &FieldItems_Fax_Correct;
    case 3:
        return &FieldItems_Fax_Rate;
    case 4:
        return &FieldItems_Fax_Mode;
    case 7:
        return &FieldItems_DTMF_Mode;
    case 9:
        return &FieldItems_SIP_URI;
    case 10:
        return &FieldItems_RegByAuth;
    case 11:
        return &FieldItems_PRACK_ACK;
    case 12:
        return &FieldItems_CASE;
    default:
        return nullptr;
    }
}

bool TSIPType_Manage::AdvStringGrid_SIPTypeCanEditCell(int col, int row) const {
    // Column 0, the type number, is the only data column that cannot be edited; row 0 holds the
    // titles.
    return row >= 1 && row <= TypeCount && col >= 1 && col < ColCount;
}

EditorSpec TSIPType_Manage::AdvStringGrid_SIPTypeGetEditorType(int col, int /*row*/) const {
    // List columns get a combo holding a copy of the current list, and spin columns get their
    // range from kSpins. Other columns keep the default EditorSpec.
    EditorSpec edit;
    if (const QStringList* items = itemsOfCol(col)) {
        edit.kind = EditorKind::Combo;
        edit.items = *items;
    } else if (const SpinRange* s = spinOfCol(col)) {
        edit.kind = EditorKind::Spin;
        edit.spinMin = s->lo;
        edit.spinMax = s->hi;
    }
    return edit;
}

ValidateResult TSIPType_Manage::AdvStringGrid_SIPTypeCellValidate(int col, int /*row*/, QString& text) const {
    ValidateResult res;
    if (const QStringList* items = itemsOfCol(col)) {
        // The value must match an item exactly, so text from another language is refused.
        res.accept = items->contains(text);
    } else if (const SpinRange* s = spinOfCol(col)) {
        int v = 0;
        res.accept = toInt(text, &v) && v >= s->lo && v <= s->hi;
    } else if (col == kOutDirectCol) {
        // The file holds the office direction as a whole number; a typed text that is not one would
        // come back as 1, so it is refused, and a number is shown as the file will hold it.
        int v = 0;
        res.accept = toInt(text, &v);
        if (res.accept)
            text = QString::number(v);
        else
            res.message = TextFill::fill(ParamText::str(m_ctx, Txt::IsNotWholeNumber), text);
    } else {
        // Column 1, the name, is checked here.
        res = ParamText::carried(text);
    }
    return res;
}

TGridProblems TSIPType_Manage::validateAll() const {
    TGridProblems out;
    for (int r = 1; r <= TypeCount; ++r)
        for (int c = 1; c < ColCount; ++c) {
            // A copy, because the check may rewrite the text (column 14).
            QString t = m_grid.cell(c, r);
            const ValidateResult res = AdvStringGrid_SIPTypeCellValidate(c, r, t);
            // Column 0 is not checked. Each refusal records the grid name, the row, the column and
            // the message.
            if (!res.accept) out << TGridProblem{QStringLiteral("AdvStringGrid_SIPType"), r, c, res.message};
        }
    return out;
}

TTableDescriptor TSIPType_Manage::describe() {
    TGridDescriptor g{QStringLiteral("AdvStringGrid_SIPType"), {}, 0, &m_grid};
    // Column 0, the type number, is the grid's key.
    g.key = {0};
    TTableDescriptor d{QStringLiteral("siptp.csv"), Txt::SIPUserTypes, {g}, QStringLiteral("sipTypes")};
    using M = TLibraryFileRow::Missing;
    using S = TLibraryFileRow::OnSwitch;
    d.files = {{11, "siptp.csv", "siptp.csv", M::Init, M::Init, 0, false, S::Slot, "siptp.csv", "siptp.csv", false, 11, "siptp.csv", true}};
    d.page = {QStringLiteral("TabSheet_SIPType"), Txt::SIPUserTypes, 6};
    return d;
}
