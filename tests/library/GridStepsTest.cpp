#include "TGridSteps.h"

#include <gtest/gtest.h>

namespace {

// A type list worded in one of two languages.
class Lists : public IGridRules {
public:
    bool english = false;
    EditorSpec editor(int col, int) override {
        EditorSpec e;
        if (col == 1) {
            e.kind = EditorKind::Combo;
            e.items = english ? QStringList{"", "Extension", "Trunk"} : QStringList{"", "分机", "中继"};
        }
        return e;
    }
};

TStringGrid portGrid(Lists& rules) {
    TStringGrid g(3, 4);
    g.setRowTexts(0, {"No", "Type", "Number"});
    g.setRowTexts(1, {"1", "分机", "8001"});
    g.setRowTexts(2, {"2", "中继", ""});
    g.setRowTexts(3, {"3", "", ""});
    g.setRules(&rules);
    return g;
}

} // namespace

TEST(GridSteps, AStepGoesBothWaysWithTextsAndFlags) {
    Lists rules;
    TStringGrid g = portGrid(rules), other = portGrid(rules);
    TGridSteps steps;
    int pending = 0;
    steps.onPending = [&] { ++pending; };
    steps.watch({&g, &other});
    const TStringGrid::Contents before = g.contents();
    g.setCell(1, 3, "分机");
    g.setCell(2, 3, "8003");
    g.setReadOnly(2, 1, true);
    g.setCell(1, 0, "Type of 3"); // the header, relabelled with the cursor: no edit
    EXPECT_EQ(pending, 1);
    const TStringGrid::Contents after = g.contents();
    const TGridStep step = steps.takeStep();
    EXPECT_EQ(step.changedCells(), 3);
    EXPECT_EQ(step.firstGrid(), &g);
    EXPECT_TRUE(steps.takeStep().isEmpty()); // nothing since
    steps.apply(step, true);
    EXPECT_EQ(g.rowTexts(3), before.cells.mid(9, 3));
    EXPECT_FALSE(g.isReadOnly(2, 1));
    EXPECT_EQ(g.cell(1, 0), "Type of 3");
    EXPECT_EQ(g.curRow(), 1); // the cursor on the first cell the step changed
    steps.apply(step, false);
    EXPECT_EQ(g.rowTexts(3), after.cells.mid(9, 3));
    EXPECT_TRUE(g.isReadOnly(2, 1));
    // Applying makes no step of its own.
    EXPECT_TRUE(steps.takeStep().isEmpty());
}

TEST(GridSteps, RowsAddedOrRemovedComeBack) {
    Lists rules;
    TStringGrid g = portGrid(rules);
    TGridSteps steps;
    steps.watch({&g});
    g.removeRow(2);
    g.appendRow();
    g.appendRow();
    g.setCell(2, 4, "9");
    const TGridStep step = steps.takeStep();
    ASSERT_FALSE(step.isEmpty());
    steps.apply(step, true);
    EXPECT_EQ(g.rowCount(), 4);
    EXPECT_EQ(g.rowTexts(2), (QStringList{"2", "中继", ""}));
    steps.apply(step, false);
    EXPECT_EQ(g.rowCount(), 5);
    EXPECT_EQ(g.cell(2, 4), "9");
}

TEST(GridSteps, AChangeOfLanguageRewordsTheListTextsOfTheSteps) {
    Lists rules;
    TStringGrid g = portGrid(rules);
    TGridSteps steps;
    steps.watch({&g});
    g.setCell(1, 2, "分机");
    g.setCell(2, 2, "中继"); // a typed text that happens to be an item of another list stays
    TGridStep step = steps.takeStep();

    steps.beginRewording();
    rules.english = true;
    g.setCell(1, 1, "Extension");
    g.setCell(1, 2, "Extension");
    steps.endRewording({&step});
    EXPECT_TRUE(steps.takeStep().isEmpty()); // the rewording is no step

    steps.apply(step, true);
    EXPECT_EQ(g.cell(1, 2), "Trunk");
    EXPECT_EQ(g.cell(2, 2), "");
    steps.apply(step, false);
    EXPECT_EQ(g.cell(1, 2), "Extension");
    EXPECT_EQ(g.cell(2, 2), "中继");
}

TEST(GridSteps, StateBesideTheGridsGoesWithTheirStep) {
    Lists rules;
    TStringGrid g = portGrid(rules);
    QVector<QString> passwords{"a", "b"};
    TGridSteps steps;
    steps.watch({&g});
    steps.watchState({[&] { return passwords; }, [&](const QVector<QString>& v) { passwords = v; }});
    // Changed alone (a library read) it is the new start, no step.
    passwords = {"c", "d"};
    EXPECT_TRUE(steps.takeStep().isEmpty());
    // Changed with a row (a record paste) it comes back with the row.
    g.setCell(2, 3, "8003");
    passwords[1] = "x";
    const TGridStep step = steps.takeStep();
    steps.apply(step, true);
    EXPECT_EQ(passwords, (QVector<QString>{"c", "d"}));
    EXPECT_EQ(g.cell(2, 3), "");
    steps.apply(step, false);
    EXPECT_EQ(passwords, (QVector<QString>{"c", "x"}));
}
