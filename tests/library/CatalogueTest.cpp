// Every list of library files comes from the catalogue, and the catalogue from the tables'
// descriptions. Each derived list must keep the order the library manager and the switch rely on
// for the files they have always had (a new table's file may come anywhere), and must hold every
// row it is derived from.
#include "LibraryFixture.h"
#include "TLibraryCatalogue.h"
#include "TManage_DataLib.h"
#include "TTransferList.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

// Whether `list` holds the names of `kept` in their order.
bool keepsOrder(const QStringList& list, const QStringList& kept) {
    int at = 0;
    for (const QString& name : list)
        if (at < kept.size() && name == kept.at(at)) ++at;
    return at == kept.size();
}

QStringList names(const QList<TLibraryFileRow>& rows, const char* TLibraryFileRow::*name) {
    QStringList out;
    for (const TLibraryFileRow& r : rows)
        out << QString::fromLatin1(r.*name);
    return out;
}

struct ListCase {
    const char* what;
    QStringList (TLibraryCatalogue::*derive)() const;
    QStringList kept;
    QStringList rows; // what it is derived from: every row's name in that order
};

class Catalogue : public LibraryFixture {
protected:
    void SetUp() override {
        LibraryFixture::SetUp();
        startWorkspace();
    }
};

} // namespace

TEST_F(Catalogue, DerivedListsKeepTheOrdersOfTheLibraryAndTheSwitch) {
    const QList<TLibraryFileRow> all = catalogue().rows();
    const QList<TLibraryFileRow> moved = catalogue().transferRows();
    QList<TLibraryFileRow> archived;
    for (const TLibraryFileRow& r : all)
        if (r.archiveRank >= 0) archived << r;
    std::stable_sort(archived.begin(), archived.end(),
                     [](const auto& a, const auto& b) { return a.archiveRank < b.archiveRank; });
    QStringList archivedNames;
    for (const TLibraryFileRow& r : archived) {
        const QString n = QString::fromLatin1(r.archiveName);
        archivedNames << (r.archiveOptional ? QLatin1Char('[') + n + QLatin1Char(']') : n);
    }
    const ListCase cases[] = {
        {"open order",
         &TLibraryCatalogue::openOrder,
         {"tp.csv", "fun.csv", "rtn.csv", "srv.csv", "ofc.csv", "sys.cfg", "hivr.cfg", "Pwd.csv", "radr.csv",
          "Skip.csv", "ABD.csv", "siptp.csv", "centcfg.csv", "sys.cfg", "IPMAC.csv"},
         names(all, &TLibraryFileRow::openName)},
        {"save order",
         &TLibraryCatalogue::saveOrder,
         {"TP.csv", "Fun.csv", "Rtn.csv", "Srv.csv", "OFC.csv", "Sys.cfg", "hivr.cfg", "Pwd.csv", "RADR.csv",
          "Skip.csv", "ABD.csv", "siptp.csv", "centcfg.csv", "Sys.cfg", "IPMAC.csv"},
         names(all, &TLibraryFileRow::saveName)},
        {"archive list",
         &TLibraryCatalogue::archiveList,
         {"tp.csv", "rtn.csv", "srv.csv", "fun.csv", "[ofc.csv]", "sys.cfg", "[hivr.cfg]", "[Pwd.csv]",
          "[Radr.csv]", "[Skip.csv]", "[ABD.csv]", "[siptp.csv]", "[centcfg.csv]", "[IPMAC.csv]"},
         archivedNames},
        {"upload order",
         &TLibraryCatalogue::uploadOrder,
         {"TP.csv", "fun.csv", "rtn.csv", "srv.csv", "ofc.csv", "sys.cfg", "hivr.cfg", "Pwd.csv", "RADR.csv",
          "Skip.csv", "ABD.csv", "siptp.csv", "centcfg.csv", "IPMAC.csv"},
         names(moved, &TLibraryFileRow::uploadName)},
        {"download order and read-back check",
         &TLibraryCatalogue::downloadOrder,
         {"TP.csv", "fun.csv", "rtn.csv", "srv.csv", "ofc.csv", "sys.cfg", "hivr.cfg", "Pwd.csv", "radr.csv",
          "Skip.csv", "ABD.csv", "siptp.csv", "centcfg.csv", "IPMAC.csv"},
         names(moved, &TLibraryFileRow::downloadName)},
    };
    for (const ListCase& c : cases) {
        const QStringList derived = (catalogue().*c.derive)();
        EXPECT_TRUE(keepsOrder(derived, c.kept))
            << c.what << ":\n  derived:  " << derived.join(", ").toStdString()
            << "\n  must keep: " << c.kept.join(", ").toStdString();
        EXPECT_EQ(derived, c.rows) << c.what;
    }
    // A file two tables read (sys.cfg) is one library file.
    QStringList distinct;
    for (const QString& n : catalogue().saveOrder())
        if (!distinct.contains(n, Qt::CaseInsensitive)) distinct << n;
    EXPECT_EQ(catalogue().libraryFiles(), distinct);
    EXPECT_EQ(catalogue().libraryFiles().count(QStringLiteral("Sys.cfg")), 1);
}

TEST_F(Catalogue, TransferListNamesEachFileOnTheSwitchInItsSlotOrShared) {
    TTransferList up;
    up.build(catalogue(), QStringLiteral("lib_b"), TTransferList::Use::Upload);
    TTransferList down;
    down.build(catalogue(), QStringLiteral("lib_b"), TTransferList::Use::Download);
    const QList<TLibraryFileRow> rows = catalogue().transferRows();
    ASSERT_EQ(up.size(), rows.size());
    ASSERT_EQ(down.size(), rows.size());
    QStringList upRemote, needed;
    for (int i = 0; i < up.size(); ++i) {
        const bool shared = rows[i].onSwitch == TLibraryFileRow::OnSwitch::Shared;
        const QString slot = shared ? QString() : QStringLiteral("lib_b\\");
        EXPECT_EQ(up.at(i).remoteName, slot + QString::fromLatin1(rows[i].uploadName));
        EXPECT_EQ(down.at(i).remoteName, slot + QString::fromLatin1(rows[i].downloadName));
        EXPECT_EQ(down.at(i).shared, shared);
        upRemote << up.at(i).remoteName;
        if (down.at(i).needed) needed << down.at(i).fileName;
    }
    EXPECT_TRUE(keepsOrder(upRemote, {"lib_b\\TP.csv", "lib_b\\fun.csv", "lib_b\\rtn.csv", "lib_b\\srv.csv",
                                      "lib_b\\ofc.csv", "sys.cfg", "hivr.cfg", "lib_b\\Pwd.csv", "RADR.csv",
                                      "Skip.csv", "ABD.csv", "lib_b\\siptp.csv", "centcfg.csv", "IPMAC.csv"}))
        << upRemote.join(", ").toStdString();
    EXPECT_TRUE(keepsOrder(needed, {"TP.csv", "fun.csv", "rtn.csv", "srv.csv", "sys.cfg"}))
        << needed.join(", ").toStdString();
}

// Every catalogue row belongs to a registered table that says it keeps that file, and every
// registered table keeps its data in a file of the catalogue (the VPN heads and the accounts in
// sys.cfg).
TEST_F(Catalogue, EveryRowHasTheRegisteredTableThatDescribesIt) {
    QStringList owners;
    QStringList ids;
    for (const TLibraryFileRow& row : catalogue().rows()) {
        ITable* owner = ws->registry().find(row.owner);
        ASSERT_NE(owner, nullptr) << row.saveName;
        owners << owner->tableName();
        EXPECT_EQ(owner->describe().file, QString::fromLatin1(row.saveName)) << owner->tableName().toStdString();
    }
    EXPECT_TRUE(keepsOrder(owners, {"TP.csv", "Fun.csv", "Rtn.csv", "Srv.csv", "OFC.csv", "Sys.cfg:accounts",
                                    "hivr.cfg", "Pwd.csv", "RADR.csv", "Skip.csv", "ABD.csv", "siptp.csv",
                                    "centcfg.csv", "Sys.cfg", "IPMAC.csv"}))
        << owners.join(", ").toStdString();
    for (ITable* t : ws->tables()) {
        const TTableDescriptor d = t->describe();
        EXPECT_TRUE(catalogue().libraryFiles().contains(d.file)) << t->tableName().toStdString();
        // One id per table: the registry finds it again by it.
        EXPECT_FALSE(d.id.isEmpty()) << t->tableName().toStdString();
        EXPECT_FALSE(ids.contains(d.id)) << d.id.toStdString();
        EXPECT_EQ(ws->registry().find(d.id), t) << d.id.toStdString();
        ids << d.id;
    }
    // Two files at one place would be read in an order nobody chose.
    QList<int> places;
    for (const TLibraryFileRow& row : catalogue().rows()) {
        EXPECT_FALSE(places.contains(row.place)) << row.saveName;
        places << row.place;
    }
}

// The scripts that put the sample library on a simulated switch (the run script, the Ansible
// tests) read the catalogue through `zvctl catalogue --json`; a list of their own would miss the
// next table's file.
TEST_F(Catalogue, ScriptsKeepNoListOfTheFiles) {
    for (const char* rel : {"scripts/run.sh", "tests/ansible/fleet.py"}) {
        QFile f(QStringLiteral(ZV_SOURCE_DIR "/") + QLatin1String(rel));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << rel;
        const QString text = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(text.contains(QLatin1String("catalogue"))) << rel;
        // A line that names two of the library's files is a list.
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            int named = 0;
            for (const QString& name : catalogue().libraryFiles())
                named += line.contains(name) ? 1 : 0;
            EXPECT_LT(named, 2) << rel << ": " << line.toStdString();
        }
    }
}

// The sample library, which the tests, the benches and the run script start from, holds every
// file of the catalogue (tests/library/make_sample_library.py writes them).
TEST_F(Catalogue, SampleLibraryHoldsEveryFile) {
    const QDir sample(QStringLiteral(ZV_SOURCE_DIR "/install/Data/local_libA"));
    const QStringList present = sample.entryList(QDir::Files);
    for (const QString& name : catalogue().libraryFiles())
        EXPECT_TRUE(present.contains(name, Qt::CaseInsensitive)) << name.toStdString();
}
