// Library uploads to the switch's slots, the read-back check of slot A and the activation.
#include "DeviceFixture.h"

#include "FileNames.h"
#include "TManage_DataLib.h"

#include <QFile>

using LibTest::readFile;

namespace {
// The names of the files the switch stored ("put NAME BYTES"; not "put refused" or "put cancelled").
QStringList putNames(const QStringList& lines) {
    QStringList out;
    for (const QString& l : lines)
        if (l.count(QLatin1Char(' ')) == 2 && !l.startsWith(QLatin1String("put refused")) &&
            !l.startsWith(QLatin1String("put cancelled")))
            out << l.section(QLatin1Char(' '), 1, 1);
    return out;
}
} // namespace

class UploadTest : public DeviceFixture {
protected:
    // The sample library as the slot library `slot` (Data/<slot> holds it and it is open).
    void openSlotLibrary(const QString& slot) {
        LibTest::copyDir(sample(), data(slot));
        lib().openLib(slot);
        ASSERT_EQ(lib().opened().slot, slot);
    }
    // Nothing reached the switch within a short while.
    void expectNothingSent() {
        DeviceTest::waitFor([] { return false; }, 300);
        EXPECT_TRUE(switchLines(QStringLiteral("put ")).isEmpty()) << simLines.join("\n").toStdString();
        EXPECT_TRUE(QDir(switchRoot()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }
};

// Slot A: the saved folder library goes up file by file, comes back into lib_downloadTemp, every size
// matches and the database is activated.
TEST_F(UploadTest, UploadToSlotAWithMatchingSizesActivatesTheDatabase) {
    startSwitch();
    startSession();
    ASSERT_TRUE(lib().openLibFromDir(sampleCopy(QStringLiteral("site"))));
    loginOK();
    ui.reset();

    ASSERT_TRUE(session->uploadSlot(0));
    EXPECT_EQ(ui.progressTitles.first(), english(602) + "|" + english(603));
    ASSERT_TRUE(waitForEnd(30000)) << ui.messageTexts().join("; ").toStdString();
    ASSERT_TRUE(DeviceTest::waitFor([&] { return sim->activateCount() == 1; }));

    EXPECT_EQ(putNames(switchLines(QStringLiteral("put "))),
              switchNames(QStringLiteral("lib_a"), TTransferList::Use::Upload));
    const TTransferList back = transferList(QStringLiteral("lib_a"), TTransferList::Use::Download);
    const int n = back.size();
    EXPECT_EQ(switchLines(QStringLiteral("get ")).size(), n);
    // What the switch holds is what was saved, and what came back.
    for (int i = 0; i < n; ++i) {
        const QString name = back.at(i).fileName;
        const bool shared = back.at(i).shared;
        const QString remote = FileNames::findNoCase(shared ? switchRoot() : switchFile("lib_a"), name);
        const QByteArray saved = readFile(FileNames::findNoCase(data("lib_a"), name));
        ASSERT_FALSE(remote.isEmpty()) << name.toStdString();
        EXPECT_FALSE(saved.isEmpty()) << name.toStdString();
        EXPECT_EQ(readFile(remote), saved) << name.toStdString();
        EXPECT_EQ(readFile(data("lib_downloadTemp/") + name), saved) << name.toStdString();
    }

    EXPECT_EQ(ui.messageTexts(), QStringList{english(960)});
    EXPECT_TRUE(ui.statusTexts.contains(QStringLiteral("File sizes match: OK")));
    EXPECT_TRUE(ui.statusTexts.contains(english(1807).arg(back.at(1).remoteName)));
    EXPECT_TRUE(ui.progressTitles.contains(english(1606) + "|" + english(1605).arg(back.at(1).remoteName).arg(2).arg(n)));
    // The upload's box shows each file it sends with its place in the list, and Cancel.
    EXPECT_TRUE(ui.progressTitles.contains(english(602) + "|" + english(1605).arg(back.at(n - 1).remoteName).arg(n).arg(n)));
    EXPECT_FALSE(ui.progressVisible);
    EXPECT_EQ(session->taskID(), 21);
    EXPECT_EQ(lib().opened().slot, QStringLiteral("lib_a"));
    EXPECT_TRUE(session->downloadName().isEmpty());
    EXPECT_EQ(session->checkFolder(), QStringLiteral("lib_downloadTemp"));
}

// The switch serves one file back one byte longer: the first differing file is named and the database
// is not activated.
TEST_F(UploadTest, UploadToSlotAWithAChangedSizeIsNotActivated) {
    startSwitch({QStringLiteral("grow@6000:lib_a/rtn.csv")});
    startSession();
    ASSERT_TRUE(lib().openLibFromDir(sampleCopy(QStringLiteral("site"))));
    loginOK();
    ui.reset();

    ASSERT_TRUE(session->uploadSlot(0));
    EXPECT_FALSE(waitForEnd(30000));
    EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("Warning: the size of file rtn.csv is wrong")});
    EXPECT_EQ(ui.messages.first().kind, IUserInterface::MsgKind::Error);
    EXPECT_FALSE(ui.statusTexts.contains(QStringLiteral("File sizes match: OK")));
    DeviceTest::waitFor([] { return false; }, 300);
    EXPECT_EQ(sim->activateCount(), 0);
    EXPECT_TRUE(simLines.filter(QStringLiteral("activate")).isEmpty());
}

// A read-back fetch the switch refuses stops the check where it is: status line only, the box
// closes, no activation.
TEST_F(UploadTest, ReadBackFailureStopsTheCheckWithoutActivation) {
    startSwitch({QStringLiteral("6001@6000:Skip.csv")});
    startSession();
    ASSERT_TRUE(lib().openLibFromDir(sampleCopy(QStringLiteral("site"))));
    loginOK();
    ui.reset();

    ASSERT_TRUE(session->uploadSlot(0));
    EXPECT_FALSE(waitForEnd(30000));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messageTexts().join("; ").toStdString();
    EXPECT_TRUE(ui.statusTexts.last().contains(QLatin1String("(code 6001)")))
        << ui.statusTexts.last().toStdString();
    // The files before Skip.csv.
    EXPECT_EQ(switchLines(QStringLiteral("get ")).size(), catalogue().downloadOrder().indexOf(QStringLiteral("Skip.csv")));
    DeviceTest::waitFor([] { return false; }, 300);
    EXPECT_EQ(sim->activateCount(), 0);
    EXPECT_FALSE(session->isBusy());
    EXPECT_FALSE(ui.progressVisible);
}

// Slot B takes slot files into lib_b and shared ones at the root; no read-back, an information box.
TEST_F(UploadTest, UploadToSlotBSendsEveryFileAndReportsIt) {
    startSwitch();
    startSession();
    openSlotLibrary(QStringLiteral("lib_b"));
    loginOK();
    ui.reset();

    ASSERT_TRUE(session->uploadSlot(1));
    ASSERT_TRUE(waitForEnd(30000));
    EXPECT_EQ(putNames(switchLines(QStringLiteral("put "))),
              switchNames(QStringLiteral("lib_b"), TTransferList::Use::Upload));
    EXPECT_TRUE(switchLines(QStringLiteral("get ")).isEmpty());
    EXPECT_EQ(ui.messageTexts(), QStringList{english(567)});
    // The bar follows the files and closes the box only when the upload ends.
    const int n = catalogue().transferRows().size();
    QList<int> positions;
    for (int i = 0; i < n; ++i)
        positions << qBound(5, 100 * i / n, 99);
    EXPECT_EQ(ui.progressPositions, positions);
    EXPECT_FALSE(ui.progressVisible);
    EXPECT_EQ(session->taskID(), 6);
    EXPECT_EQ(sim->activateCount(), 0);
}

// Slots B to D need a switch library: with only a folder library open nothing is saved or sent.
TEST_F(UploadTest, UploadToSlotsBToDIsRefusedWithOnlyAFolderLibraryOpen) {
    startSwitch();
    startSession();
    ASSERT_TRUE(lib().openLibFromDir(sampleCopy(QStringLiteral("site"))));
    loginOK();
    ui.reset();

    EXPECT_FALSE(session->uploadSlot(1));
    EXPECT_FALSE(session->uploadSlot(2));
    EXPECT_FALSE(session->uploadSlot(3));
    EXPECT_EQ(ui.messageTexts(), (QStringList{english(608), english(612), english(616)}));
    EXPECT_TRUE(ui.progressTitles.isEmpty());
    EXPECT_TRUE(QDir(data("lib_b")).entryList(QDir::Files).isEmpty());
    expectNothingSent();
}

// A save refused for WAN and LAN in one segment stops every upload before anything is sent, even when
// the slot folder still holds an older library.
TEST_F(UploadTest, UploadAfterARefusedSaveSendsNothing) {
    startSwitch();
    startSession();
    openSlotLibrary(QStringLiteral("lib_b"));
    putWanLanInOneSegment();
    loginOK();
    ui.reset();

    EXPECT_FALSE(session->uploadSlot(1));
    EXPECT_EQ(ui.messageTexts(), QStringList{english(996)});
    EXPECT_FALSE(ui.progressVisible);
    EXPECT_FALSE(session->uploadSlot(0));
    EXPECT_EQ(ui.messageTexts(), (QStringList{english(996), english(996)}));
    EXPECT_FALSE(session->isBusy());
    EXPECT_EQ(session->taskID(), 0);
    expectNothingSent();
}

// A save that fails (the slot folder is gone) stops the upload the same way.
TEST_F(UploadTest, UploadAfterAFailedSaveSendsNothing) {
    startSwitch();
    startSession();
    openSlotLibrary(QStringLiteral("lib_c"));
    ASSERT_TRUE(QDir(data("lib_c")).removeRecursively());
    loginOK();
    ui.reset();

    EXPECT_FALSE(session->uploadSlot(2));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.first().kind, IUserInterface::MsgKind::Error);
    EXPECT_FALSE(ui.progressVisible);
    expectNothingSent();
}

// The switch refuses one file: the slot's warning, the box closes, the files before it stay sent.
TEST_F(UploadTest, RefusedFileEndsTheUploadWithTheSlotWarning) {
    startSwitch({QStringLiteral("4011@4000:lib_b/rtn.csv")});
    startSession();
    openSlotLibrary(QStringLiteral("lib_b"));
    loginOK();
    ui.reset();

    ASSERT_TRUE(session->uploadSlot(1));
    EXPECT_FALSE(waitForEnd());
    // The slot's warning names the refused file, the switch's answer and what the switch already
    // holds anew.
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.first().text, english(619) + "\nlib_b\\rtn.csv: The switch could not create the file (4011)\n" +
                                            "Already replaced on the switch: lib_b\\TP.csv, lib_b\\fun.csv. "
                                            "lib_b\\rtn.csv was being sent when the transfer broke off and "
                                            "may be incomplete.");
    EXPECT_EQ(ui.messages.first().kind, IUserInterface::MsgKind::Warning);
    EXPECT_TRUE(ui.statusTexts.last().startsWith(QLatin1String("Upload failed: ")) &&
                ui.statusTexts.last().endsWith(QLatin1String("(code 4011)")))
        << ui.statusTexts.last().toStdString();
    EXPECT_FALSE(ui.progressVisible);
    EXPECT_EQ(putNames(switchLines(QStringLiteral("put "))), (QStringList{"lib_b/TP.csv", "lib_b/fun.csv"}));
}

// Without a local port file the upload shows the file and starts nothing.
TEST_F(UploadTest, UploadWithoutALocalPortFileStartsNothing) {
    startSwitch();
    startSession();
    loginOK();
    ui.reset();

    EXPECT_FALSE(session->uploadLib(QStringLiteral("lib_d")));
    EXPECT_EQ(ui.messageTexts(), QStringList{TLanguage_Pack::formatText(
                                     english(585), {QDir::toNativeSeparators(data("lib_d/TP.csv"))})});
    EXPECT_FALSE(session->isBusy());
    expectNothingSent();
}
