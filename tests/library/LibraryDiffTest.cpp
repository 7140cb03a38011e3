// The library diff on real library folders: the sample against copies with one planted change per
// table, against itself, against copies that differ only in order, and against its own save.
#include "LibraryFixture.h"

#include "TLibraryDiff.h"
#include "TPortTable.h"

#include <QFile>

#include <functional>

using LibTest::readFile;
using LibTest::writeFile;
using TLibraryDiff::RowChange;

namespace {

// File edits on the bytes (the library code page is GBK; commas and line ends are plain ASCII).
using Plant = std::function<void(QByteArray&)>;

// Splits on LF and strips one trailing CR from each piece, so CRLF and LF files read alike.
// Trailing empty lines are dropped so the final line end leaves no empty element: "a\r\nb\r\n"
// gives {"a","b"}.
QList<QByteArray> lines(const QByteArray& b) {
    QList<QByteArray> out = b.split('\n');
    for (QByteArray& l : out)
        if (l.endsWith('\r')) l.chop(1);
    while (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}
// Ends every line with CRLF, including the last, so join(lines(x)) rebuilds a CRLF file unchanged.
// Every plant therefore rewrites its whole file with CRLF line ends.
QByteArray join(const QList<QByteArray>& ls) {
    QByteArray out;
    for (const QByteArray& l : ls)
        out += l + "\r\n";
    return out;
}
// Field `field` of line `line` (0 is the first line of the file).
Plant setField(int line, int field, const QByteArray& value) {
    // Captures line, field and value by copy, so the Plant can be stored in the case table and run
    // later. The named line and field must already exist in the file, because QList indexing does
    // not add elements.
    return [=](QByteArray& b) {
        QList<QByteArray> ls = lines(b);
        // Splitting on ',' and rejoining with ',' leaves every other field of the line exactly as
        // it was.
        QList<QByteArray> fs = ls[line].split(',');
        fs[field] = value;
        ls[line] = fs.join(',');
        b = join(ls);
    };
}
// The line that starts with `prefix` (a sys.cfg key) replaced by `line`.
Plant setLine(const QByteArray& prefix, const QByteArray& line) {
    // Replaces every line that starts with the prefix, not only the first. If no line matches, the
    // file is still rewritten through lines() and join().
    return [=](QByteArray& b) {
        QList<QByteArray> ls = lines(b);
        for (QByteArray& l : ls)
            if (l.startsWith(prefix)) l = line;
        b = join(ls);
    };
}
// Later lines move up by one, so any further edit to the same bytes must count lines after the
// removal.
Plant removeLine(int line) {
    return [=](QByteArray& b) {
        QList<QByteArray> ls = lines(b);
        ls.removeAt(line);
        b = join(ls);
    };
}
Plant appendLine(const QByteArray& line) {
    // The new line goes after the last non-empty line, because lines() has already dropped
    // trailing blank lines.
    return [=](QByteArray& b) { b = join(lines(b) << line); };
}
// Runs a and then b on the same bytes. Nesting both() plants three edits in one file, as the
// prefix case does.
Plant both(Plant a, Plant b) {
    return [=](QByteArray& x) {
        a(x);
        b(x);
    };
}

// One planted case. It names the file and the edit, then where the change must appear: table id,
// row kind, key prefix, a field whose title contains `title` and whose shown texts equal `before`
// and `after` exactly, and the expected secret flag.
struct Planted {
    const char* what;
    const char* file;
    Plant plant;
    // A part after ':' names a sub-table. The table may be in another file than the one edited: a
    // Sys.cfg key can be reported under "RADR.csv:classes".
    const char* table;
    RowChange::Kind kind;
    const char* key; // the shown key starts with this
    const char* title;
    const char* before;
    const char* after;
    bool secret = false;
};

} // namespace

class LibraryDiffTest : public LibraryFixture {
protected:
    // ws is the before side, started in English. `other` is a second workspace on the same program
    // folder, also English, that loads the after side, so each side is read into its own tables.
    void SetUp() override {
        LibraryFixture::SetUp();
        startWorkspace(1);
        TWorkspace::Options options;
        options.programDir = program();
        options.langId = 1;
        other = std::make_unique<TWorkspace>(otherUi, options);
        other->start();
    }
    // Uses EXPECT rather than ASSERT because the helper returns a value. A failed open is
    // recorded, and the compare still runs on whatever each workspace holds.
    TLibraryDiff::Result diff(const QString& before, const QString& after) {
        EXPECT_TRUE(ws->dataLib().openLibFromDir(before));
        EXPECT_TRUE(other->dataLib().openLibFromDir(after));
        return TLibraryDiff::compare(*ws, *other);
    }
    // Builds one line per row, as "table kind key: [title before -> after] ...". It is streamed
    // after failed expectations so the log shows the whole diff.
    std::string listing(const TLibraryDiff::Result& r) const {
        std::string s;
        for (const auto& t : r.tables)
            for (const auto& row : t.rows) {
                s += t.id.toStdString() + " " + TLibraryDiff::kindName(row.kind, *ws).toStdString() + " " +
                     row.key.toStdString() + ":";
                for (const auto& f : row.fields)
                    s += " [" + f.title.toStdString() + " " + f.before.toStdString() + " -> " +
                         f.after.toStdString() + "]";
                s += "\n";
            }
        return s;
    }

    // Receives the second workspace's messages, kept apart from the fixture's ui.
    TRecordingUi otherUi;
    std::unique_ptr<TWorkspace> other;
};

TEST_F(LibraryDiffTest, SampleAgainstItselfAndAgainstItsOwnSaveIsEmpty) {
    EXPECT_TRUE(diff(sample(), sampleCopy("same")).isEmpty());
    // The save renumbers routes, rewrites every file and stores passwords with fresh nonces.
    ASSERT_TRUE(ws->dataLib().openLibFromDir(sample()));
    // Sets a password on port row 4 so that the saved TP.csv holds a stored password.
    ws->table<TPortTable>().grid().setCell(ws->table<TPortTable>().sysCol(TPField::pwd), 4, QStringLiteral("4321"));
    const QString saved = tmp("saved/");
    QDir().mkpath(saved);
    ASSERT_TRUE(ws->dataLib().saveLibtoDir(saved));
    // The same password typed again is stored with another nonce.
    ws->table<TPortTable>().grid().setCell(ws->table<TPortTable>().sysCol(TPField::pwd), 4, QStringLiteral("4321"));
    const QString again = tmp("again/");
    QDir().mkpath(again);
    ASSERT_TRUE(ws->dataLib().saveLibtoDir(again));
    // Guards the test: if the two saves were byte-identical, an empty diff would prove nothing.
    // The diff must therefore not compare a password's stored bytes. A real password change is
    // still reported, as the planted cases show.
    ASSERT_NE(readFile(saved + "TP.csv"), readFile(again + "TP.csv"));
    const auto r = diff(saved, again);
    EXPECT_TRUE(r.isEmpty()) << listing(r);
}

TEST_F(LibraryDiffTest, OrderOnlyDifferencesAreNoChanges) {
    const QString moved = sampleCopy("moved");
    // Routes: group 5 first with other route numbers; features: two rows swapped; the prefix entry
    // in another entry number; the radio routes swapped.
    QList<QByteArray> rtn = lines(readFile(moved + "Rtn.csv"));
    rtn = {rtn[0],
           "1,5" + rtn[7].mid(rtn[7].indexOf(',', 2)),
           "2,5" + rtn[8].mid(rtn[8].indexOf(',', 2)),
           rtn[1],
           rtn[2],
           rtn[3],
           rtn[4],
           rtn[5],
           rtn[6]};
    writeFile(moved + "Rtn.csv", join(rtn));
    QList<QByteArray> fun = lines(readFile(moved + "Fun.csv"));
    fun.swapItemsAt(1, 2);
    writeFile(moved + "Fun.csv", join(fun));
    QByteArray ofc = readFile(moved + "OFC.csv");
    for (int line = 1; line <= 3; ++line)
        setField(line, 0, "7")(ofc);
    writeFile(moved + "OFC.csv", ofc);
    QList<QByteArray> radr = lines(readFile(moved + "RADR.csv"));
    radr.swapItemsAt(0, 1);
    writeFile(moved + "RADR.csv", join(radr));

    const auto r = diff(sample(), moved);
    EXPECT_TRUE(r.isEmpty()) << listing(r);
}

TEST_F(LibraryDiffTest, PlantedChangeInEveryTableIsReportedWithTitleAndShownValues) {
    // Cases with an empty title accept any field title, because the title is only checked with
    // contains(). Secret fields show "******" on any side that holds a value, so an empty password
    // stays empty. The portable-password case reports a change even though both shown texts are
    // "******".
    const std::vector<Planted> cases = {
        {"port number", "TP.csv", setField(1, 1, "8101"), "TP.csv", RowChange::Changed, "1", "Number", "8001",
         "8101"},
        {"port type as its text", "TP.csv", setField(5, 3, "DTMF"), "TP.csv", RowChange::Changed, "5",
         "Port type", "Analog extension", "DTMF"},
        {"port password", "TP.csv", setField(2, 6, "1234"), "TP.csv", RowChange::Changed, "2", "Password", "",
         "******", true},
        {"port removed", "TP.csv", removeLine(3), "TP.csv", RowChange::Removed, "3", "Number", "8003", ""},
        {"feature code", "Fun.csv", setField(1, 1, "*82"), "Fun.csv", RowChange::Changed, "", "Code", "*72",
         "*82"},
        {"route direction", "Rtn.csv", setField(2, 4, "2"), "Rtn.csv", RowChange::Changed, "1 / 8X",
         "Direction", "1", "2"},
        {"route added", "Rtn.csv", appendLine("9,6,Fax,77,1,0"), "Rtn.csv", RowChange::Added, "6 / 77",
         "Direction", "", "1"},
        {"route group named", "Rtn.csv", appendLine("9,6,Fax,77,1,0"), "Rtn.csv:groups", RowChange::Added,
         "6", "Group name", "", "Fax"},
        {"service-class entry", "Srv.csv", setField(17, 3, "3"), "Srv.csv", RowChange::Changed, "5 / 1",
         "Route group", "4", "3"},
        {"skip slot", "Skip.csv", setField(1, 1, "12:00-14:30"), "Skip.csv", RowChange::Changed, "Time",
         "Slot 1", "12:00-13:30", "12:00-14:30"},
        {"prefix route group", "OFC.csv",
         both(setField(1, 4, "3"), both(setField(2, 4, "3"), setField(3, 4, "3"))), "OFC.csv",
         RowChange::Changed, "17909", "Route group", "2", "3"},
        {"radio route number", "RADR.csv", setField(0, 1, "13000000001"), "RADR.csv", RowChange::Changed,
         "130", "Radio number", "13000000000", "13000000001"},
        {"SIP type refresh time", "siptp.csv", setField(1, 13, "600"), "siptp.csv", RowChange::Changed, "1",
         "", "300", "600"},
        {"SIP parameter", "centcfg.csv", setField(11, 7, "5070"), "centcfg.csv", RowChange::Changed, "21", "",
         "5060", "5070"},
        {"abbreviated number", "ABD.csv", setField(1, 2, "13800138001"), "ABD.csv", RowChange::Changed, "0",
         "", "13800138000", "13800138001"},
        {"portable password", "Pwd.csv", setField(1, 2, "370153"), "Pwd.csv", RowChange::Changed, "000001",
         "", "******", "******", true},
        {"trust-list address", "IPMAC.csv", setField(2, 1, "10.10.10.3"), "IPMAC.csv", RowChange::Changed,
         "2", "", "10.10.10.2", "10.10.10.3"},
        {"VPN head", "Sys.cfg", setLine("VPN_CAPS=", "VPN_CAPS=6001"), "Sys.cfg:vpn", RowChange::Added, "01",
         "", "", "6001"},
        {"direct-route class", "Sys.cfg",
         setLine("RADIO_LONG_DISTANCE_SRVCLS=", "RADIO_LONG_DISTANCE_SRVCLS=3"), "RADR.csv:classes",
         RowChange::Added, "1", "", "", "3"},
        {"host parameter", "Sys.cfg", setLine("PHONE_LEN=", "PHONE_LEN=5"), "Sys.cfg", RowChange::Changed,
         "SYSBOOT / PHONE_LEN", "", "4", "5"},
        {"account name", "Sys.cfg", setLine("USERNAME=", "USERNAME=root"), "Sys.cfg:accounts",
         RowChange::Changed, "1", "User name", "admin", "root"},
        {"voice navigation", "hivr.cfg", setLine("KEY1=", "KEY1=8002"), "hivr.cfg", RowChange::Changed, "",
         "", "KEY1=8001", "KEY1=8002"},
    };
    // Each case works on its own fresh copy of the sample. The copy is removed at the end of the
    // iteration, so the next case starts again from the sample.
    for (const Planted& c : cases) {
        SCOPED_TRACE(c.what);
        const QString copy = sampleCopy(QStringLiteral("planted"));
        QByteArray bytes = readFile(copy + c.file);
        c.plant(bytes);
        writeFile(copy + c.file, bytes);

        const auto r = diff(sample(), copy);
        // If several rows match, the last one is kept.
        const RowChange* found = nullptr;
        for (const auto& t : r.tables)
            for (const auto& row : t.rows)
                if (t.id == QLatin1String(c.table) && row.kind == c.kind &&
                    row.key.startsWith(QString::fromUtf8(c.key)))
                    found = &row;
        ASSERT_NE(found, nullptr) << listing(r);
        const TLibraryDiff::FieldChange* field = nullptr;
        // Matches the field by exact before and after texts; its title and secret flag are checked
        // afterwards.
        for (const auto& f : found->fields)
            if (f.before == QString::fromUtf8(c.before) && f.after == QString::fromUtf8(c.after)) field = &f;
        ASSERT_NE(field, nullptr) << listing(r);
        EXPECT_TRUE(field->title.contains(QString::fromUtf8(c.title))) << listing(r);
        EXPECT_EQ(field->secret, c.secret);
        // Only the planted table changed (a new route also names its group).
        for (const auto& t : r.tables)
            EXPECT_TRUE(QString::fromUtf8(c.table).startsWith(t.id.section(':', 0, 0))) << listing(r);
        QDir(copy).removeRecursively();
    }
}

// Tables are compared in the active language: the same change reads in Chinese after a switch.
TEST_F(LibraryDiffTest, TitlesAndKindsFollowTheLanguage) {
    const QString copy = sampleCopy("zh");
    QByteArray bytes = readFile(copy + "TP.csv");
    setField(1, 3, "DTMF")(bytes);
    writeFile(copy + "TP.csv", bytes);
    // Both workspaces switch to language 0 before either library is opened, so both sides are read
    // with the same strings.
    ASSERT_TRUE(ws->setLanguage(0));
    ASSERT_TRUE(other->setLanguage(0));
    const auto r = diff(sample(), copy);
    ASSERT_EQ(r.tables.size(), 1);
    // Titles, shown values and kind names all come from the workspace's string table in the active
    // language. The typed text "DTMF" is shown unchanged in either language.
    EXPECT_EQ(r.tables[0].title, ws->str(2));
    ASSERT_EQ(r.tables[0].rows.size(), 1);
    const TLibraryDiff::FieldChange* type = nullptr;
    for (const auto& f : r.tables[0].rows[0].fields)
        if (f.title == ws->str(140)) type = &f;
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->before, ws->str(131));
    EXPECT_EQ(type->after, QStringLiteral("DTMF"));
    EXPECT_EQ(TLibraryDiff::kindName(RowChange::Changed, *ws), ws->str(1142));
}
