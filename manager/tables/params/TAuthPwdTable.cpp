/*
 * Holds 6000 portable-password entries in a grid keyed by a zero-padded entry number, and moves
 * them to and from "Pwd.csv" through the scratch grid m_temp. A load reads the file into m_temp
 * and then imports it row by row into a freshly built grid. A save must first run the export,
 * which fills m_temp with the header and every row that has a password, before Auth_Save2CSV
 * writes m_temp out. Passwords must be unique across entries, and the service class, when given,
 * must be a number from 1 to 32.
 */
#include "TAuthPwdTable.h"

#include "CellTextHash.h"
#include "Checks.h"
#include "FileNames.h"
#include "IUserInterface.h"
#include "ParamText.h"
#include "TFixedTexts.h"
#include "TextFile.h"
#include "TextKeys.h"

#include <QHash>

namespace {
const QString kGrid = QStringLiteral("AdvStringGrid_AuthPwd");

// Empty text is allowed. Otherwise the class must be one or two digits with no leading zero, in
// the range 1 to 32. For example, "7" and "32" pass, while "07", "0" and "33" fail. The length
// test comes before toInt, so long input never overflows.
bool validServiceClass(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return true;
    if (!Checks::isDigitsOnly(t) || t.startsWith(QLatin1Char('0')) || t.size() > 2) return false;
    const int v = t.toInt();
    return v >= 1 && v <= 32;
}
} // namespace

TAuthPwdTable::TAuthPwdTable(TTableContext& ctx) : m_ctx(ctx) {
    m_rules.onCanEdit = [this](int c, int r) { return AdvStringGrid_AuthPwdCanEditCell(c, r); };
    m_rules.onValidate = [this](int c, int r, QString& t) {
        return AdvStringGrid_AuthPwdCellValidate(c, r, t);
    };
    m_rules.onCellColor = [this](int c, int r) { return AdvStringGrid_AuthPwdGetCellColor(c, r); };
    // Portable passwords are kept as typed; the page shows them masked until asked.
    m_rules.onPassword = [](int c, int r) { return r > 0 && c == ColPwd; };
    m_grid.setRules(&m_rules);
}

void TAuthPwdTable::loadLangStrs() {
    if (m_grid.colCount() < ColCount) return;
    const int keys[ColCount] = {Txt::Number775, Txt::Name, Txt::Password777, Txt::CallCredit,
                                Txt::ServiceClass866};
    for (int c = 0; c < ColCount; ++c)
        m_grid.setCell(c, 0, ParamText::str(m_ctx, keys[c]));
}

bool TAuthPwdTable::Button_AuthPwd_InitClick() {
    m_grid.beginUpdate();
    m_grid.clearFilter();
    m_grid.setSize(ColCount, EntryCount + 1);
    m_grid.clear();
    m_grid.setFixedCols(1);
    for (int c = 0; c < ColCount; ++c)
        m_grid.setColWidth(c, 100);
    loadLangStrs();
    for (int r = 1; r <= EntryCount; ++r) {
        // The number is zero-padded to six digits, so row 42 shows "000042".
        m_grid.setCell(ColNo, r, QStringLiteral("%1").arg(r, 6, 10, QLatin1Char('0')));
        // The credit column can never be edited: the edit callback also leaves it out, and the
        // color callback marks it as fixed.
        m_grid.setReadOnly(ColCredit, r, true);
    }
    m_grid.endUpdate();
    return true;
}

bool TAuthPwdTable::Auth_LoadCsv(const QString& vFilename) {
    if (!m_temp.loadFromCsv(ParamText::readPath(vFilename), TextFile::libraryCodePage())) {
        // The scratch grid is reduced to one empty row so that no rows from an earlier file are
        // left for a later export or import.
        m_temp.setSize(ColCount, 1);
        m_temp.clear();
        Button_AuthPwd_InitClick();
        if (m_ctx.ui) m_ctx.ui->error(ParamText::format(m_ctx, Txt::CannotReadFile, {vFilename}));
        // An unreadable file is reported but still returns true, so the open goes on with an empty
        // table.
        return true;
    }
    Button_AuthPwd_ImportClick();
    return true;
}

void TAuthPwdTable::Button_AuthPwd_ImportClick() {
    // Rebuilding first means entries absent from m_temp end up empty.
    Button_AuthPwd_InitClick();
    m_grid.beginUpdate();
    for (int r = 1; r < m_temp.rowCount(); ++r) {
        const QString no = m_temp.cell(ColNo, r).trimmed();
        // Numbers up to 9 digits fit in an int before the range test. A padded number such as
        // "000042" goes to row 42, and a later line with the same number overwrites an earlier
        // one.
        if (no.isEmpty() || !Checks::isDigitsOnly(no) || no.size() > 9) continue;
        const int n = no.toInt();
        if (n < 1 || n > EntryCount) continue;
        // Copies every column after the number, including the read-only credit column.
        for (int c = ColName; c < ColCount; ++c)
            m_grid.setCell(c, n, m_temp.cell(c, r));
    }
    m_grid.endUpdate();
}

void TAuthPwdTable::Button_AuthPwd_ExportClick() {
    m_temp.setSize(ColCount, 1);
    // Row 0 is the fixed header text split at its commas.
    m_temp.setRowTexts(0, TFixedTexts::text(TFixedTexts::PwdHeader).split(QLatin1Char(',')));
    for (int r = 1; r < m_grid.rowCount(); ++r) {
        if (m_grid.cell(ColPwd, r).isEmpty()) continue;
        // Copies the whole grid row, number included, so the written number matches the row it is
        // imported back into.
        m_temp.setRowTexts(m_temp.appendRow(), m_grid.rowTexts(r));
    }
}

// Writes m_temp as it stands, so Button_AuthPwd_ExportClick must run first; saveTable does this.
// Header row 0 goes through the same steps.
bool TAuthPwdTable::Auth_Save2CSV(const QString& vFilename) {
    QStringList lines;
    for (int r = 0; r < m_temp.rowCount(); ++r) {
        QString credit = m_temp.cell(ColCredit, r).trimmed();
        // An empty credit is written as "0"; the class is written trimmed.
        if (credit.isEmpty()) credit = QStringLiteral("0");
        lines << QStringList{m_temp.cell(ColNo, r), m_temp.cell(ColName, r), m_temp.cell(ColPwd, r), credit,
                             m_temp.cell(ColClass, r).trimmed()}
                     .join(QLatin1Char(','));
    }
    QString error;
    if (!TextFile::writeLines(FileNames::writePath(vFilename), lines, TextFile::libraryCodePage(), &error))
        return ParamText::fail(m_ctx, error);
    return true;
}

bool TAuthPwdTable::AdvStringGrid_AuthPwdCanEditCell(int col, int row) const {
    // When rights are set but do not allow config editing, nothing can be edited. With no rights
    // object, editing is allowed.
    if (m_ctx.rights && !m_ctx.rights->configEdit) return false;
    return row >= 1 && row < m_grid.rowCount() && (col == ColName || col == ColPwd || col == ColClass);
}

ValidateResult TAuthPwdTable::AdvStringGrid_AuthPwdCellValidate(int col, int row, QString& text) const {
    ValidateResult res;
    if (col == ColPwd) {
        // An empty password always passes and is never compared with others.
        if (text.isEmpty()) return res;
        res = ParamText::carried(text);
        // The duplicate scan runs only if ParamText::carried accepted the text, and it stops at
        // the first other row holding the same password.
        for (int r = 1; res.accept && r < m_grid.rowCount(); ++r) {
            if (r != row && m_grid.cell(ColPwd, r) == text) {
                res.accept = false;
                res.message =
                    ParamText::format(m_ctx, Txt::PasswordEqualsThatOfNumber, {m_grid.cell(ColNo, r)}) +
                    QLatin1Char('\n');
            }
        }
    } else if (col == ColClass) {
        // The class is only checked for format; name and password go through ParamText::carried
        // instead.
        res.accept = validServiceClass(text);
    } else if (col == ColName) {
        res = ParamText::carried(text);
    }
    return res;
}

TColor TAuthPwdTable::AdvStringGrid_AuthPwdGetCellColor(int col, int row) const {
    return col == ColCredit && row >= 1 ? TColors::Fixed : TColors::Default;
}

TGridProblems TAuthPwdTable::validateAll() const {
    TGridProblems out;
    // Remembers the first row of each password, so each later duplicate is reported against that
    // first row's number.
    TCellTextMap<int> firstRowOfPwd;
    for (int r = 1; r < m_grid.rowCount(); ++r) {
        const QString& pwd = m_grid.cell(ColPwd, r);
        if (!pwd.isEmpty()) {
            const auto [it, added] = firstRowOfPwd.try_emplace(pwd, r);
            if (!added)
                out << TGridProblem{kGrid, r, ColPwd,
                                    ParamText::format(m_ctx, Txt::PasswordEqualsThatOfNumber,
                                                      {m_grid.cell(ColNo, it->second)}) +
                                        QLatin1Char('\n')};
            // Passwords and names that ParamText::breaksCsvLine flags are reported with no text.
            if (ParamText::breaksCsvLine(pwd)) out << TGridProblem{kGrid, r, ColPwd, QString()};
        }
        if (ParamText::breaksCsvLine(m_grid.cell(ColName, r)))
            out << TGridProblem{kGrid, r, ColName, QString()};
        if (!validServiceClass(m_grid.cell(ColClass, r))) out << TGridProblem{kGrid, r, ColClass, QString()};
    }
    return out;
}

TGridProblems TAuthPwdTable::unsavedRows() const {
    // Only entries with a password are written.
    TGridProblems out;
    for (int r = 1; r < m_grid.rowCount(); ++r) {
        // Flags rows the export would drop: there is no password, but the name, credit or class
        // holds something.
        if (!m_grid.cell(ColPwd, r).isEmpty()) continue;
        const QString rest = m_grid.cell(ColName, r) + m_grid.cell(ColCredit, r) + m_grid.cell(ColClass, r);
        if (rest.trimmed().isEmpty()) continue;
        out << TGridProblem{kGrid, r, ColPwd,
                            ParamText::format(m_ctx, Txt::PortablePasswordHasNo, {m_grid.cell(ColNo, r)})};
    }
    return out;
}

TTableDescriptor TAuthPwdTable::describe() {
    TGridDescriptor g{QStringLiteral("AdvStringGrid_AuthPwd"), {}, 0, &m_grid};
    g.key = {ColNo};
    g.presence = {ColPwd};
    g.fields = {ColName, ColPwd, ColCredit, ColClass};
    // Marks the password column as secret, in line with the masked display.
    g.secret = {ColPwd};
    TTableDescriptor d{QStringLiteral("Pwd.csv"), Txt::PortablePasswords, {g}, QStringLiteral("authPwd")};
    using M = TLibraryFileRow::Missing;
    using S = TLibraryFileRow::OnSwitch;
    d.files = {{7, "Pwd.csv", "Pwd.csv", M::Init, M::Init, 0, false, S::Slot, "Pwd.csv", "Pwd.csv", false, 7, "Pwd.csv", true}};
    d.page = {QStringLiteral("TabSheet_AuthPwd"), Txt::PortablePasswords, 12};
    return d;
}
