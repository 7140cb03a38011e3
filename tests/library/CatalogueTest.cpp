// Every list of library files comes from the catalogue. Each derived list is printed next to the
// order the library manager and the switch must keep, so a changed row shows at once.
#include "LibraryFixture.h"
#include "TLibraryCatalogue.h"
#include "TManage_DataLib.h"
#include "TTransferList.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

struct ListCase {
    const char* what;
    QStringList (*derive)();
    QStringList expected;
};

} // namespace

TEST(LibraryCatalogue, DerivedListsKeepTheOrdersOfTheLibraryAndTheSwitch) {
    const ListCase cases[] = {
        {"open order",
         TLibraryCatalogue::openOrder,
         {"tp.csv", "fun.csv", "rtn.csv", "srv.csv", "ofc.csv", "sys.cfg", "hivr.cfg", "Pwd.csv", "radr.csv",
          "Skip.csv", "ABD.csv", "siptp.csv", "centcfg.csv", "sys.cfg", "IPMAC.csv"}},
        {"save order",
         TLibraryCatalogue::saveOrder,
         {"TP.csv", "Fun.csv", "Rtn.csv", "Srv.csv", "OFC.csv", "Sys.cfg", "hivr.cfg", "Pwd.csv", "RADR.csv",
          "Skip.csv", "ABD.csv", "siptp.csv", "centcfg.csv", "Sys.cfg", "IPMAC.csv"}},
        {"archive list",
         TLibraryCatalogue::archiveList,
         {"tp.csv", "rtn.csv", "srv.csv", "fun.csv", "[ofc.csv]", "sys.cfg", "[hivr.cfg]", "[Pwd.csv]",
          "[Radr.csv]", "[Skip.csv]", "[ABD.csv]", "[siptp.csv]", "[centcfg.csv]", "[IPMAC.csv]"}},
        {"language snapshot",
         TLibraryCatalogue::snapshotList,
         {"tp.csv", "rtn.csv", "srv.csv", "fun.csv", "[ofc.csv]", "sys.cfg", "[hivr.cfg]", "[Pwd.csv]"}},
        {"upload order",
         TLibraryCatalogue::uploadOrder,
         {"TP.csv", "fun.csv", "rtn.csv", "srv.csv", "ofc.csv", "sys.cfg", "hivr.cfg", "Pwd.csv", "RADR.csv",
          "Skip.csv", "ABD.csv", "siptp.csv", "centcfg.csv", "IPMAC.csv"}},
        {"download order and read-back check",
         TLibraryCatalogue::downloadOrder,
         {"TP.csv", "fun.csv", "rtn.csv", "srv.csv", "ofc.csv", "sys.cfg", "hivr.cfg", "Pwd.csv", "radr.csv",
          "Skip.csv", "ABD.csv", "siptp.csv", "centcfg.csv", "IPMAC.csv"}},
        {"library files",
         TLibraryCatalogue::libraryFiles,
         {"TP.csv", "Fun.csv", "Rtn.csv", "Srv.csv", "OFC.csv", "Sys.cfg", "hivr.cfg", "Pwd.csv", "RADR.csv",
          "Skip.csv", "ABD.csv", "siptp.csv", "centcfg.csv", "IPMAC.csv"}},
    };
    for (const ListCase& c : cases)
        EXPECT_EQ(c.derive(), c.expected)
            << c.what << ":\n  derived:  " << c.derive().join(", ").toStdString()
            << "\n  expected: " << c.expected.join(", ").toStdString();
}

TEST(LibraryCatalogue, TransferListNamesEachFileOnTheSwitchInItsSlotOrShared) {
    TTransferList up;
    up.build(QStringLiteral("lib_b"), TTransferList::Use::Upload);
    TTransferList down;
    down.build(QStringLiteral("lib_b"), TTransferList::Use::Download);
    QStringList upRemote, downRemote, needed;
    for (int i = 0; i < up.size(); ++i) {
        upRemote << up.at(i).remoteName;
        downRemote << down.at(i).remoteName;
        if (down.at(i).needed) needed << down.at(i).fileName;
    }
    EXPECT_EQ(upRemote, (QStringList{"lib_b\\TP.csv", "lib_b\\fun.csv", "lib_b\\rtn.csv", "lib_b\\srv.csv",
                                     "lib_b\\ofc.csv", "sys.cfg", "hivr.cfg", "lib_b\\Pwd.csv", "RADR.csv",
                                     "Skip.csv", "ABD.csv", "lib_b\\siptp.csv", "centcfg.csv", "IPMAC.csv"}));
    EXPECT_EQ(downRemote.at(8), QStringLiteral("radr.csv"));
    EXPECT_EQ(needed, (QStringList{"TP.csv", "fun.csv", "rtn.csv", "srv.csv", "sys.cfg"}));
    EXPECT_EQ(TTransferList::checkNames(), TLibraryCatalogue::downloadOrder());
}

// Every catalogue row belongs to a registered table that says it keeps that file, and every
// registered table keeps its data in a file of the catalogue (the VPN heads and the accounts in
// sys.cfg).
TEST_F(LibraryFixture, EveryCatalogueRowHasARegisteredTable) {
    startWorkspace();
    QStringList owners;
    for (const TLibraryFileRow& row : TLibraryCatalogue::rows()) {
        ITable& owner = ws->table(row.owner);
        owners << owner.tableName();
        EXPECT_EQ(owner.describe().file, QString::fromLatin1(row.saveName))
            << owner.tableName().toStdString();
    }
    EXPECT_EQ(owners, (QStringList{"TP.csv", "Fun.csv", "Rtn.csv", "Srv.csv", "OFC.csv", "Sys.cfg:accounts",
                                   "hivr.cfg", "Pwd.csv", "RADR.csv", "Skip.csv", "ABD.csv", "siptp.csv",
                                   "centcfg.csv", "Sys.cfg", "IPMAC.csv"}));
    for (ITable* t : ws->tables())
        EXPECT_TRUE(TLibraryCatalogue::libraryFiles().contains(t->describe().file))
            << t->tableName().toStdString();
}

// The scripts that put the sample library on a simulated switch (the run script, the Ansible
// tests) cannot read the catalogue: their lists must name the files the catalogue sends to a slot
// and the shared ones.
TEST(Catalogue, ScriptsPutTheCataloguesFilesOnTheSwitch) {
    QStringList slot, shared;
    for (const TLibraryFileRow& r : TLibraryCatalogue::transferRows())
        (r.onSwitch == TLibraryFileRow::OnSwitch::Slot ? slot : shared) << QString::fromLatin1(r.saveName);
    const auto sorted = [](QStringList l) {
        l.sort();
        return l.join(QLatin1Char(' ')).toStdString();
    };
    const auto read = [](const char* rel) {
        QFile f(QStringLiteral(ZV_SOURCE_DIR "/") + QLatin1String(rel));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << rel;
        return QString::fromUtf8(f.readAll());
    };

    // scripts/run.sh: "for f in ...; do" over the slot files (and sys.cfg, where the simulator
    // reads its accounts), then over the shared files.
    const QString run = read("scripts/run.sh");
    QList<QStringList> loops;
    const QRegularExpression loop(QStringLiteral("^for f in ([^;]*); do"),
                                  QRegularExpression::MultilineOption);
    for (auto it = loop.globalMatch(run); it.hasNext();)
        loops << it.next().captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    ASSERT_EQ(loops.size(), 2);
    EXPECT_EQ(sorted(loops[0]), sorted(slot + QStringList{QStringLiteral("Sys.cfg")}));
    EXPECT_EQ(sorted(loops[1]), sorted(shared));

    // tests/ansible/fleet.py: SLOT_FILES and SHARED_FILES.
    const QString fleet = read("tests/ansible/fleet.py");
    const auto list = [&](const char* name) {
        const QRegularExpression re(QStringLiteral("^%1 = \\[([^\\]]*)\\]").arg(QLatin1String(name)),
                                    QRegularExpression::MultilineOption);
        QStringList out;
        for (const QString& item : re.match(fleet).captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts))
            out << item.trimmed().remove(QLatin1Char('"'));
        return out;
    };
    EXPECT_EQ(sorted(list("SLOT_FILES")), sorted(slot));
    EXPECT_EQ(sorted(list("SHARED_FILES")), sorted(shared));
}

// The sample library, which the tests, the benches and the run script start from, holds every
// file of the catalogue (tests/library/make_sample_library.py writes them).
TEST(Catalogue, SampleLibraryHoldsEveryFile) {
    const QDir sample(QStringLiteral(ZV_SOURCE_DIR "/install/Data/local_libA"));
    const QStringList present = sample.entryList(QDir::Files);
    for (const QString& name : TLibraryCatalogue::libraryFiles())
        EXPECT_TRUE(present.contains(name, Qt::CaseInsensitive)) << name.toStdString();
}
