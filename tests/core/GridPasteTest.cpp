/*
 * Tests TGridPaste: parsing and formatting tab-separated clipboard text, and applying pasted
 * targets to a TStringGrid through its IGridRules. Rules gives a six-column grid the checks of a
 * real table. apply must either put every target in, firing the same cellEdited hook as typing
 * does, or refuse and leave the texts and read-only flags as they were.
 */
#include "TGridPaste.h"
#include "TStringGrid.h"

#include <gtest/gtest.h>

namespace {

// A small port-like table: column 1 a type from a list, column 2 a number that must not repeat
// and that a port without a type does not take, column 3 a count from 0 to 9, column 4 at most
// four characters. A type makes column 5 read-only, as a real type does to its row.
class Rules : public IGridRules {
public:
    explicit Rules(TStringGrid& g) : m_g(g) {}
    // Row 0 and column 0 are never editable, and neither is any cell marked read-only.
    bool canEdit(int col, int row) override { return row > 0 && col > 0 && !m_g.isReadOnly(col, row); }
    EditorSpec editor(int col, int) override {
        EditorSpec e;
        if (col == 1) {
            e.kind = EditorKind::Combo;
            e.items = {"SIP", "FXS"};
        } else if (col == 3) {
            e.kind = EditorKind::Spin;
            e.spinMax = 9;
        } else if (col == 4) {
            e.maxLength = 4;
        }
        return e;
    }
    // validate reads column 1 and the other rows from the grid itself, so it sees what the paste
    // has put in so far. That is why a type pasted earlier in the same list counts, and so does a
    // duplicate number.
    ValidateResult validate(int col, int row, QString& text) override {
        if (col != 2) return {};
        if (m_g.cell(1, row).isEmpty()) return {false, "no type", {}};
        for (int r = 1; r < m_g.rowCount(); ++r)
            if (r != row && !text.isEmpty() && m_g.cell(2, r) == text) return {false, "taken", {}};
        return {};
    }
    void cellEdited(int col, int row) override {
        if (col == 1) m_g.setReadOnly(5, row, true);
    }

private:
    TStringGrid& m_g;
};

} // namespace

TEST(GridPaste, ParseAndFormatAsSpreadsheetsCopy) {
    struct Case {
        QString text;
        QList<QStringList> rows;
    };
    const Case cases[] = {
        {"a\tb\nc\td\n", {{"a", "b"}, {"c", "d"}}},
        {"a\tb\r\nc\td\r\n", {{"a", "b"}, {"c", "d"}}}, // Windows line ends
        {"a\tb", {{"a", "b"}}},                         // no final line end
        {"\tb\n\n", {{"", "b"}, {""}}},                 // empty cells and an empty row kept
        {"x", {{"x"}}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TGridPaste::parse(c.text), c.rows) << c.text.toStdString();
    EXPECT_EQ(TGridPaste::format({{"a", "b"}, {"c", ""}}), QString("a\tb\nc\t\n"));
    EXPECT_EQ(TGridPaste::parse(TGridPaste::format({{"1", "", "3"}})), (QList<QStringList>{{"1", "", "3"}}));
}

TEST(GridPaste, AllCellsGoInOrNone) {
    using R = TGridPaste::Refusal;
    struct Case {
        const char* name;
        QList<TGridPaste::Target> targets;
        QList<R::Reason> refused; // empty: everything went in
    };
    // Targets go in in list order, so the number in row 2 passes only after its type. Each refused
    // target gets its own reason. 10 is above spinMax 9 and x is no number; both are NotNumber.
    // abcde is past maxLength 4. Column -1 and row 9 of a four-row grid are Beyond.
    const Case cases[] = {
        {"type then number in the same row", {{1, 2, "SIP"}, {2, 2, "8002"}}, {}},
        {"number before the row has a type", {{2, 2, "8002"}, {1, 2, "SIP"}}, {R::Rule}},
        {"number used by another port", {{2, 2, "8001"}}, {R::Rule}},
        {"the same number twice in the paste", {{2, 1, "8005"}, {2, 3, "8005"}}, {R::Rule}},
        {"type not in the list", {{1, 2, "sip"}}, {R::NotInList}},
        {"count out of range and not a number", {{3, 1, "10"}, {3, 3, "x"}}, {R::NotNumber, R::NotNumber}},
        {"count in range", {{3, 1, " 7"}}, {}},
        {"text too long", {{4, 1, "abcde"}}, {R::TooLong}},
        {"read-only cell and key column", {{5, 1, "x"}, {0, 1, "9"}}, {R::NotEditable, R::NotEditable}},
        {"past the end", {{-1, -1, "x"}, {1, 9, "SIP"}}, {R::Beyond, R::Beyond}},
    };
    for (const Case& c : cases) {
        TStringGrid g(6, 4);
        g.setRowTexts(1, {"1", "SIP", "8001", "", "", ""});
        g.setRowTexts(2, {"2", "", "", "", "", ""});
        g.setRowTexts(3, {"3", "FXS", "8003", "", "", ""});
        g.setReadOnly(5, 1, true);
        Rules rules(g);
        g.setRules(&rules);
        const TStringGrid::Contents before = g.contents();
        const QList<R> refused = TGridPaste::apply(g, c.targets);
        QList<R::Reason> reasons;
        for (const R& r : refused)
            reasons << r.reason;
        EXPECT_EQ(reasons, c.refused) << c.name;
        if (!refused.isEmpty()) {
            // Nothing half-applied: texts and read-only flags as before.
            EXPECT_EQ(g.contents().cells, before.cells) << c.name;
            // Before the paste, only row 1 had column 5 read-only, so any flag a pasted type set
            // must have been undone.
            for (int r = 1; r < 4; ++r)
                EXPECT_FALSE(g.isReadOnly(5, r) != (r == 1)) << c.name;
        } else {
            for (const TGridPaste::Target& t : c.targets)
                EXPECT_EQ(g.cell(t.col, t.row), t.text.trimmed()) << c.name;
        }
    }
}

TEST(GridPaste, ATypeGivesTheRowWhatATypedTypeGives) {
    TStringGrid g(6, 3);
    Rules rules(g);
    g.setRules(&rules);
    EXPECT_TRUE(TGridPaste::apply(g, {{1, 2, "FXS"}}).isEmpty());
    EXPECT_TRUE(g.isReadOnly(5, 2));
}
