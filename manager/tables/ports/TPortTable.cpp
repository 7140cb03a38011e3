// TPortTable: set-up, column binding and the checks of the whole table. The port file is in
// TPortTableFile.cpp, the editing rules in TPortTableRules.cpp, the number index in
// TPortTableNumbers.cpp.
#include "TPortTable.h"

#include "CellTextHash.h"
#include "PasswordCodec.h"
#include "TClashIndex.h"
#include "TGridRules.h"
#include "TLanguage_Pack.h"
#include "TextKeys.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace {
const QString kMasked = TPortPasswordStore::masked();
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

// ---------------------------------------------------------------------------------------------
// The port file

// ---------------------------------------------------------------------------------------------
// Number index

// ---------------------------------------------------------------------------------------------
// Grid rules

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
    // A value the line cannot carry for this type comes back otherwise. Most fields the file keeps
    // as shown; a coded field comes back as a function of its own text and the port's type, so
    // each such text is sent through the codes once per type. A row with a comma goes through
    // whole: the comma shifts every field after it.
    const int types = int(m_vocab.Type_ListBox.size()) + 1; // type codes from -1
    std::vector<TCellTextMap<QString>> backOf(size_t(TPField::Count * types)); // by field and type: text -> back
    const auto comesBack = [&](int id, int type, const QString& portType, const QString& shown) -> const QString& {
        const int t = id == TPField::portType ? 0 : qBound(0, type + 1, types - 1);
        TCellTextMap<QString>& known = backOf[size_t(id * types + t)];
        auto it = known.find(shown);
        if (it == known.end()) it = known.emplace(shown, m_codec.fieldRoundTrip(id, portType, shown)).first;
        return it->second;
    };
    for (int row = 1; row <= kPortCount && row < m_grid.rowCount(); ++row) {
        if (m_grid.cell(1, row).isEmpty()) continue;
        if (!rowIsWritten(row)) {
            out.append({QStringLiteral("AdvStringGrid1"), row, col,
                        m_ctx.lang ? m_ctx.lang->format(Txt::PortHasNoNumber,
                                                        {m_grid.cell(0, row), m_grid.cell(1, row)})
                                   : QString()});
            continue;
        }
        bool comma = false;
        for (int c = 0; c < m_grid.colCount() && !comma; ++c)
            comma = std::find(m_grid.cell(c, row).cbegin(), m_grid.cell(c, row).cend(), QLatin1Char(',')) !=
                    m_grid.cell(c, row).cend();
        TTP_Port_Type back;
        if (comma) {
            TTP_Port_Type rec;
            TP_GridRow2vRecord(row, rec);
            m_codec.roundTrip(rec, back);
        }
        const int type = rowType(row);
        for (int c = 2; c < m_grid.colCount(); ++c) {
            const int id = fieldOfCol(c);
            if (id < 0 || id == TPField::VersionID || (!comma && TPortFileCodec::keepsAsShown(id))) continue;
            const QString& shown = m_grid.cell(c, row);
            if (shown.isEmpty() || m_grid.isReadOnly(c, row) || AdvStringGrid1IsPasswordCell(c, row)) continue;
            const QString* kept = comma ? back.byID(id) : &comesBack(id, type, m_grid.cell(1, row), shown);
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
    TCellTextMap<int> first; // hardware port -> first row that has it
    for (int row = 1; row <= kPortCount && row < m_grid.rowCount(); ++row) {
        const QString hw = m_grid.cell(col, row).trimmed();
        if (hw.isEmpty() || !rowIsWritten(row)) continue;
        const auto [it, added] = first.try_emplace(hw, row);
        if (added) continue;
        out << TPortProblem{row, col,
                            m_ctx.lang
                                ? m_ctx.lang->format(Txt::PortHardwarePortIs,
                                                     {m_grid.cell(0, row), hw, m_grid.cell(0, it->second)})
                                : QString()};
    }
    return out;
}

QList<TPortProblem> TPortTable::validateAll() const {
    rebuildNumberIndex();
    TClashIndex numbers;
    for (int row = 1; row <= kPortCount; ++row)
        numbers.add(row, m_numbers.number(row));
    WholeTable whole{0, &numbers};
    QList<TPortProblem> problems;
    for (int row = 1; row <= kPortCount; ++row) {
        if (m_grid.cell(1, row).isEmpty()) continue; // a port without a type is not written
        whole.rowType = rowType(row);
        for (int c = 1; c < kColCount; ++c) {
            if (m_grid.isReadOnly(c, row) ||
                (AdvStringGrid1IsPasswordCell(c, row) && m_grid.cell(c, row) == kMasked))
                continue;
            const TPortTypeRules::Check check = checkCell(c, row, m_grid.cell(c, row), nullptr, &whole);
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
    TTableDescriptor d{QStringLiteral("TP.csv"), Txt::Ports, {g}, QStringLiteral("ports")};
    using M = TLibraryFileRow::Missing;
    using S = TLibraryFileRow::OnSwitch;
    d.files = {{0, "TP.csv", "tp.csv", M::Keep, M::Mandatory, 577, false, S::Slot, "TP.csv", "TP.csv", true, 0, "tp.csv", false}};
    d.page = {QStringLiteral("TabSheet_Port"), Txt::Ports, 0};
    return d;
}
