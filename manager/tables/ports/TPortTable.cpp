#include "TPortTable.h"

#include "CellText.h"
#include "Csv.h"
#include "CsvFile.h"
#include "FileNames.h"
#include "IUserInterface.h"
#include "PasswordCodec.h"
#include "TGridRules.h"
#include "TLanguage_Pack.h"
#include "TextFile.h"
#include "TextFill.h"
#include "TextKeys.h"

#include <QFileInfo>
#include <QHash>

namespace {
const QString kMasked = QStringLiteral("******");
constexpr int kMaxListedPorts = 30;

struct PasswordField {
    int id;
    QString TTP_Port_Type::*stored;
    QString TTP_Port_Type::*shown;
    TPortPasswordStore::Kind kind;
};
const PasswordField kPasswords[] = {
    {TPField::pwd, &TTP_Port_Type::pwd, &TTP_Port_Type::pwd_UI, TPortPasswordStore::Pwd},
    {TPField::VOIPPWD, &TTP_Port_Type::VOIPPWD, &TTP_Port_Type::VOIPPWD_UI, TPortPasswordStore::VoipPwd},
    {TPField::AgentSipPWD, &TTP_Port_Type::AgentSipPWD, &TTP_Port_Type::AgentSipPWD_UI,
     TPortPasswordStore::AgentSipPwd},
};

// What loading the port file skipped or emptied, told to the user once the table is filled.
struct PortLoadReport {
    QStringList outOfTable; // "line n: port"
    QStringList badCodes;   // "port n: fields"
    int badPorts = 0;

    void addBadCodes(const TPortVocabulary& vocab, int port, const QVector<int>& bad) {
        if (bad.isEmpty()) return;
        ++badPorts;
        if (badCodes.size() >= kMaxListedPorts) return;
        QStringList names;
        for (int id : bad)
            names << vocab.TPFieldNames.value(id);
        badCodes << QStringLiteral("%1 %2: %3")
                        .arg(vocab.s(Txt::Port))
                        .arg(port)
                        .arg(names.join(QLatin1String(", ")));
    }

    void warn(IUserInterface& ui, const TPortVocabulary& vocab, const CsvFile& file, int portCount) const {
        if (badPorts > 0) {
            QString msg =
                vocab.s(Txt::CodesOfTheseFields) + QLatin1Char('\n') + badCodes.join(QLatin1Char('\n'));
            if (badPorts > badCodes.size()) msg += QStringLiteral("\n... (%1)").arg(badPorts);
            ui.warning(msg);
        }
        if (!file.unclosedQuoteLines().isEmpty()) ui.warning(file.unclosedQuoteMessage());
        if (!outOfTable.isEmpty()) {
            QStringList listed = outOfTable.mid(0, kMaxListedPorts);
            QString msg = TextFill::fill(vocab.s(Txt::DataLinesWithPort), portCount) + QLatin1Char('\n') +
                          listed.join(QLatin1Char('\n'));
            if (outOfTable.size() > listed.size()) msg += QStringLiteral("\n... (%1)").arg(outOfTable.size());
            ui.warning(msg);
        }
    }
};
} // namespace

TPortTable::TPortTable(TTableContext& ctx)
    : m_ctx(ctx), m_grid(kColCount, kPortCount + 1), m_pwdStore(kPortCount), m_numbers(kPortCount + 1),
      m_rules(std::make_unique<TGridRules>()) {
    // The grid's questions go to the AdvStringGrid1 handlers.
    m_rules->onCanEdit = [this](int c, int r) { return AdvStringGrid1CanEditCell(c, r); };
    m_rules->onEditor = [this](int c, int r) { return AdvStringGrid1GetEditorType(c, r); };
    m_rules->onPassword = [this](int c, int r) { return AdvStringGrid1IsPasswordCell(c, r); };
    m_rules->onValidate = [this](int c, int r, QString& t) { return AdvStringGrid1CellValidate(c, r, t); };
    m_rules->onCellEdited = [this](int c, int r) { AdvStringGrid1CellEdited(c, r); };
    m_rules->onCellColor = [this](int c, int r) { return AdvStringGrid1GetCellColor(c, r); };
    m_rules->onComboPicked = [this](int c, int r, int i, const QString& t) {
        AdvStringGrid1ComboChange(c, r, i, t);
    };
    m_rules->onCellChanging = [this](int fc, int fr, int tc, int tr) {
        AdvStringGrid1CellChanging(fc, fr, tc, tr);
    };
    m_rules->onRowChanging = [this](int from, int to) { return AdvStringGrid1RowChanging(from, to); };
    SysTPFieldTbl.fill(-1, TPField::Count);
    SourceTPFieldTbl.fill(-1, TPField::Count);
    m_grid.setRules(m_rules.get());
    buildFieldNames();
}

TPortTable::~TPortTable() = default;

IGridRules* TPortTable::rules() {
    return m_rules.get();
}

void TPortTable::buildFieldNames() {
    m_vocab.build(m_ctx.lang);
}

void TPortTable::applyLanguage() {
    buildFieldNames();
    for (int c = 0; c < kColCount; ++c)
        m_grid.setCell(c, 0, m_vocab.tpFields_ListBox.value(c));
    initSysTPFieldTbl();
}

// ---------------------------------------------------------------------------------------------
// Set-up and column binding

bool TPortTable::TPinit_ButtonClick() {
    m_grid.beginUpdate();
    m_grid.clearFilter();
    m_filterIndex = 0;
    m_grid.setSize(kColCount, kPortCount + 1);
    m_grid.clear();
    m_grid.setFixedCols(1);
    for (int c = 0; c < kColCount; ++c)
        m_grid.setCell(c, 0, m_vocab.tpFields_ListBox.value(c));
    m_numbers.clear();
    for (int row = 1; row <= kPortCount; ++row) {
        m_grid.setCell(0, row, QString::number(row));
        m_pwdStore.clearPort(row);
    }
    initSysTPFieldTbl();
    m_copy.copyFlags.fill(true, kColCount);

    auto width = [this](int id, int w) { m_grid.setColWidth(sysCol(id), w); };
    width(TPField::portType, 100);
    width(TPField::ForceInsert, 0);
    width(TPField::ForceBreak, 0);
    width(TPField::CallerID, 70);
    width(TPField::PortIDRaw, 60);
    width(TPField::VersionID, 60);
    width(TPField::SubType, m_ctx.isK2400 ? 100 : 0);

    // An empty port has no type: every cell but the type stays locked until one is picked.
    for (int row = 1; row <= kPortCount; ++row)
        TP_Refresh_userTypeChange(row, QString());
    m_grid.setCursor(1, 1);
    m_grid.endUpdate();
    return true;
}

int TPortTable::getColByFieldID(const TStringGrid& grid, int fieldID) const {
    const QString& name = m_vocab.TPFieldNames.value(fieldID);
    for (int c = 0; c < grid.colCount(); ++c)
        if (grid.cell(c, 0) == name) return c;
    return -1;
}

int TPortTable::getCol(const QStringList& header, int fieldID, QString* badHeader) {
    for (int c = 0; c < header.size(); ++c) {
        bool ok = false;
        const int id = header[c].trimmed().toInt(&ok);
        if (!ok) {
            if (badHeader) *badHeader = header[c];
            return -1;
        }
        if (id == fieldID) return c;
    }
    return -1;
}

void TPortTable::initSysTPFieldTbl() {
    SysTPFieldTbl.fill(-1, TPField::Count);
    m_colField.fill(-1, kColCount);
    for (int id = 0; id < TPField::Count; ++id) {
        // The headers are bound by text, but a pack whose wording of a header and of its field name
        // differ must not unbind or misbind a column: the column layout has the last word.
        int col = getColByFieldID(m_grid, id);
        const int layout = TPortVocabulary::layoutColumn(id);
        if (col < 0 || (col != layout && TPortVocabulary::kColumnFieldIDs[col] != id)) col = layout;
        SysTPFieldTbl[id] = col;
        if (col >= 0 && m_colField[col] < 0) m_colField[col] = id;
    }
}

bool TPortTable::initSourceTPFieldTbl(const QStringList& header, QString* badHeader, int* badCol) {
    SourceTPFieldTbl.fill(-1, TPField::Count);
    for (int id = 0; id < TPField::Count; ++id) {
        QString bad;
        SourceTPFieldTbl[id] = getCol(header, id, &bad);
        if (!bad.isNull()) {
            if (badHeader) *badHeader = bad;
            if (badCol) *badCol = int(header.indexOf(bad));
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Records and rows

QVector<int> TPortTable::TP_CSV2VarRecord(TTP_Port_Type& vRecord, const QStringList& vFileRow) const {
    return m_codec.decode(vFileRow, SourceTPFieldTbl, vRecord);
}

void TPortTable::TP_varRecord2Grid(const TTP_Port_Type& r, int vRow) {
    if (vRow < 1 || vRow > kPortCount) return;
    m_grid.beginUpdate();
    for (int c = 1; c < kColCount; ++c) {
        const int id = fieldOfCol(c);
        if (const QString* v = r.shownByID(id)) setCellTracked(c, vRow, *v);
    }
    auto blankShown = [&](int id, int key, bool unlessReadOnly) {
        const int c = sysCol(id);
        if (c < 0 || !m_grid.cell(c, vRow).isEmpty()) return;
        if (unlessReadOnly && m_grid.isReadOnly(c, vRow)) return;
        m_grid.setCell(c, vRow, m_vocab.s(key));
    };
    blankShown(TPField::RecordFlag, Txt::Off467, false);
    blankShown(TPField::SMSNotice_Flag, Txt::Off448, false);
    blankShown(TPField::PINCode_Flag, Txt::Off448, true);
    blankShown(TPField::DirectOutTrunk, Txt::TextNo445, true);
    // The version the row was last changed in, as its record has it (a file's line; none for a
    // default or copied record, which the edit then stamps).
    m_grid.setCell(sysCol(TPField::VersionID), vRow, r.VersionID);
    m_grid.endUpdate();
}

void TPortTable::TP_GridRow2vRecord_ForCopy(int vRow, TTP_Port_Type& r) const {
    r = TTP_Port_Type();
    r.portID = m_grid.cell(0, vRow);
    for (int id = 0; id < TPField::Count; ++id) {
        const int c = sysCol(id);
        if (id == TPField::portID || c < 0) continue;
        if (QString* v = r.shownByID(id)) *v = m_grid.cell(c, vRow);
    }
    r.SubType.clear(); // a copy never carries the terminal sub-type
    const int port = TPortFileCodec::number(r.portID);
    for (const PasswordField& p : kPasswords)
        r.*p.stored = m_pwdStore.get(port, p.kind);
    auto blank = [](QString& v, const QString& def) {
        if (v.trimmed().isEmpty()) v = def;
    };
    blank(r.inGain, QStringLiteral("0"));
    blank(r.outGain, QStringLiteral("0"));
    blank(r.TerminalFlag, m_vocab.s(Txt::AnalogPhone480));
    blank(r.RecordFlag, m_vocab.s(Txt::Off481));
    blank(r.SMSNotice_Flag, m_vocab.s(Txt::Off526));
    blank(r.PINCode_Flag, m_vocab.s(Txt::Off526));
    blank(r.DirectOutTrunk, m_vocab.s(Txt::TextNo445));
}

void TPortTable::TP_GridRow2vRecord(int vRow, TTP_Port_Type& r) const {
    TP_GridRow2vRecord_ForCopy(vRow, r);
    r.SubType = m_grid.cell(sysCol(TPField::SubType), vRow);
    for (const PasswordField& p : kPasswords) {
        const QString& shown = r.*p.shown;
        if (shown.isEmpty())
            r.*p.stored = QString();
        else if (shown != kMasked)
            r.*p.stored = PasswordCodec::EncryptStr(shown);
    }
}

void TPortTable::TP_vRecord2CSVRow(const TTP_Port_Type& vRecord, QString& vLine) {
    vLine = TPortFileCodec::joinFields(vRecord);
}

void TPortTable::TP_Head2CSVRow(QString& vLine) const {
    vLine = m_codec.headerLine();
}

int TPortTable::rowType(int vRow) const {
    return m_vocab.typeCode(m_grid.cell(1, vRow));
}

// ---------------------------------------------------------------------------------------------
// The port file

void TPortTable::showConversionError(const QString& text) {
    if (m_ctx.ui) m_ctx.ui->error(text);
}

bool TPortTable::TP_LoadCsv(const QString& vFilename) {
    const QFileInfo fi(vFilename);
    const QString found = FileNames::findNoCase(fi.path(), fi.fileName());
    CsvFile file;
    if (found.isEmpty() || !file.read(found, TextFile::libraryCodePage())) {
        if (m_ctx.ui) m_ctx.ui->error(m_vocab.fmt(Txt::CannotReadFile, {vFilename}));
        return false;
    }
    const QList<QStringList>& rows = file.rows();
    m_grid.clearFilter();
    m_filterIndex = 0;
    QStringList header = rows.isEmpty() ? QStringList() : rows.first();
    for (QString& h : header)
        h = h.right(3);
    int badCol = -1;
    if (!initSourceTPFieldTbl(header, nullptr, &badCol)) {
        // Messages name the place in the file and show the text found there (in hex when it is
        // not text in the library's code page).
        showConversionError(file.fieldMessage(1, badCol, m_vocab.s(Txt::ColumnTitleDoesNot)));
        return false;
    }

    m_grid.beginUpdate();
    m_grid.clearRows(1);
    m_numbers.clear();
    for (int row = 1; row <= kPortCount; ++row)
        m_grid.setCell(0, row, QString::number(row));

    PortLoadReport report;
    bool ok = true;
    for (int line = 1; line < rows.size(); ++line) {
        TTP_Port_Type rec;
        const QVector<int> bad = TP_CSV2VarRecord(rec, rows[line]);
        if (rec.portID.isEmpty()) {
            if (m_ctx.ui) m_ctx.ui->warning(m_vocab.s(Txt::LineWithoutPortNumberWasSkipped));
            continue;
        }
        bool isInt = false;
        const int port = rec.portID.trimmed().toInt(&isInt);
        if (!isInt) {
            const int col = SourceTPFieldTbl.value(TPField::portID, -1);
            showConversionError(file.fieldMessage(line + 1, col, m_vocab.s(Txt::PortNumberIsNotWholeNumber)));
            ok = false;
            break;
        }
        if (port < 1 || port > kPortCount) {
            report.outOfTable << QStringLiteral("%1: %2").arg(line + 1).arg(rec.portID);
            continue;
        }
        for (const PasswordField& p : kPasswords)
            m_pwdStore.set(port, p.kind, rec.*p.stored);
        TP_varRecord2Grid(rec, port);
        TP_Refresh_userTypeChange(port, m_grid.cell(1, port));
        report.addBadCodes(m_vocab, port, bad);
    }
    for (int row = 1; row <= kPortCount; ++row)
        TP_Refresh_userTypeChange(row, m_grid.cell(1, row));
    m_grid.endUpdate();

    if (m_ctx.ui) report.warn(*m_ctx.ui, m_vocab, file, kPortCount);
    return ok;
}

const QStringList& TPortTable::TPExport_ButtonClick() {
    TPCSV_Memo.clear();
    QString line;
    TP_Head2CSVRow(line);
    TPCSV_Memo << line;
    for (int row = 1; row <= kPortCount; ++row) {
        if (m_grid.cell(0, row).isEmpty() || m_grid.cell(1, row).isEmpty()) continue;
        TTP_Port_Type rec;
        TP_GridRow2vRecord(row, rec);
        if (typeNeedsNumber(m_vocab.typeCode(rec.portType)) && rec.telNos.isEmpty()) continue;
        TP_vRecord2CSVRow(m_codec.encode(rec), line);
        TPCSV_Memo << line;
    }
    return TPCSV_Memo;
}

bool TPortTable::TP_Save2Csv(const QString& vFilename) {
    QString error;
    if (!TextFile::writeLines(FileNames::writePath(vFilename), TPExport_ButtonClick(),
                              TextFile::libraryCodePage(), &error)) {
        if (m_ctx.ui) m_ctx.ui->error(error.isEmpty() ? vFilename : error);
        return false;
    }
    return true;
}

bool TPortTable::tefxButton3Click() {
    if (!m_ctx.ui) return false;
    const QString file =
        m_ctx.ui->openFileDialog(QString(), QStringLiteral("CSV(*.csv)|*.csv"), m_ctx.programDir);
    return !file.isEmpty() && TP_LoadCsv(file);
}

bool TPortTable::tefxButton4Click() {
    if (!m_ctx.ui) return false;
    const QString file = m_ctx.ui->saveFileDialog(QString(), QStringLiteral("CSV(*.csv)|*.csv"),
                                                  QStringLiteral("csv"), m_ctx.programDir);
    return !file.isEmpty() && TP_Save2Csv(file);
}

// ---------------------------------------------------------------------------------------------
// Number index

void TPortTable::setTelNos(int row, const QString& text) {
    m_grid.setCell(sysCol(TPField::telNos), row, text);
    m_numbers.setNumber(row, text);
}

void TPortTable::setCellTracked(int col, int row, const QString& text) {
    if (col == sysCol(TPField::telNos))
        setTelNos(row, text);
    else
        m_grid.setCell(col, row, text);
}

void TPortTable::rebuildNumberIndex() const {
    const int c = sysCol(TPField::telNos);
    for (int row = 1; row <= kPortCount; ++row)
        if (m_numbers.number(row) != m_grid.cell(c, row)) m_numbers.setNumber(row, m_grid.cell(c, row));
}

int TPortTable::checkRepeat_TelNos(const QString& vTelNos) const {
    rebuildNumberIndex();
    return m_numbers.firstClash(vTelNos);
}

int TPortTable::firstClashingRow(const QString& vTelNos, int exceptRow) const {
    rebuildNumberIndex();
    return m_numbers.firstClash(vTelNos, exceptRow);
}

// ---------------------------------------------------------------------------------------------
// Grid rules

bool TPortTable::AdvStringGrid1CanEditCell(int vCol, int vRow) {
    if (m_ctx.rights && !m_ctx.rights->portEdit) return false;
    if (!m_gridEditable || vRow < 1 || vRow > kPortCount || vCol < 1 || vCol >= kColCount) return false;
    if (m_grid.isReadOnly(vCol, vRow)) return false;
    if ((vCol == sysCol(TPField::inGain) || vCol == sysCol(TPField::outGain)) && promptFlag_PortGainModify) {
        promptFlag_PortGainModify = false;
        if (m_ctx.ui) m_ctx.ui->warning(m_vocab.s(Txt::CautionChangingPortGains));
    }
    if (rowType(vRow) == TPType::BRIL && vCol == sysCol(TPField::SIPType)) return false;
    return true;
}

EditorSpec TPortTable::AdvStringGrid1GetEditorType(int vCol, int vRow) const {
    if (vRow < 1 || vCol < 1 || vCol >= kColCount) return EditorSpec{EditorKind::None, {}, 0, 0, 0};
    // No typing limit: a text that is too long is refused with its message when the edit ends.
    return m_typeRules.editor(fieldOfCol(vCol), rowType(vRow));
}

bool TPortTable::AdvStringGrid1IsPasswordCell(int vCol, int vRow) const {
    const int id = fieldOfCol(vCol);
    return vRow > 0 && (id == TPField::pwd || id == TPField::VOIPPWD || id == TPField::AgentSipPWD);
}

TColor TPortTable::AdvStringGrid1GetCellColor(int vCol, int vRow) const {
    if (vRow >= 1 && vRow <= kPortCount && m_grid.isReadOnly(vCol, vRow)) return TColors::ReadOnly;
    return TColors::Default;
}

TPortTypeRules::Check TPortTable::checkCell(int vCol, int vRow, const QString& text, int* clashRow) const {
    const int id = fieldOfCol(vCol);
    const int type = rowType(vRow);
    TPortTypeRules::Check c = m_typeRules.check(id, type, text);
    if (c.accept && !text.isEmpty() && !AdvStringGrid1IsPasswordCell(vCol, vRow)) {
        // TP.csv is written without quoting; a password is stored encrypted and a list item as its
        // code, the other texts as typed.
        const QString why = CellText::refusal(text);
        if (!why.isEmpty()) {
            const EditorSpec e = m_typeRules.editor(id, type);
            if (!(e.kind == EditorKind::Combo && e.items.contains(text))) return {false, why};
        }
    }
    if (c.accept && id == TPField::telNos && !text.isEmpty()) {
        // Every other port counts, also those hidden by the type filter.
        const int other = m_numbers.firstClash(text, vRow);
        if (other > 0) {
            if (clashRow) *clashRow = other;
            return {false, m_vocab.fmt(Txt::NumberClashesWithNumberOfPort, {m_grid.cell(0, other)})};
        }
    }
    return c;
}

ValidateResult TPortTable::AdvStringGrid1CellValidate(int vCol, int vRow, QString& vValue) {
    const int id = fieldOfCol(vCol);
    if (id == TPField::telNos) rebuildNumberIndex();
    const TPortTypeRules::Check c = checkCell(vCol, vRow, vValue, nullptr);
    if (!c.accept) return ValidateResult{false, c.message, QString()};
    if (id == TPField::telNos && vValue.isEmpty())
        return {}; // clearing a number is not a change of the port's settings
    if (id == TPField::portType && vValue == m_vocab.s(Txt::Undefined474)) vValue.clear();
    stampVersion(vRow);
    return {};
}

void TPortTable::stampVersion(int vRow) {
    if (!m_ctx.version) return;
    m_ctx.version->bump();
    m_grid.setCell(sysCol(TPField::VersionID), vRow, QString::number(m_ctx.version->Version_New));
}

void TPortTable::AdvStringGrid1CellEdited(int vCol, int vRow) {
    if (vCol == sysCol(TPField::telNos)) m_numbers.setNumber(vRow, m_grid.cell(vCol, vRow));
}

void TPortTable::AdvStringGrid1ComboChange(int vCol, int vRow, int, const QString& vSelection) {
    if (vCol != sysCol(TPField::portType) || vRow < 1 || vRow > kPortCount) return;
    m_grid.beginUpdate();
    TP_Refresh_userTypeChange(vRow, vSelection);
    TP_defaultRecord2Grid(m_vocab.typeCode(vSelection), vRow);
    m_grid.setCell(vCol, vRow, vSelection);
    m_grid.endUpdate();
}

void TPortTable::AdvStringGrid1CellChanging(int vOldCol, int, int vNewCol, int vNewRow) {
    if (vNewRow >= 1 && vNewRow <= kPortCount) {
        for (const auto& [id, text] : m_typeRules.headerLabels(rowType(vNewRow)))
            m_grid.setCell(sysCol(id), 0, text);
    }
    if (vNewCol == 1 && vOldCol != 1)
        m_freeEditing = false;
    else if (vOldCol == 1 && vNewCol != 1)
        m_freeEditing = true;
}

bool TPortTable::AdvStringGrid1RowChanging(int, int vNewRow) {
    m_currentPortLabels.clear();
    for (int c : {0, 1, 2, 4})
        m_currentPortLabels << m_grid.cell(c, 0) + QLatin1Char(':') + m_grid.cell(c, vNewRow);
    return true;
}

void TPortTable::TP_Refresh_userTypeChange(int vRow, const QString& vTypeText) {
    bool ok = false;
    const int port = m_grid.cell(0, vRow).toInt(&ok);
    if (!ok || port < 1 || port > kPortCount) return;
    const int row = port; // the read-only flags belong to the port, whose row is its number
    const TPortTypeRules::ReadOnlyRule rule = TPortTypeRules::readOnlyRule(m_vocab.typeCode(vTypeText));
    QVector<bool> locked(kColCount, rule.allExcept);
    for (int id : TPortTypeRules::alwaysReadOnly())
        if (sysCol(id) >= 0) locked[sysCol(id)] = true;
    for (int id : rule.fields)
        if (sysCol(id) >= 0) locked[sysCol(id)] = !rule.allExcept;
    // The version column shows the library version the row was last changed in; the program
    // stamps it, nobody types it.
    if (sysCol(TPField::VersionID) >= 0) locked[sysCol(TPField::VersionID)] = true;
    m_grid.beginUpdate();
    const int versionCol = sysCol(TPField::VersionID);
    for (int c = 2; c < kColCount; ++c) {
        m_grid.setReadOnly(c, row, locked[c]);
        // The row's version is no setting of its type: a locked version cell keeps its stamp.
        if (locked[c] && c != versionCol) setCellTracked(c, row, QString());
    }
    m_grid.endUpdate();
}

void TPortTable::TP_defaultRecord2Grid(int vTypeCode, int vRow) {
    TP_varRecord2Grid(m_typeRules.defaultRecord(vTypeCode), vRow);
}

void TPortTable::portType_TeSComboBoxChange(int vIndex) {
    const QStringList items = portTypeFilterItems();
    if (vIndex < 0 || vIndex >= items.size()) return;
    m_filterIndex = vIndex;
    if (vIndex == 0)
        m_grid.clearFilter();
    else if (vIndex == 1)
        m_grid.setFilter({{1, QString()}});
    else
        m_grid.setFilter({{1, items[vIndex]}});
}

TGridProblems TPortTable::tableFindings() const {
    TGridProblems out;
    // A number that clashes with another port's misroutes calls on the switch: that stays an error
    // of the library (the other refusals are the grid's rules for typing).
    const int telCol = sysCol(TPField::telNos);
    for (const TPortProblem& p : validateAll()) {
        const bool clash = p.col == telCol && m_numbers.firstClash(m_grid.cell(p.col, p.row), p.row) > 0;
        out.append({QStringLiteral("AdvStringGrid1"), p.row, p.col, p.message,
                    clash ? QStringLiteral("number-clash") : QString()});
    }
    for (const TPortProblem& p : sharedHardwarePorts())
        out.append({QStringLiteral("AdvStringGrid1"), p.row, p.col, p.message,
                    QStringLiteral("hardware-port-shared")});
    return out;
}

bool TPortTable::typeNeedsNumber(int vTypeCode) {
    return vTypeCode == TPType::ALU || vTypeCode == TPType::DTEL_1 || vTypeCode == TPType::LSTRUNK ||
           vTypeCode == TPType::IVRA || vTypeCode == TPType::SIPU;
}

bool TPortTable::rowIsWritten(int vRow) const {
    if (m_grid.cell(0, vRow).isEmpty() || m_grid.cell(1, vRow).isEmpty()) return false;
    const int col = sysCol(TPField::telNos);
    return !(typeNeedsNumber(m_vocab.typeCode(m_grid.cell(1, vRow))) && col >= 0 &&
             m_grid.cell(col, vRow).trimmed().isEmpty());
}

TGridProblems TPortTable::unsavedRows() const {
    TGridProblems out;
    const int col = sysCol(TPField::telNos);
    // The file's own column order, for reading back what a line of it holds.
    static const QVector<int> fileColumns = [] {
        QVector<int> byId(TPField::Count, -1);
        for (int i = 0; i < TPortFileCodec::kFileFieldCount; ++i)
            byId[TPortFileCodec::kFileFieldIDs[i]] = i;
        return byId;
    }();
    for (int row = 1; row <= kPortCount && row < m_grid.rowCount(); ++row) {
        if (m_grid.cell(1, row).isEmpty()) continue;
        if (!rowIsWritten(row)) {
            out.append({QStringLiteral("AdvStringGrid1"), row, col,
                        m_ctx.lang ? m_ctx.lang->format(Txt::PortHasNoNumber,
                                                        {m_grid.cell(0, row), m_grid.cell(1, row)})
                                   : QString()});
            continue;
        }
        // A value the line cannot carry for this type comes back otherwise: the row through the
        // file's codes and back shows it.
        TTP_Port_Type rec, back;
        TP_GridRow2vRecord(row, rec);
        m_codec.decode(TPortFileCodec::joinFields(m_codec.encode(rec)).split(QLatin1Char(',')), fileColumns,
                       back);
        for (int c = 2; c < m_grid.colCount(); ++c) {
            const int id = fieldOfCol(c);
            const QString& shown = m_grid.cell(c, row);
            if (id < 0 || id == TPField::VersionID || shown.isEmpty() || m_grid.isReadOnly(c, row) ||
                AdvStringGrid1IsPasswordCell(c, row))
                continue;
            const QString* kept = back.byID(id);
            if (!kept || *kept == shown) continue;
            out.append({QStringLiteral("AdvStringGrid1"), row, c,
                        m_ctx.lang ? m_ctx.lang->format(Txt::PortFileCannotHold,
                                                        {m_grid.cell(0, row), m_grid.cell(c, 0), shown})
                                   : QString()});
        }
    }
    return out;
}

QList<TPortProblem> TPortTable::sharedHardwarePorts() const {
    QList<TPortProblem> out;
    const int col = sysCol(TPField::PortIDRaw);
    if (col < 0) return out;
    QHash<QString, int> first; // hardware port -> first row that has it
    for (int row = 1; row <= kPortCount && row < m_grid.rowCount(); ++row) {
        const QString hw = m_grid.cell(col, row).trimmed();
        if (hw.isEmpty() || !rowIsWritten(row)) continue;
        const auto it = first.constFind(hw);
        if (it == first.constEnd()) {
            first.insert(hw, row);
            continue;
        }
        out << TPortProblem{row, col,
                            m_ctx.lang
                                ? m_ctx.lang->format(Txt::PortHardwarePortIs,
                                                     {m_grid.cell(0, row), hw, m_grid.cell(0, it.value())})
                                : QString()};
    }
    return out;
}

QList<TPortProblem> TPortTable::validateAll() const {
    rebuildNumberIndex();
    QList<TPortProblem> problems;
    for (int row = 1; row <= kPortCount; ++row) {
        if (m_grid.cell(1, row).isEmpty()) continue; // a port without a type is not written
        for (int c = 1; c < kColCount; ++c) {
            if (m_grid.isReadOnly(c, row) ||
                (AdvStringGrid1IsPasswordCell(c, row) && m_grid.cell(c, row) == kMasked))
                continue;
            const TPortTypeRules::Check check = checkCell(c, row, m_grid.cell(c, row), nullptr);
            if (!check.accept)
                problems << TPortProblem{row, c,
                                         check.message.isEmpty()
                                             ? m_grid.cell(c, 0) + QLatin1String(": ") + m_grid.cell(c, row)
                                             : check.message};
        }
    }
    return problems;
}

TTableDescriptor TPortTable::describe() {
    using namespace TPField;
    TGridDescriptor g{QStringLiteral("AdvStringGrid1"), {}, 0, &m_grid};
    g.key = {0};
    g.presence = {sysCol(portType)};
    g.skip = {sysCol(VersionID)};
    g.secret = {sysCol(pwd), sysCol(VOIPPWD), sysCol(AgentSipPWD)};
    // "******" stands for the port's stored password; equal passwords may be stored differently
    // (the stored text carries a random nonce), so the password itself is compared.
    g.secretText = [this](int col, int row) {
        const QString cell = m_grid.cell(col, row);
        if (cell != QLatin1String("******")) return cell;
        const int id = fieldOfCol(col);
        const TPortPasswordStore::Kind kind = id == VOIPPWD       ? TPortPasswordStore::VoipPwd
                                              : id == AgentSipPWD ? TPortPasswordStore::AgentSipPwd
                                                                  : TPortPasswordStore::Pwd;
        const QString stored = m_pwdStore.get(m_grid.cell(0, row).toInt(), kind);
        return PasswordCodec::DecryptStr(stored).value_or(stored);
    };
    g.fieldName = [this](int col) { return fieldIdNameOfCol(SysTPFieldTbl, col); };
    return {QStringLiteral("TP.csv"), Txt::Ports, {g}};
}
