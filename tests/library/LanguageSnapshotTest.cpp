// The snapshot a language change takes of the working library and restores in the new language.
#include "FileNames.h"
#include "LibraryFixture.h"

#include <QDir>
#include <QFile>

using LibTest::readFile;
using LibTest::writeFile;

namespace {
// Field indices passed to portField and setPortField: the port type is a list text that a language
// change rewords, while the user name is typed text it must keep.
constexpr int kPortType = 4;
constexpr int kUserName = 3;
constexpr int kTelNos = 2;
} // namespace

TEST_F(LibraryFixture, LanguageChangeReloadsTheWorkingLibraryInTheNewLanguage) {
    startWorkspace(1);
    ASSERT_TRUE(lib().openLibFromDir(sample()));
    setPortField(3, kUserName, QStringLiteral("Edited before the change"));
    const QString englishType = portField(1, kPortType);
    ASSERT_EQ(englishType, ws->str(131));

    // The user name set above was never saved, so finding it after the change shows the snapshot
    // carried it, and the snapshot file stays on disk.
    ASSERT_TRUE(ws->setLanguage(0));
    EXPECT_EQ(ws->langId(), 0);
    EXPECT_EQ(portField(1, kPortType), ws->str(131));
    EXPECT_NE(portField(1, kPortType), englishType);
    EXPECT_EQ(portField(3, kUserName), QStringLiteral("Edited before the change"));
    EXPECT_TRUE(QFile::exists(lib().snapshotPath()));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messageTexts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(LibraryFixture, ChoosingTheActiveLanguageOrChangingWithoutALibraryTakesNoSnapshot) {
    startWorkspace(1);
    // Choosing the active language returns false; another language is accepted even with no
    // library open, and neither case writes a snapshot.
    EXPECT_FALSE(ws->setLanguage(1));
    EXPECT_TRUE(ws->setLanguage(2));
    EXPECT_EQ(ws->langId(), 2);
    EXPECT_FALSE(QFile::exists(lib().snapshotPath()));
    EXPECT_FALSE(lib().isLibOpen());
}

TEST_F(LibraryFixture, LanguageChangeWithARefusedSnapshotKeepsTheWorkingLibrary) {
    startWorkspace(1);
    // An older library sits in the staging folder and in an old snapshot.
    const QString staging = lib().stagingDir();
    LibTest::copyDir(sample(), staging);
    QByteArray tp = readFile(staging + QStringLiteral("TP.csv"));
    // Port 1's number becomes 5001 in the staging copy only, so reading 8001 afterwards shows the
    // working library stayed.
    tp.replace("\r\n1,8001,", "\r\n1,5001,");
    writeFile(staging + QStringLiteral("TP.csv"), tp);
    ASSERT_TRUE(lib().openLibFromDir(sample()));

    putWanLanInOneSegment();
    setPortField(2, kUserName, QStringLiteral("Only on screen"));
    // Clears the messages from the open so only those of the change are counted.
    ui.reset();
    // The change still succeeds, with exactly one error for the refused snapshot; the screen edit,
    // the library's folder and the missing snapshot file show nothing was replaced.
    ASSERT_TRUE(ws->setLanguage(0));
    EXPECT_EQ(ws->langId(), 0);
    EXPECT_TRUE(ui.messages.size() == 1 && ui.messages[0].kind == IUserInterface::MsgKind::Error)
        << ui.messageTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(portField(1, kTelNos), QStringLiteral("8001"));
    EXPECT_EQ(portField(2, kUserName), QStringLiteral("Only on screen"));
    EXPECT_EQ(lib().LocalLibName, sample());
    EXPECT_FALSE(QFile::exists(lib().snapshotPath()));
}
