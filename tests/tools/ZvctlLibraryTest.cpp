// zvctl's library commands, run as the program they are: exit status, stderr, stdout and files.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include "TestFiles.h"
#include "ZvctlProgramFolder.h"

#include <gtest/gtest.h>
#include <zip.h>

namespace {

using TestFiles::copyDir;

using TestFiles::readFile;

// Truncates before writing, so the file holds exactly `bytes`. On an open failure the ASSERT
// returns from this helper only, and the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The outcome of one zvctl run. `exit` stays -1 unless the process ended normally, so a crash can
// never pass for a status the tool chose.
struct Result {
    int exit = -1;
    QByteArray out;
    QByteArray err;
};

class Zvctl : public ZvctlProgramFolder {
protected:
    // Each call runs the built zvctl against this test's own program folder, by prepending
    // `--program-dir <program()>`. `args` is taken by value so these prepends never reach the
    // caller's list.
    Result run(QStringList args) {
        args.prepend(program());
        args.prepend(QStringLiteral("--program-dir"));
        QProcess p;
        p.start(QStringLiteral(ZV_PROGRAM_DIR "/zvctl"), args);
        // A timeout after 60 s fails the test, but the output read so far is still returned.
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
                p.readAllStandardError()};
    }

    // The rows of `zvctl --json catalogue`, one object per library file row.
    QList<QJsonObject> catalogue() {
        // The JSON output has one object per line. Splitting "a\nb\n" on '\n' gives "a", "b" and
        // an empty tail, and the empty tail is skipped.
        const Result r = run({"--json", "catalogue"});
        EXPECT_EQ(r.exit, 0) << r.err.toStdString();
        QList<QJsonObject> rows;
        for (const QByteArray& line : r.out.split('\n'))
            if (!line.isEmpty()) rows << QJsonDocument::fromJson(line).object();
        return rows;
    }
    // The distinct files of a library, by the names a save writes.
    QStringList libraryFiles() {
        // Several rows can name one file, so names are kept once each, in the order they were
        // first seen.
        QStringList files;
        for (const QJsonObject& o : catalogue())
            if (!files.contains(o.value(QStringLiteral("file")).toString()))
                files << o.value(QStringLiteral("file")).toString();
        return files;
    }

    // Compares only the top-level files: the same sorted name lists, then byte-equal contents.
    // SCOPED_TRACE puts the file's name on any mismatch.
    static void expectSameFiles(const QString& a, const QString& b) {
        const QStringList files = QDir(a).entryList(QDir::Files, QDir::Name);
        EXPECT_EQ(files, QDir(b).entryList(QDir::Files, QDir::Name));
        for (const QString& f : files) {
            SCOPED_TRACE(f.toStdString());
            EXPECT_EQ(readFile(a + QStringLiteral("/") + f), readFile(b + QStringLiteral("/") + f));
        }
    }
};

TEST_F(Zvctl, ConvertOfTheSampleIsByteIdenticalOnTheSecondPass) {
    // The first pass reads the installed sample. The second pass reads what the first one wrote,
    // so equal outputs show a conversion leaves its own output unchanged.
    const Result first = run({"--lang", "0", "convert", sample(), tmp("first")});
    ASSERT_EQ(first.exit, 0) << first.err.toStdString();
    const Result second = run({"--lang", "0", "convert", tmp("first"), tmp("second")});
    ASSERT_EQ(second.exit, 0) << second.err.toStdString();
    expectSameFiles(tmp("first"), tmp("second"));
    // A conversion writes one file per distinct file name the catalogue lists, no more.
    EXPECT_EQ(QDir(tmp("second")).entryList(QDir::Files).size(), libraryFiles().size());
    // The installed sample is already in the form the manager writes.
    expectSameFiles(sample(), tmp("first"));
}

// `zvctl catalogue` lists the library's files as the tables name them: the sample holds exactly
// those files, the JSON fields are the same in every language, and the plain lines are worded.
TEST_F(Zvctl, CatalogueListsTheFilesOfTheSampleWhereTheSwitchKeepsThem) {
    const QList<QJsonObject> rows = catalogue();
    ASSERT_FALSE(rows.isEmpty());
    // Both lists are ordered without regard to case, so mixed capitals such as "TP.csv" and
    // "Sys.cfg" sort the same way on each side.
    QStringList sampleFiles = QDir(sample()).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    QStringList listed = libraryFiles();
    listed.sort(Qt::CaseInsensitive);
    EXPECT_EQ(listed, sampleFiles);
    QMap<QString, QString> where;
    for (const QJsonObject& o : rows) {
        EXPECT_FALSE(o.value(QStringLiteral("table")).toString().isEmpty());
        const QString onSwitch = o.value(QStringLiteral("onSwitch")).toString();
        // `sent` must be true exactly when `onSwitch` names a place, not "none".
        EXPECT_EQ(o.value(QStringLiteral("sent")).toBool(), onSwitch != QLatin1String("none"));
        // When a file has several rows, the last row's place wins in the map.
        if (onSwitch != QLatin1String("none")) where[o.value(QStringLiteral("file")).toString()] = onSwitch;
    }
    // The port file first, in the slot's folder; sys.cfg shared by every slot.
    EXPECT_EQ(rows.first().value(QStringLiteral("file")).toString(), QStringLiteral("TP.csv"));
    EXPECT_EQ(where.value(QStringLiteral("TP.csv")), QStringLiteral("slot"));
    EXPECT_EQ(where.value(QStringLiteral("Sys.cfg")), QStringLiteral("shared"));

    // The JSON fields must not change with the language; only the plain lines are translated.
    EXPECT_EQ(run({"--lang", "0", "--json", "catalogue"}).out, run({"--lang", "1", "--json", "catalogue"}).out);
    const Result english = run({"--lang", "1", "catalogue"});
    ASSERT_EQ(english.exit, 0) << english.err.toStdString();
    // The plain listing prints one line per catalogue row.
    EXPECT_EQ(english.out.count('\n'), rows.size());
    EXPECT_TRUE(english.out.startsWith("TP.csv (table ports): sent to the switch, in the slot's folder, archived\n"))
        << english.out.toStdString();
    const Result chinese = run({"--lang", "0", "catalogue"});
    // Language 0 must not fall back to the English wording.
    EXPECT_FALSE(chinese.out.contains("switch")) << chinese.out.toStdString();
}

TEST_F(Zvctl, ExportThenImportGivesTheSameLibrary) {
    const QString archive = tmp("site.ipzip");
    // Round trip: the sample is exported to an archive and imported into a fresh folder, which
    // must match the sample file for file.
    Result r = run({"--lang", "0", "export", sample(), archive});
    ASSERT_EQ(r.exit, 0) << r.err.toStdString();
    r = run({"--lang", "0", "import", archive, tmp("imported")});
    ASSERT_EQ(r.exit, 0) << r.err.toStdString();
    expectSameFiles(sample(), tmp("imported"));
}

TEST_F(Zvctl, MissingMandatoryFileFailsWithTheMessageOnStderr) {
    copyDir(sample(), tmp("broken"));
    // Rtn.csv is mandatory, so removing it must stop both commands.
    ASSERT_TRUE(QFile::remove(tmp("broken/Rtn.csv")));
    for (const char* command : {"check", "convert"}) {
        SCOPED_TRACE(command);
        QStringList args{"--lang", "1", QString::fromLatin1(command), tmp("broken")};
        // Only convert takes a destination. For check, tmp("out") is never passed, and the
        // `exists` expectation simply holds.
        if (QLatin1String(command) == QLatin1String("convert")) args << tmp("out");
        const Result r = run(args);
        EXPECT_EQ(r.exit, 1);
        // The message names the file in lower case, whatever case the folder uses.
        EXPECT_TRUE(r.err.contains("the route file (rtn.csv) is missing")) << r.err.toStdString();
        EXPECT_FALSE(QDir(tmp("out")).exists());
    }
}

TEST_F(Zvctl, CheckListsEveryProblemAndExitsOneOnlyForErrors) {
    copyDir(sample(), tmp("clash"));
    // A short code that clashes with the extension 8001, and a function code that does too.
    QByteArray abd = readFile(tmp("clash/ABD.csv"));
    // The row ends in CRLF to match the rest of the file.
    abd.append("4,800,13900000000\r\n");
    writeFile(tmp("clash/ABD.csv"), abd);

    Result r = run({"--lang", "1", "check", tmp("clash")});
    EXPECT_EQ(r.exit, 1) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("ABD.csv row ")) << r.out.toStdString();

    r = run({"--lang", "1", "--json", "check", tmp("clash")});
    EXPECT_EQ(r.exit, 1);
    // With --json, every line but the last is one finding, and the last is the summary object.
    // `trimmed` drops the final newline so no empty line is split off.
    const QList<QByteArray> lines = r.out.trimmed().split('\n');
    ASSERT_GE(lines.size(), 2);
    bool abdProblem = false;
    int errors = 0;
    // The summary line is left out here and checked on its own below.
    for (const QByteArray& line : lines.mid(0, lines.size() - 1)) {
        QJsonParseError error;
        const QJsonObject o = QJsonDocument::fromJson(line, &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        // Programs act on the severity and the rule, never on the text.
        const QString severity = o.value(QStringLiteral("severity")).toString();
        EXPECT_TRUE(severity == QLatin1String("error") || severity == QLatin1String("warning"))
            << line.toStdString();
        EXPECT_FALSE(o.value(QStringLiteral("rule")).toString().isEmpty()) << line.toStdString();
        // A bool adds 1 for each error and 0 for each warning.
        errors += severity == QLatin1String("error");
        if (o.value(QStringLiteral("table")).toString() == QLatin1String("ABD.csv")) {
            abdProblem = true;
            EXPECT_EQ(severity, QStringLiteral("error"));
            // The grid of the cell, as the window names its view.
            EXPECT_EQ(o.value(QStringLiteral("grid")).toString(), QStringLiteral("AdvStringGrid_ABD"));
        }
    }
    EXPECT_TRUE(abdProblem);
    const QJsonObject result = QJsonDocument::fromJson(lines.last()).object();
    EXPECT_EQ(result.value(QStringLiteral("type")).toString(), QStringLiteral("result"));
    EXPECT_FALSE(result.value(QStringLiteral("ok")).toBool());
    EXPECT_EQ(result.value(QStringLiteral("exit")).toInt(), 1);
    // `problems` counts every finding line, warnings included; `errors` counts only the errors.
    EXPECT_EQ(result.value(QStringLiteral("problems")).toInt(), lines.size() - 1);
    EXPECT_EQ(result.value(QStringLiteral("errors")).toInt(), errors);

    // Warnings alone (a service-class entry naming a route group without routes) pass.
    copyDir(sample(), tmp("warned"));
    QByteArray rtn = readFile(tmp("warned/Rtn.csv"));
    QList<QByteArray> kept;
    // Splitting on '\n' leaves each line's '\r', so the join restores CRLF. For example,
    // "a\r\nb\r\n" splits into "a\r", "b\r" and "", and joins back to "a\r\nb\r\n".
    for (const QByteArray& line : rtn.split('\n'))
        if (!line.contains(",2,")) kept << line; // the routes of group 2 (and nothing else here)
    writeFile(tmp("warned/Rtn.csv"), kept.join('\n'));
    r = run({"--lang", "1", "--json", "check", tmp("warned")});
    EXPECT_EQ(r.exit, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("\"rule\":\"class-entry-group-without-route\"")) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains("\"severity\":\"error\"")) << r.out.toStdString();

    // The untouched sample must be clean, with the single plain line "no problems".
    r = run({"--lang", "1", "check", sample()});
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(r.out.trimmed(), QByteArray("no problems"));
}

// Libraries that fail the check, each named for the fault it carries.
struct BrokenLibrary {
    // Used both as the scratch folder name and as the test case's name.
    const char* name;
    const char* file;
    QByteArray from, to;     // the first occurrence is replaced
    const char* rule;        // the rule id the check names
    const char* stderrNames; // what the refusal names
};

// gtest names a case by its fixture.
void PrintTo(const BrokenLibrary& b, std::ostream* os) {
    *os << b.name;
}

// In the first case `from` and `to` are equal: `from` only finds port 1's line, and broken() edits
// that line's fields itself.
const BrokenLibrary kBroken[] = {
    {"port_class_undefined", "TP.csv", "\r\n1,8001,", "\r\n1,8001,", "port-class-undefined",
     "service class 63"},
    {"route_number_not_a_number", "Rtn.csv", "\r\n2,1,", "\r\nx,1,", "load-incomplete", "Rtn.csv"},
};

class ZvctlBroken : public Zvctl, public ::testing::WithParamInterface<BrokenLibrary> {
protected:
    // Copies the sample into a folder named for the case and changes the first occurrence of
    // `from` in the one file.
    QString broken() {
        const BrokenLibrary& b = GetParam();
        const QString dir = tmp(QString::fromLatin1(b.name));
        copyDir(sample(), dir);
        const QString file = dir + QStringLiteral("/") + QLatin1String(b.file);
        QByteArray bytes = readFile(file);
        const int at = bytes.indexOf(b.from);
        EXPECT_GE(at, 0);
        if (QLatin1String(b.rule) == QLatin1String("port-class-undefined")) {
            // The port's service class (the fifth field) becomes one no service class defines.
            const int lineEnd = bytes.indexOf("\r\n", at + 2);
            QList<QByteArray> fields = bytes.mid(at + 2, lineEnd - at - 2).split(',');
            fields[4] = "63";
            bytes = bytes.left(at + 2) + fields.join(',') + bytes.mid(lineEnd);
        } else {
            // For example, "\r\n2,1," becomes "\r\nx,1,", so the route number is no longer a
            // number.
            bytes.replace(at, b.from.size(), b.to);
        }
        writeFile(file, bytes);
        return dir;
    }
};

TEST_P(ZvctlBroken, CheckFailsAndWritesAreRefusedUnlessForced) {
    const BrokenLibrary& b = GetParam();
    const QString dir = broken();
    Result r = run({"--lang", "1", "--json", "check", dir});
    EXPECT_EQ(r.exit, 1) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QByteArray("\"rule\":\"") + b.rule + "\"")) << r.out.toStdString();

    // Both commands share these two paths, so each refused write must leave both of them absent.
    const QString out = tmp(QStringLiteral("out"));
    const QString archive = tmp(QStringLiteral("out.ipzip"));
    const QList<QStringList> writes = {{"convert", dir, out}, {"export", dir, archive}};
    for (const QStringList& w : writes) {
        SCOPED_TRACE(w.first().toStdString());
        // Without --json, the refusal and what it names go to stderr.
        r = run(QStringList{"--lang", "1"} + w);
        EXPECT_EQ(r.exit, 1);
        EXPECT_TRUE(r.err.contains("The library check found errors")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(b.stderrNames)) << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(out));
        EXPECT_FALSE(QFileInfo::exists(archive));

        // With --json, the error findings and a summary with "ok":false go to stdout.
        r = run(QStringList{"--lang", "1", "--json"} + w);
        EXPECT_EQ(r.exit, 1);
        EXPECT_TRUE(r.out.contains("\"severity\":\"error\"")) << r.out.toStdString();
        EXPECT_TRUE(r.out.contains("\"ok\":false")) << r.out.toStdString();
    }
    // --force writes what was read, as before.
    EXPECT_EQ(run({"--lang", "1", "convert", "--force", dir, out}).exit, 0);
    EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("/TP.csv")));
    EXPECT_EQ(run({"--lang", "1", "--force", "export", dir, archive}).exit, 0);
    EXPECT_TRUE(QFileInfo::exists(archive));
    // The flag belongs to the commands that write.
    EXPECT_EQ(run({"--force", "check", dir}).exit, 2);
}

// Names each case by `name`, so a failure shows which broken library it came from.
INSTANTIATE_TEST_SUITE_P(Libraries, ZvctlBroken, ::testing::ValuesIn(kBroken),
                         [](const ::testing::TestParamInfo<BrokenLibrary>& i) {
                             return std::string(i.param.name);
                         });

TEST_F(Zvctl, DiffRefusesASideThatDidNotLoadCleanly) {
    copyDir(sample(), tmp("damaged"));
    QByteArray rtn = readFile(tmp("damaged/Rtn.csv"));
    const int at = rtn.indexOf("\r\n2,1,");
    ASSERT_GE(at, 0);
    // Exactly 5 bytes, "\r\n2,1", are replaced by "\r\nx,1", so the comma after them and the rest
    // of the line stay in place.
    rtn.replace(at, 5, "\r\nx,1");
    writeFile(tmp("damaged/Rtn.csv"), rtn);
    // The archive holds the damaged file as it is (an export would write what could be read).
    int code = 0;
    // The archive is built directly with libzip. Each file in the folder is added under its bare
    // name, read whole (offset 0, length -1).
    zip_t* za =
        zip_open(QFile::encodeName(tmp("damaged.ipzip")).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(za, nullptr);
    for (const QString& f : QDir(tmp("damaged")).entryList(QDir::Files))
        zip_file_add(za, f.toUtf8().constData(),
                     zip_source_file(za, QFile::encodeName(tmp("damaged/") + f).constData(), 0, -1), 0);
    // zip_close writes the archive. A nonzero result means no usable archive exists.
    ASSERT_EQ(zip_close(za), 0);

    // Either side, folder or archive: nothing is listed, the read error is named with its line.
    const QList<QStringList> cases = {
        {sample(), tmp("damaged")}, {tmp("damaged"), sample()}, {sample(), tmp("damaged.ipzip")}};
    for (const QStringList& sides : cases) {
        SCOPED_TRACE(sides.join(QLatin1Char(' ')).toStdString());
        Result r = run(QStringList{"--lang", "1", "diff"} + sides);
        // Status 7 is expected whether the damaged side comes first, comes second or is an
        // archive.
        EXPECT_EQ(r.exit, 7);
        EXPECT_TRUE(r.err.contains("did not load cleanly")) << r.err.toStdString();
        // The damaged line is the file's third line, and the error must name both the file and the
        // line.
        EXPECT_TRUE(r.err.contains("Rtn.csv") && r.err.contains("line 3")) << r.err.toStdString();
        EXPECT_FALSE(r.out.contains("removed")) << r.out.toStdString();

        r = run(QStringList{"--lang", "1", "--json", "diff"} + sides);
        EXPECT_EQ(r.exit, 7);
        // With --json, the only output is the summary line, which carries the code "file". No
        // differences are listed.
        const QList<QByteArray> lines = r.out.trimmed().split('\n');
        ASSERT_EQ(lines.size(), 1) << r.out.toStdString();
        const QJsonObject result = QJsonDocument::fromJson(lines.first()).object();
        EXPECT_EQ(result.value(QStringLiteral("type")).toString(), QStringLiteral("result"));
        EXPECT_FALSE(result.value(QStringLiteral("ok")).toBool());
        EXPECT_EQ(result.value(QStringLiteral("exit")).toInt(), 7);
        EXPECT_EQ(result.value(QStringLiteral("code")).toString(), QStringLiteral("file"));
    }
}

// summary counts what a comparison matches; textconv shows the same rows with titles, also under
// the temporary names git uses, and anything it cannot read as a table as it is.
TEST_F(Zvctl, SummaryAndTextconvShowTheRowsOfTheLibrary) {
    const QByteArray tp = readFile(sample() + QStringLiteral("/TP.csv"));
    // Rows are the lines minus the header. For example, "h\r\n1\r\n2\r\n" trims to three lines,
    // which gives 2 ports.
    const int ports = int(tp.trimmed().split('\n').size()) - 1;

    Result r = run({"--lang", "1", "--json", "summary", sample()});
    ASSERT_EQ(r.exit, 0) << r.err.toStdString();
    // The summary is the last JSON line, and it counts rows per file.
    const QJsonObject result = QJsonDocument::fromJson(r.out.trimmed().split('\n').last()).object();
    EXPECT_EQ(result.value(QStringLiteral("rows")).toObject().value(QStringLiteral("TP.csv")).toInt(), ports)
        << r.out.toStdString();
    EXPECT_TRUE(result.value(QStringLiteral("version")).isDouble());

    // The prefix gives the file a name like git's temporary copies. textconv must still show its
    // port rows.
    writeFile(tmp("Xy12Zq_TP.csv"), tp);
    r = run({"--lang", "1", "textconv", tmp("Xy12Zq_TP.csv")});
    ASSERT_EQ(r.exit, 0) << r.err.toStdString();
    const QList<QByteArray> lines = r.out.split('\n');
    int portLines = 0;
    for (const QByteArray& l : lines)
        portLines += l.startsWith("Port ");
    EXPECT_EQ(portLines, ports) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("Port 1  ") && r.out.contains("  Number=8001  ")) << r.out.toStdString();

    // A file shows every table part it holds, whichever table owns it: sys.cfg also the radio
    // routes' direct-route classes, the radio-route file only its routes.
    const auto sections = [&](const char* file) {
        // Collects, from each "# " heading, the text inside its last parentheses. For example, "#
        // … (Sys.cfg:vpn)" gives "Sys.cfg:vpn", since chopped(1) drops the ')'.
        const Result t =
            run({"--lang", "1", "textconv", sample() + QStringLiteral("/") + QLatin1String(file)});
        EXPECT_EQ(t.exit, 0) << t.err.toStdString();
        QStringList ids;
        for (const QByteArray& l : t.out.split('\n'))
            if (l.startsWith("# ")) ids << QString::fromUtf8(l.mid(l.lastIndexOf('(') + 1)).chopped(1);
        return ids.join(QLatin1Char(' ')).toStdString();
    };
    // Sys.cfg shows four parts, in this order, one of them owned by RADR.csv.
    EXPECT_EQ(sections("Sys.cfg"), "RADR.csv:classes Sys.cfg:vpn Sys.cfg:accounts Sys.cfg");
    EXPECT_EQ(sections("RADR.csv"), "RADR.csv");

    // Not a library file, or not readable whole: the bytes as they are.
    const QList<std::pair<QString, QByteArray>> raw = {
        {tmp("notes.txt"), "just notes\n"},
        {tmp("Ab34Cd_Rtn.csv"), "RouteID_001,RouteGrpID_002,RouteGrpName_003,RouteCode_004\r\nx,1,,9\r\n"}};
    // Neither file can be shown as a table: one is not a library file, and the other has a route
    // number "x". Each must come back byte for byte, still with status 0.
    for (const auto& [path, bytes] : raw) {
        SCOPED_TRACE(path.toStdString());
        writeFile(path, bytes);
        r = run({"--lang", "1", "textconv", path});
        EXPECT_EQ(r.exit, 0);
        EXPECT_EQ(r.out, bytes);
    }
}

TEST_F(Zvctl, UsageErrorsExitWithStatusTwo) {
    // The cases are: no arguments, check without a folder, convert without a destination, a
    // language outside 0 and 1, an unknown option and an unknown command.
    const QList<QStringList> cases = {{},
                                      {"check"},
                                      {"convert", sample()},
                                      {"--lang", "7", "check", sample()},
                                      {"--no-such-option", "check", sample()},
                                      {"frobnicate"}};
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(run(args).exit, 2);
    }
}

TEST_F(Zvctl, ImportOfAHostileArchiveFailsAndWritesNothing) {
    const QString archive = tmp("hostile.ipzip");
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(za, nullptr);
    static const char payload[] = "owned";
    // `sizeof payload - 1` leaves out the string's terminating NUL. Because the buffer is static,
    // it outlives zip_close, which reads it.
    zip_file_add(za, "../../escaped.txt", zip_source_buffer(za, payload, sizeof payload - 1, 0), 0);
    ASSERT_EQ(zip_close(za), 0);

    const Result r = run({"--lang", "1", "import", archive, tmp("dst")});
    // The import must fail with status 7, name the bad entry and create no destination.
    EXPECT_EQ(r.exit, 7);
    EXPECT_TRUE(r.err.contains("../../escaped.txt")) << r.err.toStdString();
    EXPECT_FALSE(QDir(tmp("dst")).exists());
    // Nothing may land beside the program folder or the scratch area.
    EXPECT_FALSE(QFile::exists(program() + QStringLiteral("escaped.txt")));
    EXPECT_FALSE(QFile::exists(tmp("escaped.txt")));

    writeFile(tmp("garbage.ipzip"), "not a zip at all");
    // An archive that is not a zip and one that does not exist also fail with status 7, under the
    // default language.
    EXPECT_EQ(run({"import", tmp("garbage.ipzip"), tmp("dst")}).exit, 7);
    EXPECT_EQ(run({"import", tmp("missing.ipzip"), tmp("dst")}).exit, 7);
}

} // namespace
