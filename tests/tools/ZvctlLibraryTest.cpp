// zvctl's library commands, run as the program they are: exit status, stderr, stdout and files.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "TestFiles.h"

#include <gtest/gtest.h>
#include <zip.h>

namespace {

using TestFiles::copyDir;

using TestFiles::readFile;

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

struct Result {
    int exit = -1;
    QByteArray out;
    QByteArray err;
};

class Zvctl : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        for (const char* sub : {"ini", "Template", "Data"})
            copyDir(QStringLiteral(ZV_SOURCE_DIR "/install/") + QLatin1String(sub),
                    program() + QLatin1String(sub));
    }

    QString program() const { return m_dir.path() + QStringLiteral("/program/"); }
    QString sample() const { return program() + QStringLiteral("Data/local_libA"); }
    QString tmp(const QString& rel) const { return m_dir.path() + QStringLiteral("/") + rel; }

    Result run(QStringList args) {
        args.prepend(program());
        args.prepend(QStringLiteral("--program-dir"));
        QProcess p;
        p.start(QStringLiteral(ZV_PROGRAM_DIR "/zvctl"), args);
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
                p.readAllStandardError()};
    }

    static void expectSameFiles(const QString& a, const QString& b) {
        const QStringList files = QDir(a).entryList(QDir::Files, QDir::Name);
        EXPECT_EQ(files, QDir(b).entryList(QDir::Files, QDir::Name));
        for (const QString& f : files) {
            SCOPED_TRACE(f.toStdString());
            EXPECT_EQ(readFile(a + QStringLiteral("/") + f), readFile(b + QStringLiteral("/") + f));
        }
    }

    QTemporaryDir m_dir;
};

TEST_F(Zvctl, ConvertOfTheSampleIsByteIdenticalOnTheSecondPass) {
    const Result first = run({"--lang", "0", "convert", sample(), tmp("first")});
    ASSERT_EQ(first.exit, 0) << first.err.toStdString();
    const Result second = run({"--lang", "0", "convert", tmp("first"), tmp("second")});
    ASSERT_EQ(second.exit, 0) << second.err.toStdString();
    expectSameFiles(tmp("first"), tmp("second"));
    EXPECT_EQ(QDir(tmp("second")).entryList(QDir::Files).size(), 14);
    // The installed sample is already in the form the manager writes.
    expectSameFiles(sample(), tmp("first"));
}

TEST_F(Zvctl, ExportThenImportGivesTheSameLibrary) {
    const QString archive = tmp("site.ipzip");
    Result r = run({"--lang", "0", "export", sample(), archive});
    ASSERT_EQ(r.exit, 0) << r.err.toStdString();
    r = run({"--lang", "0", "import", archive, tmp("imported")});
    ASSERT_EQ(r.exit, 0) << r.err.toStdString();
    expectSameFiles(sample(), tmp("imported"));
}

TEST_F(Zvctl, MissingMandatoryFileFailsWithTheMessageOnStderr) {
    copyDir(sample(), tmp("broken"));
    ASSERT_TRUE(QFile::remove(tmp("broken/Rtn.csv")));
    for (const char* command : {"check", "convert"}) {
        SCOPED_TRACE(command);
        QStringList args{"--lang", "1", QString::fromLatin1(command), tmp("broken")};
        if (QLatin1String(command) == QLatin1String("convert")) args << tmp("out");
        const Result r = run(args);
        EXPECT_EQ(r.exit, 1);
        EXPECT_TRUE(r.err.contains("the route file (rtn.csv) is missing")) << r.err.toStdString();
        EXPECT_FALSE(QDir(tmp("out")).exists());
    }
}

TEST_F(Zvctl, CheckListsEveryProblemButSucceedsWhenTheLibraryOpens) {
    copyDir(sample(), tmp("clash"));
    // A short code that clashes with the extension 8001, and a function code that does too.
    QByteArray abd = readFile(tmp("clash/ABD.csv"));
    abd.append("4,800,13900000000\r\n");
    writeFile(tmp("clash/ABD.csv"), abd);

    Result r = run({"--lang", "1", "check", tmp("clash")});
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("ABD.csv row ")) << r.out.toStdString();

    r = run({"--lang", "1", "--json", "check", tmp("clash")});
    EXPECT_EQ(r.exit, 0);
    const QList<QByteArray> lines = r.out.trimmed().split('\n');
    ASSERT_GE(lines.size(), 2);
    bool abdProblem = false;
    for (const QByteArray& line : lines) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        if (doc.object().value(QStringLiteral("table")).toString() == QLatin1String("ABD.csv"))
            abdProblem = true;
    }
    EXPECT_TRUE(abdProblem);
    const QJsonObject result = QJsonDocument::fromJson(lines.last()).object();
    EXPECT_EQ(result.value(QStringLiteral("type")).toString(), QStringLiteral("result"));
    EXPECT_TRUE(result.value(QStringLiteral("ok")).toBool());
    EXPECT_EQ(result.value(QStringLiteral("problems")).toInt(), lines.size() - 1);

    r = run({"--lang", "1", "check", sample()});
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(r.out.trimmed(), QByteArray("no problems"));
}

TEST_F(Zvctl, UsageErrorsExitWithStatusTwo) {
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
    zip_file_add(za, "../../escaped.txt", zip_source_buffer(za, payload, sizeof payload - 1, 0), 0);
    ASSERT_EQ(zip_close(za), 0);

    const Result r = run({"--lang", "1", "import", archive, tmp("dst")});
    EXPECT_EQ(r.exit, 1);
    EXPECT_TRUE(r.err.contains("../../escaped.txt")) << r.err.toStdString();
    EXPECT_FALSE(QDir(tmp("dst")).exists());
    EXPECT_FALSE(QFile::exists(program() + QStringLiteral("escaped.txt")));
    EXPECT_FALSE(QFile::exists(tmp("escaped.txt")));

    writeFile(tmp("garbage.ipzip"), "not a zip at all");
    EXPECT_EQ(run({"import", tmp("garbage.ipzip"), tmp("dst")}).exit, 1);
    EXPECT_EQ(run({"import", tmp("missing.ipzip"), tmp("dst")}).exit, 1);
}

} // namespace
