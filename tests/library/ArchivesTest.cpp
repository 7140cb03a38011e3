// Library archives: export and import through the staging folder, the update rule, and archives
// from outside that try to write where they should not.
#include "FileNames.h"
#include "LibraryFixture.h"
#include "TAuthPwdTable.h"
#include "TLibArchive.h"
#include "TPrefixTable.h"
#include "TSysCfgFile.h"
#include "TTrustListTable.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QThread>

#include <sys/stat.h>
#include <zip.h>

using LibTest::readFile;
using LibTest::writeFile;

namespace {
// Column of the port table that the round-trip and hostile-archive tests read and write through
// portField and setPortField.
constexpr int kUserName = 3;

struct Entry {
    QString name;
    QByteArray data;
    bool link = false;
};

// Writes an archive entry by entry, as any zip program could.
void makeZip(const QString& path, const QList<Entry>& entries) {
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    // An ASSERT here returns only from makeZip; the calling test goes on and fails later when the
    // archive is missing or incomplete.
    ASSERT_NE(za, nullptr);
    for (const Entry& e : entries) {
        // The entry's bytes are read at zip_close; the entry list outlives it.
        zip_source_t* src = zip_source_buffer(za, e.data.constData(), zip_uint64_t(e.data.size()), 0);
        const zip_int64_t idx = zip_file_add(za, e.name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(idx, 0) << e.name.toStdString();
        // A Unix mode with S_IFLNK, stored in the upper 16 bits of the external attributes, marks
        // the entry as a symbolic link whose target is the entry's data.
        if (e.link)
            zip_file_set_external_attributes(za, zip_uint64_t(idx), 0, ZIP_OPSYS_UNIX,
                                             (S_IFLNK | 0777) << 16);
    }
    ASSERT_EQ(zip_close(za), 0);
}

struct EntryInfo {
    QString name;
    quint16 method;
};

QList<EntryInfo> entriesOf(const QString& path) {
    QList<EntryInfo> out;
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    // An archive that cannot be opened yields an empty list, which the count checks in the calling
    // test then catch.
    if (!za) return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(za, zip_uint64_t(i), 0, &st);
        out.append({QString::fromUtf8(st.name), st.comp_method});
    }
    zip_discard(za);
    return out;
}

QList<Entry> sampleEntries(const QString& dir, const QStringList& leaveOut = {}) {
    QList<Entry> entries;
    // Names are taken without a folder, so every entry lands at the archive's root; dir is joined
    // to each name by plain concatenation, so it must end with a separator.
    for (const QString& f : QDir(dir).entryList(QDir::Files))
        if (!leaveOut.contains(f, Qt::CaseInsensitive)) entries.append({f, readFile(dir + f)});
    return entries;
}
} // namespace

TEST_F(LibraryFixture, ExportingTwiceIntoOneArchiveKeepsOneDeflatedEntryPerName) {
    startWorkspace();
    ASSERT_TRUE(lib().openLibFromDir(sample()));
    const QString archive = tmp(QStringLiteral("site.ipzip"));
    ASSERT_TRUE(lib().exportLib(archive));
    // The second export into the existing archive must replace its entries, not append duplicates,
    // which the lower-cased name set and the entry count below check.
    ASSERT_TRUE(lib().exportLib(archive));
    const QList<EntryInfo> entries = entriesOf(archive);
    QSet<QString> names;
    for (const EntryInfo& e : entries) {
        names.insert(e.name.toLower());
        EXPECT_FALSE(e.name.contains(QLatin1Char('/'))) << e.name.toStdString();
        EXPECT_EQ(e.method, ZIP_CM_DEFLATE) << e.name.toStdString();
    }
    // Every file the sample holds, once.
    EXPECT_EQ(entries.size(), catalogue().archiveList().size());
    EXPECT_EQ(names.size(), catalogue().archiveList().size());
    // Progress is shown under a title beginning with pack text 636, reaches 100 and is hidden
    // again once the export ends.
    EXPECT_FALSE(ui.progressVisible);
    EXPECT_TRUE(ui.progressTitles.value(0).startsWith(ws->str(636)));
    EXPECT_TRUE(ui.progressPositions.contains(100));
}

TEST_F(LibraryFixture, ExportedLibraryImportsIntoTheSameTables) {
    startWorkspace(0);
    ASSERT_TRUE(lib().openLibFromDir(sample()));
    // The edit exists only in memory; if import fell back to the sample on disk, this field would
    // lose it.
    setPortField(5, kUserName, QStringLiteral("导出测试"));
    const QString direct = tmp(QStringLiteral("direct/"));
    QDir().mkpath(direct);
    ASSERT_TRUE(lib().saveLibtoDir(direct));
    const QString archive = tmp(QStringLiteral("roundtrip.ipzip"));
    ASSERT_TRUE(lib().exportLib(archive));

    // Reopening the sample drops the edit, so finding it again after the import proves it came
    // from the archive.
    ASSERT_TRUE(lib().openLibFromDir(sample()));
    ASSERT_TRUE(lib().importLib(archive));
    EXPECT_EQ(portField(5, kUserName), QStringLiteral("导出测试"));
    EXPECT_EQ(lib().opened().folder, lib().stagingDir());
    const QString again = tmp(QStringLiteral("again/"));
    QDir().mkpath(again);
    ASSERT_TRUE(lib().saveLibtoDir(again));
    // The save made after the import must match the direct save file for file, byte for byte.
    for (const QString& f : QDir(direct).entryList(QDir::Files)) {
        SCOPED_TRACE(f.toStdString());
        EXPECT_EQ(readFile(again + f), readFile(direct + f));
    }
}

TEST_F(LibraryFixture, ImportLeavesNothingOfThePreviousLibraryInTheStagingFolder) {
    startWorkspace();
    ASSERT_TRUE(lib().openLibFromDir(sample()));
    // The staging folder holds a whole library from an earlier export.
    ASSERT_TRUE(lib().exportLib(tmp(QStringLiteral("full.ipzip"))));
    ASSERT_FALSE(ws->table<TPrefixTable>().grid().cell(1, 1).isEmpty());

    const QString lean = tmp(QStringLiteral("lean.ipzip"));
    // The lean archive leaves out four optional files; their tables must come out empty instead of
    // keeping the copies the earlier export staged.
    makeZip(lean, sampleEntries(sample(), {"OFC.csv", "hivr.cfg", "IPMAC.csv", "Pwd.csv"}));
    ui.reset();
    ASSERT_TRUE(lib().importLib(lean));
    EXPECT_TRUE(ws->table<TPrefixTable>().grid().cell(1, 1).isEmpty());
    EXPECT_TRUE(ws->table<TSysCfgFile>().hivrLines.isEmpty());
    EXPECT_TRUE(LibTest::column(ws->table<TTrustListTable>().AdvStringGrid_TrustList(), 1).join(QString()).isEmpty());
    EXPECT_TRUE(LibTest::column(ws->table<TAuthPwdTable>().AdvStringGrid_AuthPwd(), 2).join(QString()).isEmpty());

    // A mandatory file the archive lacks is reported as missing, not taken from an earlier library.
    const QString noPorts = tmp(QStringLiteral("noports.ipzip"));
    makeZip(noPorts, sampleEntries(sample(), {"TP.csv"}));
    ui.reset();
    EXPECT_FALSE(lib().importLib(noPorts));
    EXPECT_TRUE(ui.hasMessage(ws->str(577)));
}

TEST_F(LibraryFixture, HostileArchiveEntriesAreRefusedBeforeAnythingIsWritten) {
    startWorkspace();
    ASSERT_TRUE(lib().openLibFromDir(sample()));
    ASSERT_TRUE(lib().exportLib(tmp(QStringLiteral("full.ipzip"))));
    const QByteArray stagedPorts =
        readFile(FileNames::findNoCase(lib().stagingDir(), QStringLiteral("tp.csv")));
    ASSERT_FALSE(stagedPorts.isEmpty());
    const QString userName = portField(1, kUserName);

    // Entry names that climb out with .. (slash or backslash), absolute paths, drive letters with
    // and without a slash, and a symbolic link named tp.csv.
    const struct {
        const char* name;
        bool link;
    } cases[] = {{"../x", false},         {"../../program/ini/sys.ini", false},
                 {"/tmp/abs.csv", false}, {"..\\x", false},
                 {"sub/../../x", false},  {"C:/x.csv", false},
                 {"c:x.csv", false},      {"tp.csv", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QList<Entry> entries = sampleEntries(sample());
        // For the link case the real TP.csv is left out, so the link is the only entry the port
        // file could come from.
        if (c.link)
            entries.removeIf([](const Entry& e) {
                return e.name.compare(QLatin1String("TP.csv"), Qt::CaseInsensitive) == 0;
            });
        // The same bytes serve as file content for a named entry or, for the link, as its target.
        entries.append({QString::fromLatin1(c.name), QByteArray("/etc/passwd"), c.link});
        const QString archive = tmp(QStringLiteral("hostile.ipzip"));
        // The same archive path is truncated and rewritten on each pass.
        makeZip(archive, entries);
        ui.reset();
        EXPECT_FALSE(lib().importLib(archive));
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages[0].kind, IUserInterface::MsgKind::Error);
        EXPECT_TRUE(ui.messages[0].text.contains(QString::fromLatin1(c.name)))
            << ui.messages[0].text.toStdString();
        EXPECT_FALSE(ui.progressVisible);
        // Nothing may appear where the climbing names point, the staged port file must keep its
        // bytes and the open table its value, so refusal comes before any extraction.
        EXPECT_FALSE(QFile::exists(data(QStringLiteral("x"))));
        EXPECT_FALSE(QFile::exists(tmp(QStringLiteral("x"))));
        EXPECT_EQ(readFile(FileNames::findNoCase(lib().stagingDir(), QStringLiteral("tp.csv"))), stagedPorts);
        EXPECT_EQ(portField(1, kUserName), userName);
    }
}

TEST_F(LibraryFixture, UnreadableArchiveIsReportedAndChangesNothing) {
    startWorkspace();
    ASSERT_TRUE(lib().openLibFromDir(sample()));
    const QString caption = ws->caption();
    const QString bad = tmp(QStringLiteral("bad.ipzip"));
    writeFile(bad, "PK\x03\x04 this is not an archive");
    ui.reset();
    // The import must fail with one error and leave the caption, the open folder and the progress
    // display as they were.
    EXPECT_FALSE(lib().importLib(bad));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].kind, IUserInterface::MsgKind::Error);
    EXPECT_EQ(ws->caption(), caption);
    EXPECT_EQ(lib().opened().folder, sample());
    EXPECT_FALSE(ui.progressVisible);
}

// Archive failures are told in the workspace's language: the message is the pack's pattern with
// the archive's name (and the archive library's own reason) filled in.
TEST_F(LibraryFixture, ArchiveFailuresAreToldInTheWorkspacesLanguage) {
    const QString bad = tmp(QStringLiteral("bad.ipzip"));
    writeFile(bad, "PK\x03\x04 this is not an archive");
    const QString missing = tmp(QStringLiteral("nowhere/"));
    // The same failures are checked with the workspace started in each of languages 0, 1 and 2.
    for (int lang : {0, 1, 2}) {
        SCOPED_TRACE(lang);
        startWorkspace(lang);
        ui.reset();
        EXPECT_FALSE(lib().importLib(bad));
        ASSERT_EQ(ui.messages.size(), 1);
        // The text before %1 in pattern 1436 must directly precede the archive path; checking that
        // it is not empty keeps startsWith from passing on nothing.
        const QString lead = ws->str(1436).section(QStringLiteral("%1"), 0, 0);
        EXPECT_FALSE(lead.isEmpty());
        EXPECT_TRUE(ui.messages[0].text.startsWith(lead + bad)) << ui.messages[0].text.toStdString();
        // Saving into a folder that is not there names the file it could not create.
        ASSERT_TRUE(lib().openLibFromDir(sample()));
        ui.reset();
        // The folder was never created, so the save fails and its last message starts with the
        // part of pattern 1449 before %1.
        EXPECT_FALSE(lib().saveLibtoDir(missing));
        ASSERT_FALSE(ui.messages.isEmpty());
        EXPECT_TRUE(ui.messages.back().text.startsWith(ws->str(1449).section(QStringLiteral("%1"), 0, 0)))
            << ui.messages.back().text.toStdString();
    }
}

TEST(LibArchive, UpdatingReplacesListedEntriesKeepsTheOthersAndReportsEachFile) {
    QTemporaryDir dir;
    const QString base = dir.path() + QStringLiteral("/");
    LibTest::writeFile(base + QStringLiteral("a.csv"), "first a");
    LibTest::writeFile(base + QStringLiteral("b.csv"), "first b");
    const QString archive = base + QStringLiteral("lib.ipzip");
    ASSERT_TRUE(TLibArchive::addFiles(archive, base, {QStringLiteral("a.csv"), QStringLiteral("b.csv")}));

    LibTest::writeFile(base + QStringLiteral("A.CSV"), "second a, another spelling");
    QStringList finished;
    // A name differing from a.csv only in case replaces that entry, and the archive keeps the new
    // spelling; the callback gets each file name with a percent, and 100 marks a file done.
    ASSERT_TRUE(TLibArchive::addFiles(archive, base, {QStringLiteral("A.CSV")},
                                      [&](const QString& name, int percent) {
                                          if (percent == 100) finished << name;
                                      }));
    EXPECT_TRUE(finished.contains(QStringLiteral("A.CSV")));
    QStringList names;
    ASSERT_TRUE(TLibArchive::entryNames(archive, names));
    names.sort();
    EXPECT_EQ(names, (QStringList{"A.CSV", "b.csv"}));

    const QString out = base + QStringLiteral("out/");
    QDir().mkpath(out);
    // A stale a.csv already sits in the target folder; extracting the A.CSV entry overwrites it
    // instead of adding a second file.
    LibTest::writeFile(out + QStringLiteral("a.csv"), "stale");
    ASSERT_TRUE(TLibArchive::extractAll(archive, out));
    EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), 2); // a.csv was overwritten, not doubled
    EXPECT_EQ(readFile(out + QStringLiteral("a.csv")), QByteArray("second a, another spelling"));
    EXPECT_EQ(readFile(out + QStringLiteral("b.csv")), QByteArray("first b"));
}

TEST_F(LibraryFixture, ExportAndImportAskForTheArchiveAndStopWhenCancelled) {
    startWorkspace();
    ASSERT_TRUE(lib().openLibFromDir(sample()));
    // With no path given, each call asks for a file; the queue of answers is empty, so both
    // dialogs count as cancelled and no progress starts.
    EXPECT_FALSE(lib().exportLib()); // the dialog is cancelled
    EXPECT_FALSE(lib().importLib());
    EXPECT_EQ(ui.dialogs.size(), 2);
    EXPECT_TRUE(ui.progressTitles.isEmpty());

    const QString archive = tmp(QStringLiteral("asked.ipzip"));
    // The queued path answers the next dialog, and one is queued per call because each call asks
    // once.
    ui.nextFiles.enqueue(archive);
    EXPECT_TRUE(lib().exportLib());
    EXPECT_TRUE(QFile::exists(archive));
    ui.nextFiles.enqueue(archive);
    EXPECT_TRUE(lib().importLib());
    // The import opens the library from the staging folder, not from the archive's location.
    EXPECT_EQ(lib().opened().folder, lib().stagingDir());
}

TEST_F(LibraryFixture, ExportIsRefusedWithoutALibraryAndWithWanAndLanInOneSegment) {
    startWorkspace();
    const QString archive = tmp(QStringLiteral("refused.ipzip"));
    // With no library open the export is refused with text 638 alone; after the WAN/LAN segment
    // clash it is refused with 996 alone, and the archive is never created.
    EXPECT_FALSE(lib().exportLib(archive));
    EXPECT_EQ(ui.messageTexts(), QStringList{ws->str(638)});
    ASSERT_TRUE(lib().openLibFromDir(sample()));
    putWanLanInOneSegment();
    ui.reset();
    EXPECT_FALSE(lib().exportLib(archive));
    EXPECT_EQ(ui.messageTexts(), QStringList{ws->str(996)});
    EXPECT_FALSE(QFile::exists(archive));
}
