// The record of unsaved edits: what counts as an edit of the grids and what does not (header
// relabels, filters, reloads in another language), the clean states after an open or a save, and
// the question before a library replaces unsaved edits.
#include "TLibraryChangeTracker.h"
#include "TRecordingUi.h"
#include "TStringGrid.h"

#include <gtest/gtest.h>

namespace {

struct Rig {
    TStringGrid ports{3, 5};
    TStringGrid codes{2, 3};
    TLibraryChangeTracker tracker;
    QList<bool> reported;

    Rig() {
        ports.setRowTexts(0, {"Port", "Type", "Number"});
        for (int r = 1; r < 5; ++r)
            ports.setRowTexts(r, {QString::number(r), r % 2 ? "ALU" : "SIPU", QString::number(8000 + r)});
        codes.setRowTexts(1, {"a", "*72"});
        tracker.watch({&ports, &codes});
        tracker.onModifiedChanged = [this](bool m) { reported << m; };
    }
};

} // namespace

TEST(LibraryChangeTracker, DataEditsCountHeadersFiltersAndSameTextsDoNot) {
    Rig rig;
    EXPECT_FALSE(rig.tracker.isModified());
    // Not edits: the header shown for the row under the cursor, a filter, a width, the same text.
    rig.ports.setCell(2, 0, "SIP number");
    rig.ports.setFilter({{1, "ALU"}});
    rig.ports.clearFilter();
    rig.ports.setColWidth(2, 0);
    rig.ports.setCell(2, 3, "8003");
    rig.ports.beginUpdate();
    rig.ports.setCell(1, 1, "ALU");
    rig.ports.endUpdate();
    EXPECT_FALSE(rig.tracker.isModified());
    EXPECT_TRUE(rig.reported.isEmpty());

    rig.codes.setCell(1, 1, "*73");
    EXPECT_TRUE(rig.tracker.isModified());
    rig.codes.setCell(1, 2, "*74");
    EXPECT_EQ(rig.reported, QList<bool>{true}); // reported once
}

TEST(LibraryChangeTracker, BatchesAndNewRowsCountWhenTheTextsDiffer) {
    struct Case {
        const char* what;
        std::function<void(Rig&)> change;
    };
    const Case cases[] = {
        {"a batch",
         [](Rig& r) {
             r.ports.beginUpdate();
             for (int row = 1; row < 5; ++row)
                 r.ports.setCell(1, row, "SIPU");
             r.ports.endUpdate();
         }},
        {"a row added", [](Rig& r) { r.codes.appendRow(); }},
        {"a row removed", [](Rig& r) { r.ports.removeRow(4); }},
        {"a whole load",
         [](Rig& r) {
             r.codes.loadFromRows(QList<QStringList>{{"h", "h"}, {"b", "*80"}});
         }},
    };
    for (const Case& c : cases) {
        Rig rig;
        c.change(rig);
        EXPECT_TRUE(rig.tracker.isModified()) << c.what;
        EXPECT_EQ(rig.reported, QList<bool>{true}) << c.what;
    }
}

TEST(LibraryChangeTracker, OpenAndSaveAreCleanStates) {
    Rig rig;
    rig.ports.setCell(2, 1, "9001");
    ASSERT_TRUE(rig.tracker.isModified());
    rig.tracker.librarySaved();
    EXPECT_FALSE(rig.tracker.isModified());
    // The saved texts are the reference now: a filter after the save is still no edit.
    rig.ports.setFilter({{1, "SIPU"}});
    EXPECT_FALSE(rig.tracker.isModified());
    rig.tracker.markModified();
    EXPECT_TRUE(rig.tracker.isModified());
    rig.tracker.libraryOpened();
    EXPECT_FALSE(rig.tracker.isModified());
    EXPECT_EQ(rig.reported, (QList<bool>{true, false, true, false}));
}

TEST(LibraryChangeTracker, AReloadInAnotherLanguageKeepsTheState) {
    for (bool editedBefore : {false, true}) {
        Rig rig;
        if (editedBefore) rig.ports.setCell(2, 2, "7002");
        rig.reported.clear();
        rig.tracker.beginReload();
        // The snapshot is opened again, its texts now in the other language.
        for (int r = 1; r < 5; ++r)
            rig.ports.setCell(1, r, r % 2 ? "Analogue" : "SIP");
        rig.tracker.libraryOpened();
        rig.tracker.markModified();
        rig.tracker.endReload();
        EXPECT_EQ(rig.tracker.isModified(), editedBefore);
        EXPECT_TRUE(rig.reported.isEmpty());
        // After the reload, the texts in the new language are the reference.
        rig.ports.setFilter({{1, "SIP"}});
        EXPECT_EQ(rig.tracker.isModified(), editedBefore);
        rig.ports.setCell(2, 1, "6001");
        EXPECT_TRUE(rig.tracker.isModified());
    }
}

TEST(LibraryChangeTracker, AsksBeforeUnsavedEditsAreReplaced) {
    Rig rig;
    TRecordingUi ui;
    EXPECT_TRUE(rig.tracker.mayReplace(ui, "replace?"));
    EXPECT_TRUE(ui.messages.isEmpty());
    rig.ports.setCell(2, 1, "9001");
    ui.nextButtons.enqueue(IUserInterface::No);
    EXPECT_FALSE(rig.tracker.mayReplace(ui, "replace?"));
    ui.nextButtons.enqueue(IUserInterface::Yes);
    EXPECT_TRUE(rig.tracker.mayReplace(ui, "replace?"));
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages[0].text, "replace?");
    EXPECT_EQ(ui.messages[0].kind, IUserInterface::MsgKind::Question);
    EXPECT_EQ(ui.messages[0].buttons, IUserInterface::Yes | IUserInterface::No);
    // Asking changes nothing: the edits are still unsaved.
    EXPECT_TRUE(rig.tracker.isModified());
}

TEST(LibraryChangeTracker, GridsOutliveTheTracker) {
    TStringGrid g(2, 3);
    {
        TLibraryChangeTracker t;
        t.watch({&g});
        g.setCell(1, 1, "x");
        EXPECT_TRUE(t.isModified());
    }
    g.setCell(1, 2, "y"); // no listener left behind
    g.setFilter({{1, "x"}});
    EXPECT_EQ(g.cell(1, 2), "y");
}
