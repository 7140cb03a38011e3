// Library downloads from the switch's slots into the slot folders.
#include "DeviceFixture.h"

#include "TManage_DataLib.h"
#include "TPrefixTable.h"

#include <QFile>

using LibTest::readFile;
using LibTest::writeFile;

namespace {
QStringList names(const QString& dir) {
    return QDir(dir).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
}
} // namespace

// Slot B on the switch has only the needed files: the optional ones are reported in the status line
// and their stale local copies are gone; the slot library opens with what came.
TEST_F(DeviceFixture, DownloadWithOptionalFilesMissingCompletesAndOpensTheSlot) {
    for (const char* f : {"TP.csv", "Fun.csv", "Rtn.csv", "Srv.csv"})
        putOnSwitch(QLatin1String(f), QStringLiteral("lib_b/") + QLatin1String(f));
    putOnSwitch(QStringLiteral("Sys.cfg"), QStringLiteral("sys.cfg"));
    // Stale local copies of optional files, and a port file in another letter case.
    writeFile(data(QStringLiteral("lib_b/ofc.csv")), "stale");
    writeFile(data(QStringLiteral("lib_b/IPMAC.csv")), "stale");
    writeFile(data(QStringLiteral("lib_b/tp.csv")), QByteArray(5000, 'x'));
    startSwitch();
    startSession();
    ASSERT_TRUE(lib().openLibFromDir(sample()));
    const int prefixRows = ws->table<TPrefixTable>().grid().rowCount();
    loginOK();
    ui.reset();

    ASSERT_TRUE(session->downloadSlot(1));
    EXPECT_EQ(session->taskID(), 2);
    ASSERT_TRUE(waitForEnd()) << ui.messageTexts().join("; ").toStdString();

    // Every entry was asked for once, in list order.
    QStringList asked;
    for (const QString& l : switchLines(QStringLiteral("get ")))
        asked << (l.startsWith(QLatin1String("get missing ")) ? l.section(QLatin1Char(' '), 2, 2)
                                                              : l.section(QLatin1Char(' '), 1, 1));
    EXPECT_EQ(asked, switchNames(QStringLiteral("lib_b"), TTransferList::Use::Download));
    // The port file was overwritten whole (no tail of the longer old file), the others came new.
    EXPECT_EQ(readFile(data(QStringLiteral("lib_b/tp.csv"))), readFile(sample() + "TP.csv"));
    EXPECT_EQ(names(data(QStringLiteral("lib_b"))),
              (QStringList{"fun.csv", "rtn.csv", "srv.csv", "sys.cfg", "tp.csv"}));
    EXPECT_EQ(readFile(data(QStringLiteral("lib_b/sys.cfg"))), readFile(sample() + "Sys.cfg"));

    const QString slot = english(553);
    EXPECT_TRUE(ui.statusTexts.contains(TLanguage_Pack::formatText(slot, {english(594)})));
    EXPECT_TRUE(ui.statusTexts.contains(TLanguage_Pack::formatText(slot, {english(595)})));
    for (const char* name : {"Pwd.csv", "RADR.csv", "IPMAC.csv"})
        EXPECT_TRUE(ui.statusTexts.contains(TLanguage_Pack::formatText(slot, {english(1809).arg(QLatin1String(name))})))
            << name;
    EXPECT_TRUE(ui.statusTexts.contains(TLanguage_Pack::formatText(slot, {QStringLiteral("sys.cfg")})));
    // One box from the first file to the last: each file with its place in the list, the bar
    // rising with the list and reaching 100 (which closes the box) only at the end.
    const TTransferList list = transferList(QStringLiteral("lib_b"), TTransferList::Use::Download);
    const int n = list.size();
    ASSERT_EQ(ui.progressTitles.size(), n);
    EXPECT_EQ(ui.progressTitles.first(), english(554) + "|" + english(1605).arg(list.at(0).remoteName).arg(1).arg(n));
    EXPECT_EQ(ui.progressTitles.last(), english(554) + "|" + english(1605).arg(list.at(n - 1).remoteName).arg(n).arg(n));
    for (int i = 1; i < ui.progressPositions.size(); ++i)
        EXPECT_GE(ui.progressPositions[i], ui.progressPositions[i - 1]);
    EXPECT_EQ(ui.progressPositions.indexOf(100), ui.progressPositions.size() - 1);
    EXPECT_FALSE(ui.progressVisible);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messageTexts().join("; ").toStdString();

    EXPECT_EQ(lib().opened().slot, QStringLiteral("lib_b"));
    EXPECT_TRUE(session->downloadName().isEmpty());
    EXPECT_TRUE(ws->caption().endsWith(QLatin1String("lib_b")));
    // Without ofc.csv the prefix-code table keeps the previous library's rows.
    EXPECT_EQ(ws->table<TPrefixTable>().grid().rowCount(), prefixRows);
}

// Slot A's status line names each fetch; a missing sys.cfg ends the download with the slot's
// warning naming it, without a reload, and the slot folder stays as it was: the files fetched
// before it were never put in place.
TEST_F(DeviceFixture, DownloadWithNeededFileMissingStopsWithTheSlotWarning) {
    sampleOnSwitch(QStringLiteral("lib_a"));
    QFile::remove(switchFile(QStringLiteral("Sys.cfg")));
    writeFile(data(QStringLiteral("lib_a/hivr.cfg")), "old voice text");
    writeFile(data(QStringLiteral("lib_a/sys.cfg")), "old settings");
    startSwitch();
    startSession();
    loginOK();
    const QString caption = ws->caption();
    ui.reset();

    ASSERT_TRUE(session->downloadSlot(0));
    EXPECT_FALSE(waitForEnd());
    EXPECT_EQ(ui.messageTexts(), QStringList{english(596) + "\nsys.cfg: The file does not exist (6001)"});
    EXPECT_EQ(ui.messages.first().kind, IUserInterface::MsgKind::Warning);
    EXPECT_FALSE(ui.progressVisible);
    EXPECT_EQ(switchLines(QStringLiteral("get ")).size(), 6); // five blocks and the missing sys.cfg
    // Worded by the pack, the switch's code kept.
    EXPECT_TRUE(ui.statusTexts.last().startsWith(QLatin1String("Download of ")) &&
                ui.statusTexts.last().contains(QLatin1String("(code 6001)")))
        << ui.statusTexts.last().toStdString();
    const QString fetchStatus = TLanguage_Pack::formatText(english(550), {QStringLiteral("lib_a\\TP.csv")}) +
                                ">Downloading lib_a\\fun.csv to " +
                                QDir::toNativeSeparators(data("lib_a/fun.csv"));
    EXPECT_TRUE(ui.statusTexts.contains(fetchStatus)) << ui.statusTexts.join("\n").toStdString();

    EXPECT_EQ(names(data(QStringLiteral("lib_a"))), (QStringList{"hivr.cfg", "sys.cfg"}));
    EXPECT_EQ(readFile(data(QStringLiteral("lib_a/sys.cfg"))), QByteArray("old settings"));
    EXPECT_EQ(readFile(data(QStringLiteral("lib_a/hivr.cfg"))), QByteArray("old voice text"));
    // No reload.
    EXPECT_EQ(ws->caption(), caption);
    EXPECT_TRUE(lib().opened().slot.isEmpty());
    EXPECT_FALSE(ws->tablesVisible());
}

// The commands need a login; a second sequence cannot start while one runs.
TEST_F(DeviceFixture, DownloadNeedsALoginAndRefusesASecondSequence) {
    sampleOnSwitch(QStringLiteral("lib_c"));
    startSwitch();
    startSession();
    EXPECT_FALSE(session->downloadSlot(3));
    EXPECT_EQ(ui.messageTexts(), QStringList{english(593)});
    EXPECT_TRUE(simLines.isEmpty());

    loginOK();
    ui.reset();
    ASSERT_TRUE(session->downloadSlot(2));
    EXPECT_FALSE(session->downloadSlot(0));
    EXPECT_FALSE(session->uploadSlot(2));
    EXPECT_EQ(ui.messages.size(), 2);
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(lib().opened().slot, QStringLiteral("lib_c"));
    EXPECT_EQ(switchLines(QStringLiteral("get ")).size(), catalogue().transferRows().size());
    EXPECT_TRUE(switchLines(QStringLiteral("put ")).isEmpty());
}

// The control refuses a fetch on the spot (the slot folder is missing): its warning is the outcome,
// the sequence ends instead of waiting for an event, and the next download runs.
TEST_F(DeviceFixture, FetchRefusedByTheControlEndsTheSequence) {
    sampleOnSwitch(QStringLiteral("lib_d"));
    ASSERT_TRUE(QDir(data("lib_d")).removeRecursively());
    startSwitch();
    startSession();
    loginOK();
    ui.reset();

    EXPECT_TRUE(session->downloadSlot(3));
    EXPECT_FALSE(session->isBusy());
    ASSERT_EQ(ended->count(), 1);
    EXPECT_FALSE(ended->last().at(1).toBool());
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.first().kind, IUserInterface::MsgKind::Warning);
    // Worded in the user's language (English here), naming the missing folder.
    EXPECT_EQ(ui.messages.first().title, english(1061));
    EXPECT_TRUE(ui.messages.first().text.startsWith(english(1055).section(QStringLiteral("%1"), 0, 0)))
        << ui.messages.first().text.toStdString();
    EXPECT_TRUE(QDir::fromNativeSeparators(ui.messages.first().text).contains(QStringLiteral("lib_d")))
        << ui.messages.first().text.toStdString();
    EXPECT_FALSE(ui.progressVisible);

    ASSERT_TRUE(QDir().mkpath(data("lib_d")));
    ASSERT_TRUE(session->downloadSlot(3));
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(lib().opened().slot, QStringLiteral("lib_d"));
}
