/*
 * Keeps 16 VPN heads in a two-column grid, with the numbers in column 0 and the heads in column 1,
 * and mirrors them in Edit_VPNCaps as one delimited text. setVpnCaps stores the value it is given
 * and splits it into the grid with splitDelimited. Button_VPNCaps_GirdToTextClick joins the grid
 * back with commas. The cell check keeps blanks and control characters out of a head, because the
 * split would break such a head apart.
 */
#include "TVpnHeadTable.h"

#include "ParamText.h"
#include "TextFill.h"
#include "TextKeys.h"

TVpnHeadTable::TVpnHeadTable(TTableContext& ctx) : m_ctx(ctx) {
    m_rules.onCanEdit = [this](int c, int r) { return AdvStringGrid_VPNHeadCanEditCell(c, r); };
    // The heads travel in sys.cfg as one comma-joined value that is split at commas and blanks.
    m_rules.onValidate = [this](int, int, QString& t) {
        // Every character up to the space, tab included, is refused except carriage return and
        // line feed: "12 34" would come back as two heads.
        for (QChar c : t)
            if (c.unicode() <= ' ' && c != QLatin1Char('\r') && c != QLatin1Char('\n'))
                return ValidateResult{
                    false,
                    TextFill::fill(ParamText::str(m_ctx, Txt::NotAllowedItSeparatesVPNHeads),
                                   CellText::describe(c.unicode())),
                    QString()};
        return ValidateResult{};
    };
    m_grid.setRules(&m_rules);
}

void TVpnHeadTable::loadLangStrs() {
    // The header texts need both columns, so nothing is labelled before the grid is built.
    if (m_grid.colCount() < 2) return;
    m_grid.setCell(0, 0, ParamText::str(m_ctx, Txt::TextNo760));
    m_grid.setCell(1, 0, ParamText::str(m_ctx, Txt::VPNHead));
}

bool TVpnHeadTable::init_VPNGridClick() {
    m_grid.beginUpdate();
    m_grid.setSize(2, EntryCount + 1);
    m_grid.clear();
    m_grid.setFixedCols(1);
    m_grid.setColWidth(1, 200);
    loadLangStrs();
    for (int r = 1; r <= EntryCount; ++r)
        m_grid.setCell(0, r, QStringLiteral("%1").arg(r, 2, 10, QLatin1Char('0')));
    m_grid.endUpdate();
    return true;
}

void TVpnHeadTable::setVpnCaps(const QString& text) {
    Edit_VPNCaps = text;
    Button_VPNCaps_TextToGridClick();
}

void TVpnHeadTable::Button_VPNCaps_TextToGridClick() {
    // A grid of any other shape is rebuilt first, so the loop below never writes outside it; rows
    // beyond the last part are emptied.
    if (m_grid.rowCount() != EntryCount + 1 || m_grid.colCount() != 2) init_VPNGridClick();
    const QStringList parts = splitDelimited(Edit_VPNCaps);
    m_grid.beginUpdate();
    for (int r = 1; r <= EntryCount; ++r)
        m_grid.setCell(1, r, r - 1 < parts.size() ? parts[r - 1] : QString());
    m_grid.endUpdate();
}

void TVpnHeadTable::Button_VPNCaps_GirdToTextClick() {
    QStringList heads;
    // All 16 rows are joined, empty ones included, so a gap stays in place: heads in rows 1 and 3
    // only give "1,,3" followed by 13 more commas.
    for (int r = 1; r <= EntryCount; ++r)
        heads << m_grid.cell(1, r);
    Edit_VPNCaps = heads.join(QLatin1Char(','));
}

bool TVpnHeadTable::AdvStringGrid_VPNHeadCanEditCell(int col, int row) const {
    if (m_ctx.rights && !m_ctx.rights->configEdit) return false;
    return col == 1 && row >= 1 && row <= EntryCount;
}

QStringList TVpnHeadTable::splitDelimited(const QString& text, QChar delimiter) {
    QStringList out;
    const QChar quote = QLatin1Char('"');
    const auto blank = [](QChar c) { return c.unicode() >= 1 && c.unicode() <= ' '; };
    const int n = int(text.size());
    int i = 0;
    while (i < n && blank(text[i]))
        ++i;
    // An item is either quoted, where a doubled quote inside gives one quote and a lone quote ends
    // it, or it runs to the next blank or delimiter. After it, blanks, one delimiter and the
    // blanks that follow are skipped. Example: a, "b""c" d, gives a, b"c, d and a final empty
    // item, since a blank also separates and a trailing delimiter adds one.
    while (i < n) {
        QString item;
        if (text[i] == quote) {
            ++i;
            while (i < n) {
                if (text[i] == quote) {
                    if (i + 1 < n && text[i + 1] == quote) {
                        item += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            const int start = i;
            while (i < n && !blank(text[i]) && text[i] != delimiter)
                ++i;
            item = text.mid(start, i - start);
        }
        out << item;
        while (i < n && blank(text[i]))
            ++i;
        if (i < n && text[i] == delimiter) {
            if (i + 1 == n) out << QString();
            do
                ++i;
            while (i < n && blank(text[i]));
        }
    }
    return out;
}

TTableDescriptor TVpnHeadTable::describe() {
    TGridDescriptor g{QStringLiteral("AdvStringGrid_VPNHead"), {}, 0, &m_grid};
    g.key = {0};
    g.presence = {1};
    g.fields = {1};
    TTableDescriptor d{QStringLiteral("Sys.cfg"), Txt::VPNHeads, {g}, QStringLiteral("vpnHeads")};
    // Its page exists but is never shown; the table is still loaded and saved.
    d.page = {QStringLiteral("TabSheet_VPN"), Txt::VPNHeads1806, 15, false};
    return d;
}
