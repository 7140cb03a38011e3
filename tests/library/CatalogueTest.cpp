// Every list of library files comes from the catalogue. Each derived list is printed next to the
// order the library manager and the switch must keep, so a changed row shows at once.
#include "LibraryFixture.h"
#include "TLibraryCatalogue.h"
#include "TManage_DataLib.h"
#include "TTransferList.h"

#include <gtest/gtest.h>

#include <QDir>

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
