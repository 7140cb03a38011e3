// The checks across tables: each rule on a copy of the sample library with one fixture file that
// carries the fault (tests/library/fixtures/audit/<fault>/), and the sample itself giving none.
#include "LibraryFixture.h"

#include "TFunctionTable.h"
#include "TLibraryAudit.h"
#include "TPortTable.h"
#include "TPrefixTable.h"
#include "TRadioRouteTable.h"
#include "TRouteTable.h"
#include "TSIPType_Manage.h"
#include "TSrvClassTable.h"

#include <QFile>

using LibTest::readFile;
using LibTest::writeFile;

class LibraryAuditTest : public LibraryFixture {
protected:
    void SetUp() override {
        LibraryFixture::SetUp();
        startWorkspace(1);
    }
    // The sample library with the files of fixture `fault` over it, opened.
    void openWithFault(const QString& fault) {
        const QString dir = sampleCopy(fault);
        const QString fixture = QStringLiteral(ZV_FIXTURE_DIR "/audit/") + fault;
        for (const QString& name : QDir(fixture).entryList(QDir::Files)) {
            QFile::remove(dir + name);
            ASSERT_TRUE(QFile::copy(fixture + "/" + name, dir + name)) << name.toStdString();
        }
        ASSERT_TRUE(lib().openLibFromDir(dir));
    }
    static std::string listing(const QList<TAuditFinding>& findings) {
        std::string s;
        for (const TAuditFinding& f : findings)
            s += f.table.toStdString() + " " + std::to_string(f.row) + "," + std::to_string(f.col) + " " +
                 f.message.toStdString() + "\n";
        return s;
    }
};

TEST_F(LibraryAuditTest, SampleLibraryHasNoFinding) {
    ASSERT_TRUE(lib().openLibFromDir(sample()));
    const auto findings = TLibraryAudit::run(*ws);
    EXPECT_TRUE(findings.isEmpty()) << listing(findings);
}

struct Fault {
    const char* fixture;
    const char* table;
    int row;
    const char* col; // the column's header
    TAuditFinding::Severity severity;
    const char* refTable;
    QStringList mentions;
};

// One finding per fixture: the cell that carries the fault, and a message naming both sides. The
// same fixtures hold what must stay quiet: a port without a number (not written), a radio trunk's
// service type, a blank class (written as class 1), SIP trunks sharing their account name.
TEST_F(LibraryAuditTest, EachRuleFindsTheFaultOfItsFixture) {
    const std::vector<Fault> faults = {
        {"port_in_undefined_class",
         "TP.csv",
         2,
         "Service class",
         TAuditFinding::Error,
         "Srv.csv",
         {"2", "30"}},
        {"entry_group_without_route",
         "Srv.csv",
         2,
         "Route group",
         TAuditFinding::Warning,
         "Rtn.csv",
         {"1", "2", "7"}},
        {"prefix_group_without_route",
         "OFC.csv",
         2,
         "Route group",
         TAuditFinding::Warning,
         "Rtn.csv",
         {"17951", "9"}},
        {"feature_code_taken_by_route", "Fun.csv", 14, "", TAuditFinding::Error, "Rtn.csv", {"*55", "6"}},
        {"sip_user_name_on_two_ports",
         "TP.csv",
         2,
         "VoIP user",
         TAuditFinding::Error,
         "TP.csv",
         {"8101", "port 1"}},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.fixture);
        openWithFault(QString::fromLatin1(f.fixture));
        const auto findings = TLibraryAudit::run(*ws);
        ASSERT_EQ(findings.size(), 1) << listing(findings);
        const TAuditFinding& a = findings.first();
        EXPECT_EQ(a.table, QLatin1String(f.table));
        EXPECT_EQ(a.row, f.row);
        EXPECT_EQ(a.severity, f.severity);
        EXPECT_EQ(a.refTable, QLatin1String(f.refTable));
        for (const QString& m : f.mentions)
            EXPECT_TRUE(a.message.contains(m)) << a.message.toStdString();
        if (*f.col) {
            const TStringGrid* g = a.table == "TP.csv"    ? &ws->table<TPortTable>().grid()
                                   : a.table == "Srv.csv" ? &ws->table<TSrvClassTable>().entryGrid()
                                                          : &ws->table<TPrefixTable>().grid();
            EXPECT_TRUE(g->cell(a.col, 0).contains(QLatin1String(f.col))) << g->cell(a.col, 0).toStdString();
        }
    }
}

// A route code's "X" stands for any digit; the outside-line code is meant to lead into the routes.
TEST_F(LibraryAuditTest, RouteWildcardsCollideWithEveryFeatureTheyCover) {
    openWithFault(QStringLiteral("feature_code_taken_by_route"));
    TRouteTable& rt = ws->table<TRouteTable>();
    TStringGrid& routes = rt.routeGrid();
    for (int r = 1; r < routes.rowCount(); ++r)
        if (routes.cell(rt.fieldCol(4), r) == QLatin1String("*55")) routes.setCell(rt.fieldCol(4), r, "#X");
    QStringList codes;
    for (const TAuditFinding& f : TLibraryAudit::run(*ws))
        codes << ws->table<TFunctionTable>().grid().cell(1, f.row);
    EXPECT_EQ(codes, (QStringList{"#0", "#1"}));
}

// The SIP user types are always sixteen after an open, so only a table short of rows leaves a
// port's type undefined; values outside 1..16 are the port table's own finding.
TEST_F(LibraryAuditTest, PortSipTypeMissingFromTheSipTypes) {
    ASSERT_TRUE(lib().openLibFromDir(sample()));
    ws->table<TSIPType_Manage>().AdvStringGrid_SIPType().setRowCount(9);
    setPortField(60, TPField::SIPType, QStringLiteral("12"));
    setPortField(61, TPField::SIPType, QStringLiteral("8"));
    setPortField(62, TPField::SIPType, QStringLiteral("17"));
    const auto findings = TLibraryAudit::run(*ws);
    ASSERT_EQ(findings.size(), 1) << listing(findings);
    EXPECT_EQ(findings[0].row, 60);
    EXPECT_EQ(findings[0].refTable, QStringLiteral("siptp.csv"));
    EXPECT_TRUE(findings[0].message.contains("12"));
}

// The direct-route classes of the radio routes are service classes too.
TEST_F(LibraryAuditTest, DirectRouteClassNotDefined) {
    const QString dir = sampleCopy("radio");
    QByteArray cfg = readFile(dir + "Sys.cfg");
    cfg.replace("RADIO_LONG_DISTANCE_SRVCLS=", "RADIO_LONG_DISTANCE_SRVCLS=3,,9");
    writeFile(dir + "Sys.cfg", cfg);
    ASSERT_TRUE(lib().openLibFromDir(dir));
    ASSERT_EQ(ws->table<TRadioRouteTable>().radioRouteClass(2), QStringLiteral("9"));
    const auto findings = TLibraryAudit::run(*ws);
    ASSERT_EQ(findings.size(), 1) << listing(findings);
    EXPECT_EQ(findings[0].row, 3);
    EXPECT_TRUE(findings[0].message.contains("9"));

    // The library check lists the finding once, as an error.
    QList<TLibraryProblem> problems;
    for (const TLibraryProblem& p : ws->checkLibrary())
        if (p.rule == findings[0].rule) problems << p;
    ASSERT_EQ(problems.size(), 1);
    EXPECT_EQ(problems[0].severity, TLibraryProblem::Error);
    EXPECT_EQ(problems[0].message, findings[0].message);
    // It leads to the radio-route table's classes.
    EXPECT_EQ(problems[0].table, QStringLiteral("RADR.csv"));
    EXPECT_EQ(problems[0].grid, QStringLiteral("RadioRouteClasses"));
}

// The service-class file keeps a class only with its entries: a name typed on a class without any
// is gone after a save and an open, and the check says so beforehand.
TEST_F(LibraryAuditTest, NamedClassWithoutEntriesIsLostOnSaveAndSaidSo) {
    ASSERT_TRUE(lib().openLibFromDir(sample()));
    TSrvClassTable& srv = ws->table<TSrvClassTable>();
    const TStringGrid& entries = srv.entryGrid();
    QSet<int> used;
    for (int r = 1; r < entries.rowCount(); ++r)
        if (!entries.cell(srv.fieldCol(3), r).trimmed().isEmpty())
            used.insert(entries.cell(srv.fieldCol(1), r).trimmed().toInt());
    int row = 1;
    while (row < srv.classGrid().rowCount() && used.contains(srv.classGrid().cell(0, row).toInt()))
        ++row;
    ASSERT_LT(row, srv.classGrid().rowCount()) << "every class of the sample has entries";
    const QString cls = srv.classGrid().cell(0, row);
    srv.classGrid().setCell(1, row, QStringLiteral("Night"));

    // The library check reports it once, as an error of the class grid (the audit across tables
    // does not repeat it).
    EXPECT_TRUE(TLibraryAudit::run(*ws).isEmpty()) << listing(TLibraryAudit::run(*ws));
    const QList<TLibraryProblem> problems = ws->validateLibrary();
    ASSERT_EQ(problems.size(), 1);
    EXPECT_EQ(problems[0].table, QStringLiteral("Srv.csv"));
    EXPECT_EQ(problems[0].row, row);
    EXPECT_EQ(problems[0].col, 1);
    EXPECT_TRUE(problems[0].message.contains(cls) && problems[0].message.contains("Night"))
        << problems[0].message.toStdString();

    // What the check says is what happens.
    const QString dir = sampleCopy(QStringLiteral("saved"));
    ASSERT_TRUE(lib().saveLibtoDir(dir));
    ASSERT_TRUE(lib().openLibFromDir(dir));
    EXPECT_TRUE(ws->table<TSrvClassTable>().classGrid().cell(1, row).isEmpty());
    EXPECT_TRUE(ws->validateLibrary().isEmpty());
}

// A feature code and a port number where one begins with the other: whichever is shorter is
// dialled first, so the other cannot be reached. Both directions; one finding per clash (the
// library check does not report it a second time).
TEST_F(LibraryAuditTest, FeatureCodeCollidingWithAPortNumber) {
    ASSERT_TRUE(lib().openLibFromDir(sample()));
    TFunctionTable::FunctionCode feature;
    for (const TFunctionTable::FunctionCode& f : ws->table<TFunctionTable>().functionCodes())
        if (f.row != TFunctionTable::kDigitFirstRow && f.code.trimmed().size() >= 2 && feature.row == 0)
            feature = f;
    ASSERT_GT(feature.row, 0);
    const QString code = feature.code.trimmed();
    TPortTable& ports = ws->table<TPortTable>();
    const int numberCol = ports.sysCol(TPField::telNos);
    int port = 1;
    while (port <= TPortTable::kPortCount && ports.grid().cell(numberCol, port).isEmpty())
        ++port;
    ASSERT_LE(port, TPortTable::kPortCount);

    // A number that begins with the code: that feature alone.
    ports.grid().setCell(numberCol, port, code + QStringLiteral("7"));
    auto findings = TLibraryAudit::run(*ws);
    ASSERT_EQ(findings.size(), 1) << listing(findings);
    EXPECT_EQ(findings[0].table, QStringLiteral("Fun.csv"));
    EXPECT_EQ(findings[0].row, feature.row);
    EXPECT_EQ(findings[0].refTable, QStringLiteral("TP.csv"));
    EXPECT_EQ(findings[0].severity, TAuditFinding::Error);
    EXPECT_TRUE(findings[0].message.contains(code + "7") && findings[0].message.contains(code))
        << findings[0].message.toStdString();

    // A number the code begins with: every feature that begins with it, this one among them.
    const QString shorter = code.left(code.size() - 1);
    ports.grid().setCell(numberCol, port, shorter);
    findings = TLibraryAudit::run(*ws);
    ASSERT_FALSE(findings.isEmpty());
    bool found = false;
    for (const TAuditFinding& f : findings) {
        EXPECT_EQ(f.refTable, QStringLiteral("TP.csv")) << f.message.toStdString();
        const QString other = ws->table<TFunctionTable>().grid().cell(1, f.row).trimmed();
        EXPECT_TRUE(other.startsWith(shorter)) << f.message.toStdString();
        found = found || f.row == feature.row;
    }
    EXPECT_TRUE(found) << listing(findings);
}

// The outside-line code against a port number that begins with it: once its digit is dialled the
// switch takes the line, so the port cannot be reached. Reported once, by the check across tables.
TEST_F(LibraryAuditTest, OutsideLineCodeAgainstAPortNumberIsOneFinding) {
    ASSERT_TRUE(lib().openLibFromDir(sample()));
    QString outside;
    for (const TFunctionTable::FunctionCode& f : ws->table<TFunctionTable>().functionCodes())
        if (f.row == TFunctionTable::kDigitFirstRow) outside = f.code.trimmed();
    ASSERT_FALSE(outside.isEmpty());
    TPortTable& ports = ws->table<TPortTable>();
    const int numberCol = ports.sysCol(TPField::telNos);
    ports.grid().setCell(numberCol, 1, outside + QStringLiteral("0017"));
    const auto findings = TLibraryAudit::run(*ws);
    ASSERT_EQ(findings.size(), 1) << listing(findings);
    EXPECT_EQ(findings[0].rule, QStringLiteral("feature-code-port-number-clash"));
    EXPECT_EQ(findings[0].row, TFunctionTable::kDigitFirstRow);
    EXPECT_TRUE(ws->validateLibrary().isEmpty());
}

// Programs act on a finding's rule id, not on its text: each rule names itself with its own id,
// and the check's problems carry it with their severity.
TEST_F(LibraryAuditTest, EachFindingCarriesTheStableIdOfItsRule) {
    const std::vector<std::pair<const char*, const char*>> rules = {
        {"port_in_undefined_class", "port-class-undefined"},
        {"entry_group_without_route", "class-entry-group-without-route"},
        {"prefix_group_without_route", "prefix-group-without-route"},
        {"feature_code_taken_by_route", "feature-code-route-clash"},
        {"sip_user_name_on_two_ports", "sip-user-name-reused"},
    };
    for (const auto& [fixture, rule] : rules) {
        SCOPED_TRACE(fixture);
        openWithFault(QString::fromLatin1(fixture));
        const auto findings = TLibraryAudit::run(*ws);
        ASSERT_EQ(findings.size(), 1) << listing(findings);
        EXPECT_EQ(findings.first().rule, QLatin1String(rule));
        QList<TLibraryProblem> problems;
        for (const TLibraryProblem& p : ws->checkLibrary())
            if (p.rule == QLatin1String(rule)) problems << p;
        ASSERT_EQ(problems.size(), 1);
        EXPECT_EQ(problems.first().rule, QLatin1String(rule));
        EXPECT_EQ(problems.first().severity == TLibraryProblem::Error,
                  findings.first().severity == TAuditFinding::Error);
    }
}
