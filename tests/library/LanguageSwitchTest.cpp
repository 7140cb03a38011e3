// A language change rewords the working library where it is: list cells take the new pack's words,
// and everything the user typed, the unsaved mark, the library's folder and the cursor stay.
#include "FileNames.h"
#include "LibraryFixture.h"
#include "TPortTable.h"
#include "TRouteTable.h"

#include <QDir>
#include <QFile>

using LibTest::editCell;
using LibTest::pickItem;

namespace {
constexpr int kPortType = 4;
constexpr int kUserName = 3;

// Every cell of every grid of every table, by table and grid.
QList<QStringList> allCells(TWorkspace& ws) {
    QList<QStringList> out;
    for (ITable* t : ws.tables()) {
        const QList<TStringGrid*> grids = t->tableGrids();
        for (int i = 0; i < grids.size(); ++i)
            for (int r = 1; r < grids[i]->rowCount(); ++r)
                out << (QStringList{t->tableName(), QString::number(i), QString::number(r)} +
                        grids[i]->rowTexts(r));
    }
    return out;
}

class LanguageSwitch : public LibraryFixture {};

} // namespace

// The sample library switched from each language to each other one shows, cell for cell, what
// opening it in that language shows.
TEST_F(LanguageSwitch, RewordsEveryCellAsAnOpenInTheNewLanguage) {
    const QString dir = sampleCopy(QStringLiteral("lib"));
    for (int from = 0; from < 3; ++from)
        for (int to = 0; to < 3; ++to) {
            if (from == to) continue;
            SCOPED_TRACE(testing::Message() << "from " << from << " to " << to);
            ws.reset();
            startWorkspace(to);
            ASSERT_TRUE(lib().openLibFromDir(dir));
            const QList<QStringList> expected = allCells(*ws);
            ws.reset();
            startWorkspace(from);
            ASSERT_TRUE(lib().openLibFromDir(dir));
            ui.reset();
            ASSERT_TRUE(ws->setLanguage(to));
            EXPECT_TRUE(ui.messages.isEmpty()) << ui.messageTexts().join('\n').toStdString();
            const QList<QStringList> got = allCells(*ws);
            ASSERT_EQ(got.size(), expected.size());
            int shown = 0;
            for (int i = 0; i < got.size() && shown < 10; ++i)
                if (got[i] != expected[i]) {
                    ++shown;
                    ADD_FAILURE() << got[i].join('|').toStdString() << "\n   expected "
                                  << expected[i].join('|').toStdString();
                }
        }
}

// What the files cannot hold yet (a port still without its number, a group name without routes)
// survives a change of language, and so do the unsaved mark, the library's folder and caption,
// and the cursor; nothing is written anywhere.
TEST_F(LanguageSwitch, KeepsUnsavedEditsTheLibrarysPlaceAndTheCursor) {
    startWorkspace(0);
    const QString dir = sampleCopy(QStringLiteral("lib"));
    ASSERT_TRUE(lib().openLibFromDir(dir));
    TPortTable& ports = ws->table<TPortTable>();
    ASSERT_TRUE(pickItem(ports.grid(), 1, 181, TPType::ALU));
    TRouteTable& rt = ws->table<TRouteTable>();
    ASSERT_TRUE(editCell(rt.groupGrid(), 1, 7, QStringLiteral("夜间")));
    setPortField(3, kUserName, QStringLiteral("张三"));
    ports.grid().setCursor(5, 181);
    ASSERT_TRUE(ws->changes().isModified());
    const QString caption = ws->caption();
    const QStringList staging = QDir(lib().stagingDir()).entryList(QDir::Files);

    ASSERT_TRUE(ws->setLanguage(1));
    EXPECT_EQ(ports.grid().cell(1, 181), ws->str(131));
    EXPECT_EQ(rt.groupGrid().cell(1, 7), QStringLiteral("夜间"));
    EXPECT_EQ(portField(3, kUserName), QStringLiteral("张三"));
    EXPECT_TRUE(ws->changes().isModified());
    EXPECT_EQ(lib().opened().folder, dir);
    EXPECT_NE(ws->caption(), caption);
    EXPECT_TRUE(ws->caption().endsWith(ws->str(582) + dir)) << ws->caption().toStdString();
    EXPECT_EQ(ports.grid().curRow(), 181);
    EXPECT_EQ(ports.grid().curCol(), 5);
    EXPECT_EQ(QDir(lib().stagingDir()).entryList(QDir::Files), staging);
    EXPECT_FALSE(QFile::exists(ws->dataPath(QStringLiteral("tempLib.wzip"))));

    // Back again, and still the user's.
    ASSERT_TRUE(ws->setLanguage(0));
    EXPECT_EQ(ports.grid().cell(1, 181), ws->str(131));
    EXPECT_TRUE(ws->changes().isModified());
}

TEST_F(LanguageSwitch, TheActiveLanguageDoesNothingAndNoLibraryStaysNoLibrary) {
    startWorkspace(1);
    EXPECT_FALSE(ws->setLanguage(1));
    EXPECT_TRUE(ws->setLanguage(2));
    EXPECT_EQ(ws->langId(), 2);
    EXPECT_FALSE(lib().isLibOpen());
}

// A library that must not be saved (WAN and LAN in one segment) changes language like any other:
// nothing is saved on the way, so nothing is refused.
TEST_F(LanguageSwitch, ALibraryThatMustNotBeSavedChangesLanguageToo) {
    startWorkspace(1);
    ASSERT_TRUE(lib().openLibFromDir(sample()));
    putWanLanInOneSegment();
    setPortField(2, kUserName, QStringLiteral("Only on screen"));
    ui.reset();
    ASSERT_TRUE(ws->setLanguage(0));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messageTexts().join('\n').toStdString();
    EXPECT_EQ(portField(2, kUserName), QStringLiteral("Only on screen"));
    EXPECT_EQ(portField(1, kPortType), ws->str(131));
    EXPECT_EQ(lib().opened().folder, sample());
}
