// What the library check says: every finding is worded in the language of the workspace and
// names the row and the value; the program's own values pass its own check; a value the files
// hold that a person could not type is a warning, what the files cannot hold an error.
#include "ITable.h"
#include "LibraryFixture.h"
#include "TLanguage_Pack.h"
#include "TLibraryCatalogue.h"
#include "DictValueCheck.h"
#include "TPortTable.h"
#include "TSYSCFG_Manage.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

using LibTest::pickItem;
using LibTest::readFile;
using LibTest::writeFile;

namespace {

QString listing(const QList<TLibraryProblem>& problems) {
    QStringList lines;
    for (const TLibraryProblem& p : problems)
        lines << QStringLiteral("%1 %2 row %3 col %4 [%5]: %6")
                     .arg(p.severity == TLibraryProblem::Error ? "error" : "warning", p.table)
                     .arg(p.row)
                     .arg(p.col)
                     .arg(p.rule, p.message);
    return lines.join(QLatin1Char('\n'));
}

QList<TLibraryProblem> errorsOf(const QList<TLibraryProblem>& problems) {
    QList<TLibraryProblem> out;
    for (const TLibraryProblem& p : problems)
        if (p.severity == TLibraryProblem::Error) out << p;
    return out;
}

// A message that a reader gets nothing from: empty, a text the pack lacks, a place holder left.
bool raw(const QString& message) {
    static const QRegularExpression placeHolder(QStringLiteral("%[0-9s]"));
    return message.trimmed().isEmpty() || message.contains(TLanguage_Pack::nullStr()) ||
           placeHolder.match(message).hasMatch() || message.trimmed().endsWith(QLatin1Char(':'));
}

// Values a cell may hold in a file that its rule refuses, one kind each.
const char* const kJunk[] = {"zz", "-1", "99999999999", "1.2.3", "", "a b", "#*9"};

} // namespace

class CheckWording : public LibraryFixture {};

// Every rule of every cell of every table, in the three languages: whatever it refuses, the
// finding says what and names the row and the value.
TEST_F(CheckWording, EveryFindingIsWordedInEveryLanguage) {
    const QString folder = sampleCopy(QStringLiteral("site"));
    for (int lang : {0, 1, 2}) {
        startWorkspace(lang);
        for (const char* junk : kJunk) {
            ASSERT_TRUE(lib().openLibFromDir(folder)) << ui.messageTexts().join('\n').toStdString();
            for (ITable* t : ws->tables())
                for (const TGridDescriptor& g : t->describe().grids) {
                    if (!g.grid || g.grid->rowCount() < 4) continue;
                    // Row 2: every cell but the ones that make it a row; row 3: those too.
                    for (int c = 0; c < g.grid->colCount(); ++c) {
                        const bool makesRow = g.key.contains(c) || g.presence.contains(c);
                        if (!makesRow) g.grid->setCell(c, 2, QString::fromLatin1(junk));
                        if (makesRow) g.grid->setCell(c, 3, QString::fromLatin1(junk));
                    }
                }
            const QList<TLibraryProblem> found = ws->checkLibrary();
            EXPECT_FALSE(found.isEmpty()) << "lang " << lang << " junk '" << junk << "'";
            for (const TLibraryProblem& p : found) {
                EXPECT_FALSE(raw(p.message))
                    << "lang " << lang << " junk '" << junk << "': " << listing({p}).toStdString();
                if (p.row > 0 && !p.table.isEmpty()) {
                    EXPECT_FALSE(p.key.isEmpty()) << listing({p}).toStdString();
                    EXPECT_TRUE(p.message.contains(p.key)) << listing({p}).toStdString();
                }
            }
        }
    }
}

// The host parameters sys.cfg does not hold: the page shows a stand-in the save never writes, so
// it is nothing the library is to be blamed for; a value it does hold that the dictionary refuses
// is named with the parameter's key, the value and what the parameter takes.
TEST_F(CheckWording, HostParametersMissingFromSysCfgAreNoFinding) {
    startWorkspace(1);
    const QString folder = sampleCopy(QStringLiteral("bare"));
    // A sys.cfg with its library sections but none of the host parameters' keys.
    writeFile(folder + QStringLiteral("Sys.cfg"), QByteArray("[VERSION]\r\nVersion=3\r\n"));
    ASSERT_TRUE(lib().openLibFromDir(folder)) << ui.messageTexts().join('\n').toStdString();
    QList<TLibraryProblem> found;
    for (const TLibraryProblem& p : ws->checkLibrary())
        if (p.table == QLatin1String("Sys.cfg")) found << p;
    EXPECT_TRUE(found.isEmpty()) << listing(found).toStdString();

    // A value sys.cfg holds and the dictionary refuses.
    TStringGrid& list = ws->table<TSYSCFG_Manage>().AdvStringGrid_SysCfg();
    int ipRow = -1;
    for (int r = 1; r < list.rowCount() && ipRow < 0; ++r)
        if (list.cell(DictValueCheck::ColDataType, r) == QLatin1String("IP")) ipRow = r;
    ASSERT_GT(ipRow, 0);
    const QString section = list.cell(DictValueCheck::ColMode, ipRow);
    const QString key = list.cell(DictValueCheck::ColCommand, ipRow);
    writeFile(folder + QStringLiteral("Sys.cfg"),
              QStringLiteral("[VERSION]\r\nVersion=3\r\n[%1]\r\n%2=300.1.1.1\r\n").arg(section, key).toUtf8());
    ASSERT_TRUE(lib().openLibFromDir(folder));
    found.clear();
    for (const TLibraryProblem& p : ws->checkLibrary())
        if (p.table == QLatin1String("Sys.cfg")) found << p;
    ASSERT_EQ(found.size(), 1) << listing(found).toStdString();
    EXPECT_EQ(found[0].severity, TLibraryProblem::Warning) << "sys.cfg holds it: the user mends it";
    EXPECT_TRUE(found[0].message.contains(key)) << found[0].message.toStdString();
    EXPECT_TRUE(found[0].message.contains(QStringLiteral("300.1.1.1"))) << found[0].message.toStdString();
    EXPECT_TRUE(found[0].message.contains(QStringLiteral("IPv4"))) << found[0].message.toStdString();
}

// The program's own values pass its own check: the tables as a start initialises them, a library
// of only the mandatory files, the sample without any optional file, and a port given each type.
TEST_F(CheckWording, TheProgramsOwnValuesPassItsCheck) {
    startWorkspace(1);
    EXPECT_TRUE(errorsOf(ws->checkLibrary()).isEmpty()) << listing(ws->checkLibrary()).toStdString();

    // Written into a slot folder and opened again, the initialised tables are still no error.
    const QString empty = data(QStringLiteral("lib_d/"));
    QDir().mkpath(empty);
    ASSERT_TRUE(lib().saveLib(QStringLiteral("lib_d"))) << ui.messageTexts().join('\n').toStdString();
    ASSERT_TRUE(lib().openLibFromDir(empty)) << ui.messageTexts().join('\n').toStdString();
    EXPECT_TRUE(errorsOf(ws->checkLibrary()).isEmpty()) << listing(ws->checkLibrary()).toStdString();

    // The sample without its optional files: the program fills them in.
    const QString noOptional = sampleCopy(QStringLiteral("mandatory"));
    QStringList mandatory;
    for (const TLibraryFileRow& r : catalogue().rows())
        if (r.folderMissing == TLibraryFileRow::Missing::Mandatory) mandatory << QString::fromLatin1(r.saveName);
    for (const TLibraryFileRow& r : catalogue().rows())
        if (!mandatory.contains(QString::fromLatin1(r.saveName)))
            QFile::remove(noOptional + QString::fromLatin1(r.saveName));
    ASSERT_TRUE(lib().openLibFromDir(noOptional)) << ui.messageTexts().join('\n').toStdString();
    EXPECT_TRUE(errorsOf(ws->checkLibrary()).isEmpty()) << listing(ws->checkLibrary()).toStdString();

    // Only the mandatory files, each as the program writes an empty table, and a sys.cfg without
    // the host parameters.
    const QString bare = tmp(QStringLiteral("bare/"));
    QDir().mkpath(bare);
    for (const TLibraryFileRow& r : catalogue().rows())
        if (r.folderMissing == TLibraryFileRow::Missing::Mandatory) {
            const QString name = QString::fromLatin1(r.saveName);
            QFile::copy(empty + name, bare + name);
        }
    writeFile(bare + QStringLiteral("Sys.cfg"), QByteArray("[VERSION]\r\nVersion=1\r\n"));
    ASSERT_TRUE(lib().openLibFromDir(bare)) << ui.messageTexts().join('\n').toStdString();
    EXPECT_TRUE(errorsOf(ws->checkLibrary()).isEmpty()) << listing(ws->checkLibrary()).toStdString();

    // Each port type picked on an empty port of a library with its service classes, with the
    // defaults the pick fills in.
    ASSERT_TRUE(lib().openLibFromDir(noOptional));
    TPortTable& ports = ws->table<TPortTable>();
    const QStringList types = ports.AdvStringGrid1GetEditorType(1, 200).items;
    ASSERT_FALSE(types.isEmpty());
    for (int i = 0; i < types.size(); ++i) {
        const int row = 200 + i;
        ASSERT_TRUE(pickItem(ports.grid(), 1, row, i)) << types[i].toStdString();
    }
    QList<TLibraryProblem> portErrors;
    for (const TLibraryProblem& p : errorsOf(ws->checkLibrary()))
        if (p.table == QLatin1String("TP.csv") && p.row >= 200 && p.row < 200 + types.size() &&
            p.rule != QLatin1String("row-not-saved"))
            portErrors << p;
    EXPECT_TRUE(portErrors.isEmpty()) << listing(portErrors).toStdString();
}

// A value the port file holds that the grid refuses when typed (an empty pick-up group, written
// by older versions and kept by the switch) is a warning naming the rule; a value the file cannot
// hold is an error.
TEST_F(CheckWording, SeverityFollowsWhatTheFileCanHold) {
    startWorkspace(1);
    const QString folder = sampleCopy(QStringLiteral("site"));
    ASSERT_TRUE(lib().openLibFromDir(folder));
    TPortTable& ports = ws->table<TPortTable>();
    int alu = -1;
    for (int r = 1; r < ports.grid().rowCount() && alu < 0; ++r)
        if (ports.vocabulary().typeCode(ports.grid().cell(1, r)) == TPType::ALU) alu = r;
    ASSERT_GT(alu, 0);
    const int pickup = ports.sysCol(TPField::insteadAnsGrp);
    ports.grid().setCell(pickup, alu, QString());
    QList<TLibraryProblem> found;
    for (const TLibraryProblem& p : ws->checkLibrary())
        if (p.table == QLatin1String("TP.csv") && p.row == alu && p.col == pickup) found << p;
    ASSERT_EQ(found.size(), 1) << listing(ws->checkLibrary()).toStdString();
    EXPECT_EQ(found[0].severity, TLibraryProblem::Warning);
    EXPECT_EQ(found[0].rule, QStringLiteral("cell-refused"));
    EXPECT_TRUE(found[0].message.contains(QStringLiteral("256"))) << found[0].message.toStdString();

    ports.grid().setCell(pickup, alu, QStringLiteral("1,2"));
    found.clear();
    for (const TLibraryProblem& p : ws->checkLibrary())
        if (p.table == QLatin1String("TP.csv") && p.row == alu && p.col == pickup) found << p;
    // The cell's rule and the row the file cannot carry: both errors.
    ASSERT_FALSE(found.isEmpty());
    bool unwritable = false;
    for (const TLibraryProblem& p : found) {
        EXPECT_EQ(p.severity, TLibraryProblem::Error) << listing({p}).toStdString();
        unwritable = unwritable || p.rule == QLatin1String("cell-unwritable");
    }
    EXPECT_TRUE(unwritable) << listing(found).toStdString();
}
