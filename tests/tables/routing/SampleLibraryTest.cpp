/*
 * Reads each routing file of the installed sample library into its table and writes it to a
 * scratch path. It then compares the copy line for line with the source, reread through a
 * case-insensitive name lookup in the library code page. Afterwards it checks that no message was
 * shown and that no table's validateAll reports a problem. The route and service-class tables are
 * initialised first, and the class table is given the route table. The loads run in array order,
 * so the route file is read before the service-class file. If the library directory is absent, the
 * test is skipped rather than failed.
 */
#include "TFunctionTable.h"
#include "TPrefixTable.h"
#include "TRadioRouteTable.h"
#include "TRouteTable.h"
#include "TSkipTable.h"
#include "TSrvClassTable.h"
#include "TableTestEnv.h"

#include "FileNames.h"

#include <QDir>

#include <functional>

namespace {

// The routing files of the installed sample library read without complaint, pass every rule and
// are written back line for line.
TEST(SampleLibrary, RoutingFilesReadCleanAndWriteBackUnchanged) {
    const QString lib = QStringLiteral(ZV_SOURCE_DIR "/install/Data/local_libA/");
    if (!QDir(lib).exists()) GTEST_SKIP() << "no sample library";
    TableTestEnv env;
    TRouteTable routes(env.ctx);
    TSrvClassTable classes(env.ctx, &routes);
    TSkipTable skip(env.ctx);
    TPrefixTable prefixes(env.ctx);
    TRadioRouteTable radio(env.ctx);
    TFunctionTable functions(env.ctx);
    ASSERT_TRUE(routes.RtnInit_TeButtonClick());
    ASSERT_TRUE(classes.SrvInit_TeButtonClick());

    // Each entry pairs a file name with its table's reader and writer; the lambdas capture the
    // tables by reference, so the table that reads is the one that writes.
    struct File {
        const char* name;
        std::function<bool(const QString&)> load, save;
    } files[] = {
        {"rtn.csv", [&](const QString& p) { return routes.RTN_LoadCsv(p); },
         [&](const QString& p) { return routes.saveCsv(p); }},
        {"srv.csv", [&](const QString& p) { return classes.SRV_LoadCsv(p); },
         [&](const QString& p) { return classes.saveCsv(p); }},
        {"skip.csv", [&](const QString& p) { return skip.SKIP_LoadCsv(p); },
         [&](const QString& p) { return skip.Skip_Save2Csv(p); }},
        {"ofc.csv", [&](const QString& p) { return prefixes.OFC_LoadCsv(p); },
         [&](const QString& p) { return prefixes.OFC_save2Csv(p); }},
        {"radr.csv", [&](const QString& p) { return radio.RADR_LoadCsv(p); },
         [&](const QString& p) { return radio.RADR_Save2Csv(p); }},
        {"fun.csv", [&](const QString& p) { return functions.FUN_LoadCsv(p); },
         [&](const QString& p) { return functions.saveCsv(p); }},
    };
    for (const File& f : files) {
        const QString source = lib + f.name; // looked up without regard to case
        ASSERT_TRUE(f.load(source)) << f.name;
        const QString copy = env.path(f.name);
        ASSERT_TRUE(f.save(copy)) << f.name;
        // The source is reread independently of the table, so the comparison is against the file
        // as stored rather than against what the table kept.
        QStringList original;
        ASSERT_TRUE(
            TextFile::readLines(FileNames::findNoCase(lib, f.name), TextFile::libraryCodePage(), original));
        if (QString(f.name) == "ofc.csv")
            original[0] = env.s(429); // the header is written from the language pack
        // The skip table's written header comes from the table itself, so the first expected line
        // is replaced with the first line it produces.
        if (QString(f.name) == "skip.csv") original[0] = skip.Skip_Lines().first();
        EXPECT_EQ(env.read(copy), original) << f.name;
    }
    // Messages are checked once after all six files, so a complaint raised by any load fails here
    // and prints its text.
    EXPECT_TRUE(env.ui.messages.isEmpty()) << env.ui.messageTexts().join("\n").toStdString();
    EXPECT_TRUE(routes.validateAll().isEmpty());
    EXPECT_TRUE(classes.validateAll().isEmpty());
    EXPECT_TRUE(skip.validateAll().isEmpty());
    EXPECT_TRUE(prefixes.validateAll().isEmpty());
    EXPECT_TRUE(radio.validateAll().isEmpty());
    EXPECT_TRUE(functions.validateAll().isEmpty());
}

} // namespace
