// Opening and saving whole libraries: the file-set order, the fallbacks for missing files, the
// messages, and what a failed or refused save leaves on disk.
#include "FileNames.h"
#include "LibraryFixture.h"
#include "TFunctionTable.h"
#include "TPrefixTable.h"
#include "TRouteTable.h"
#include "TSysCfgFile.h"

#include <QDir>
#include <QFile>

using LibTest::readFile;
using LibTest::writeFile;

namespace {
// The expected caption prefix outside K2400 mode. A caption is this prefix, then a string for slot
// or folder, then the location.
const QString kCaption = QStringLiteral("ZIRAR MIS ver:9.3B 2020/03/05 For [3072端口]");
// Field IDs passed to portField and setPortField.
constexpr int kTelNos = 2;
constexpr int kUserName = 3;

// Lists plain files, hidden ones included so a .keep file counts, sorted by name ignoring case.
// Two folders whose names differ only in case order still compare equal.
QStringList filesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
}
} // namespace

TEST_F(LibraryFixture, SampleLibraryOpensWithoutAnyMessage) {
    startWorkspace();
    ASSERT_TRUE(lib().openLibFromDir(sample()));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messageTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lib().opened().folder, sample());
    EXPECT_TRUE(lib().opened().slot.isEmpty());
    EXPECT_TRUE(lib().isLibOpen());
    EXPECT_TRUE(ws->tablesVisible());
    // A folder open builds its caption from string 582 and the folder path. Slot opens use string
    // 576 and the slot name instead.
    EXPECT_EQ(ws->caption(), kCaption + ws->str(582) + sample());
    EXPECT_EQ(portField(1, kTelNos), QStringLiteral("8001"));
    EXPECT_EQ(ws->table<TPrefixTable>().grid().cell(1, 1), QStringLiteral("17909"));
}

TEST_F(LibraryFixture, FolderWithOnlyPortFileLoadsPortsThenReportsFunctionFile) {
    startWorkspace();
    ASSERT_TRUE(lib().openLibFromDir(sample()));
    const QStringList functionCodes = LibTest::column(ws->table<TFunctionTable>().grid(), 1);
    const QStringList routeCodes = LibTest::column(ws->table<TRouteTable>().routeGrid(), ws->table<TRouteTable>().fieldCol(4));
    const QString caption = ws->caption();

    const QString only = tmp(QStringLiteral("onlyTp/"));
    QDir().mkpath(only);
    QByteArray tp = readFile(sample() + QStringLiteral("TP.csv"));
    // Port 1's number becomes 5001 so the partial load can be seen. The file is written as
    // lower-case tp.csv, and it still loads, so file names are found regardless of case.
    tp.replace("\r\n1,8001,", "\r\n1,5001,");
    writeFile(only + QStringLiteral("tp.csv"), tp);
    ui.reset();

    // The open stops at the missing function file. The ports have already been replaced, but the
    // function and route grids, the caption and the opened folder keep the earlier library.
    EXPECT_FALSE(lib().openLibFromDir(only));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].kind, IUserInterface::MsgKind::Error);
    EXPECT_EQ(ui.messages[0].text, ws->str(578));
    EXPECT_EQ(portField(1, kTelNos), QStringLiteral("5001")); // loaded before the stop
    EXPECT_EQ(LibTest::column(ws->table<TFunctionTable>().grid(), 1), functionCodes);
    EXPECT_EQ(LibTest::column(ws->table<TRouteTable>().routeGrid(), ws->table<TRouteTable>().fieldCol(4)), routeCodes);
    EXPECT_EQ(ws->caption(), caption);
    EXPECT_EQ(lib().opened().folder, sample());
}

TEST_F(LibraryFixture, EveryMissingMandatoryFileIsReportedByItsOwnMessage) {
    startWorkspace();
    const struct {
        const char* file;
        int msg;
    } cases[] = {{"TP.csv", 577}, {"Fun.csv", 578}, {"Rtn.csv", 579}, {"Srv.csv", 580}, {"Sys.cfg", 581}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString dir = sampleCopy(QStringLiteral("without_") + QLatin1String(c.file));
        ASSERT_TRUE(QFile::remove(dir + QLatin1String(c.file)));
        ui.reset();
        EXPECT_FALSE(lib().openLibFromDir(dir));
        EXPECT_EQ(ui.messageTexts(), QStringList{ws->str(c.msg)});
        // No library was open before, so each failure leaves none open. The previous test shows
        // that an already open library stays recorded.
        EXPECT_FALSE(lib().isLibOpen());
    }
}

TEST_F(LibraryFixture, MissingPrefixFileKeepsTheTableInASlotAndEmptiesItInAFolder) {
    startWorkspace();
    ASSERT_TRUE(lib().openLibFromDir(sample()));
    ASSERT_EQ(ws->table<TPrefixTable>().grid().cell(1, 1), QStringLiteral("17909"));

    LibTest::copyDir(sample(), data(QStringLiteral("lib_b")));
    ASSERT_TRUE(QFile::remove(data(QStringLiteral("lib_b/OFC.csv"))));
    // Opens a named slot under Data. With OFC.csv missing, the prefix grid keeps the 17909 loaded
    // before.
    ASSERT_TRUE(lib().openLib(QStringLiteral("lib_b")));
    EXPECT_EQ(ws->table<TPrefixTable>().grid().cell(1, 1), QStringLiteral("17909"));
    EXPECT_EQ(lib().opened().slot, QStringLiteral("lib_b"));
    EXPECT_EQ(ws->caption(), kCaption + ws->str(576) + QStringLiteral("lib_b"));

    const QString folder = sampleCopy(QStringLiteral("noOfc"));
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("OFC.csv")));
    // A folder open without OFC.csv also succeeds, but it empties the prefix grid.
    ASSERT_TRUE(lib().openLibFromDir(folder));
    EXPECT_TRUE(ws->table<TPrefixTable>().grid().cell(1, 1).isEmpty());
}

TEST_F(LibraryFixture, SlotCaptionHasItsK2400Variant) {
    // Drops the started workspace so only the K2400 one exists. It takes the fixture's ui but no
    // secret store.
    ws.reset();
    TWorkspace::Options options;
    options.programDir = program();
    options.langId = 1;
    options.k2400 = 1;
    ws = std::make_unique<TWorkspace>(ui, options);
    ws->start();
    LibTest::copyDir(sample(), data(QStringLiteral("lib_a")));
    ASSERT_TRUE(lib().openLib(QStringLiteral("lib_a")));
    EXPECT_EQ(ws->caption(),
              QStringLiteral("K2400 ver:9.3B 2020/03/05") + ws->str(576) + QStringLiteral("lib_a"));
    ASSERT_TRUE(lib().openLibFromDir(sample()));
    EXPECT_EQ(ws->caption(), kCaption + ws->str(582) + sample()); // folders have no K2400 variant
}

TEST_F(LibraryFixture, SaveWritesTheFileSetInItsOrderAndAnEmptyVoiceTextAsEightBlanks) {
    startWorkspace();
    ASSERT_TRUE(lib().openLibFromDir(sample()));
    // Clearing the voice-navigation lines checks that empty text is written as eight blanks.
    ws->table<TSysCfgFile>().hivrLines.clear();
    QStringList order;
    // The hook records each file name just before it is written. The order is then compared with
    // the catalogue's save order.
    lib().setBeforeWriteHook([&order](const QString& name) { order << name; });
    const QString out = tmp(QStringLiteral("saved/"));
    QDir().mkpath(out);
    ui.reset();

    ASSERT_TRUE(lib().saveLibtoDir(out));
    EXPECT_EQ(ui.messageTexts(), QStringList{ws->str(584)});
    EXPECT_EQ(order, catalogue().saveOrder());
    // The saved folder holds exactly the sample's file names.
    EXPECT_EQ(filesIn(out), filesIn(sample()));
    const QByteArray hivr = readFile(out + QStringLiteral("hivr.cfg"));
    EXPECT_TRUE(hivr.startsWith("        ")) << hivr.toStdString();
    EXPECT_TRUE(hivr.trimmed().isEmpty());
    EXPECT_EQ(ws->caption(), kCaption + ws->str(582) + out);
}

TEST_F(LibraryFixture, SaveIsRefusedWithoutAnOpenLibraryAndWithWanAndLanInOneSegment) {
    startWorkspace();
    const QString out = tmp(QStringLiteral("refused/"));
    QDir().mkpath(out);
    // No library is open yet, so the save is refused with string 583.
    EXPECT_FALSE(lib().saveLibtoDir(out));
    EXPECT_EQ(ui.messageTexts(), QStringList{ws->str(583)});

    ASSERT_TRUE(lib().openLibFromDir(sample()));
    putWanLanInOneSegment();
    ui.reset();
    // With WAN and LAN in one segment, the save is refused with string 996 before any file is
    // written.
    EXPECT_FALSE(lib().saveLibtoDir(out));
    EXPECT_EQ(ui.messageTexts(), QStringList{ws->str(996)});
    EXPECT_TRUE(filesIn(out).isEmpty());
}

TEST_F(LibraryFixture, SaveThatFailsPartWayNamesTheFileAndLeavesTheFilesNotReached) {
    startWorkspace(0); // the sample was written in Chinese
    ASSERT_TRUE(lib().openLibFromDir(sample()));
    const QString out = tmp(QStringLiteral("partial/"));
    // A folder named like the service-class file makes that one write fail. The outcome shows
    // TP.csv is written before Srv.csv, while OFC.csv and Sys.cfg come after it.
    QDir().mkpath(out + QStringLiteral("Srv.csv")); // a folder where the service-class file goes
    writeFile(out + QStringLiteral("TP.csv"), "old ports");
    writeFile(out + QStringLiteral("OFC.csv"), "old prefixes");
    ui.reset();

    EXPECT_FALSE(lib().saveLibtoDir(out));
    ASSERT_EQ(ui.messages.size(), 1) << ui.messageTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(ui.messages[0].text.contains(QStringLiteral("Srv.csv"))) << ui.messages[0].text.toStdString();
    EXPECT_EQ(readFile(out + QStringLiteral("TP.csv")), readFile(sample() + QStringLiteral("TP.csv")));
    // Files after the failure stay as they were or stay absent, and no success message (584) is
    // shown.
    EXPECT_EQ(readFile(out + QStringLiteral("OFC.csv")), QByteArray("old prefixes"));
    EXPECT_FALSE(QFile::exists(out + QStringLiteral("Sys.cfg")));
    EXPECT_FALSE(ui.hasMessage(ws->str(584)));
}

TEST_F(LibraryFixture, SaveReplacesFilesWhoseNamesDifferInCaseAndLeavesNoTwin) {
    startWorkspace(0); // the sample was written in Chinese
    ASSERT_TRUE(lib().openLibFromDir(sample()));
    const QString out = tmp(QStringLiteral("cases/"));
    QDir().mkpath(out);
    // Existing names that differ only in case are overwritten under their existing spelling, as
    // tp.csv and ipmac.CSV show. Of the two Sys.cfg variants, only one is left, so the file count
    // equals the library's file count.
    writeFile(out + QStringLiteral("tp.csv"), "old");
    writeFile(out + QStringLiteral("sys.CFG"), "old");
    writeFile(out + QStringLiteral("SYS.cfg"), "old too");
    writeFile(out + QStringLiteral("ipmac.CSV"), "old");

    ASSERT_TRUE(lib().saveLibtoDir(out));
    const QStringList files = filesIn(out);
    EXPECT_EQ(files.size(), catalogue().libraryFiles().size()) << files.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(files.contains(QStringLiteral("tp.csv")));
    EXPECT_TRUE(files.contains(QStringLiteral("ipmac.CSV")));
    EXPECT_EQ(readFile(out + QStringLiteral("tp.csv")), readFile(sample() + QStringLiteral("TP.csv")));
    const QString cfg = FileNames::findNoCase(out, QStringLiteral("Sys.cfg"));
    EXPECT_EQ(readFile(cfg), readFile(sample() + QStringLiteral("Sys.cfg")));
}

TEST_F(LibraryFixture, SaveIntoAMissingFolderFailsWithoutWritingAnything) {
    startWorkspace();
    ASSERT_TRUE(lib().openLibFromDir(sample()));
    ui.reset();
    EXPECT_FALSE(lib().saveLibtoDir(tmp(QStringLiteral("missing/"))));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].kind, IUserInterface::MsgKind::Error);
    // The save neither creates the missing folder nor writes anything, and reports one error.
    EXPECT_FALSE(QDir(tmp(QStringLiteral("missing"))).exists());
}

TEST_F(LibraryFixture, LocalLibrariesOpenWithTheirNoticeAndSaveIntoTheirFolders) {
    startWorkspace();
    // Opening local library 0 shows information string 624 as its only message.
    ASSERT_TRUE(lib().openLocalLib(0));
    EXPECT_EQ(ui.messageTexts(), QStringList{ws->str(624)});
    EXPECT_EQ(ui.messages[0].kind, IUserInterface::MsgKind::Information) << "a success, not a warning";
    setPortField(1, kUserName, QStringLiteral("Saved to B"));
    ui.reset();
    // Saving to local library 1 and opening it again must bring back the edited user name of port
    // 1.
    ASSERT_TRUE(lib().saveLocalLib(1));
    EXPECT_EQ(ui.messageTexts(), QStringList{ws->str(584)});
    ASSERT_TRUE(lib().openLocalLib(1));
    EXPECT_EQ(portField(1, kUserName), QStringLiteral("Saved to B"));
    // The folder's .keep file is not a library file and stays where it is.
    EXPECT_TRUE(QFile::exists(data(QStringLiteral("local_libB/.keep"))));
}

TEST_F(LibraryFixture, FolderGivenWithoutTrailingSeparatorOpensTheFolderItself) {
    startWorkspace();
    QString folder = sample();
    // Drops the trailing "/". The folder is still opened, and opened().folder keeps the path
    // exactly as given.
    folder.chop(1);
    ASSERT_TRUE(lib().openLibFromDir(folder));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messageTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(portField(1, kTelNos), QStringLiteral("8001"));
    EXPECT_EQ(lib().opened().folder, folder);
}
