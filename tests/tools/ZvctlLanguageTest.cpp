// zvctl speaks the language it is given: every line it prints, over libraries with every kind of
// fault, is worded by that pack; only the library's own data may bring other characters along.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>

#include "TestFiles.h"
#include "ZvctlProgramFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using TestFiles::copyDir;
using TestFiles::readFile;

struct Result {
    int exit = -1;
    QString out;
    QString err;
};

// Runs of Chinese characters (with the full-width punctuation between them).
const QRegularExpression
    kCjkRun(QStringLiteral("[\\x{3000}-\\x{303F}\\x{3400}-\\x{9FFF}\\x{FF00}-\\x{FFEF}]+"));

// A library that differs from the sample by one fault, named for it.
struct Fault {
    const char* name;
    const char* file;
    const char* from; // text of the file (UTF-8 here, GBK on disk); the first occurrence is replaced
    const char* to;
};

const Fault kFaults[] = {
    {"tp_header_not_a_field_number", "TP.csv", "端口号_001,", "端口号_0x1,"},
    {"tp_port_not_a_number", "TP.csv", "\r\n3,", "\r\nx3,"},
    {"rtn_unclosed_quote", "Rtn.csv", "\r\n2,1,,8X,", "\r\n2,1,\"open,8X,"},
    {"rtn_route_number_not_a_number", "Rtn.csv", "\r\n2,1,", "\r\nx,1,"},
    {"tp_port_class_undefined", "TP.csv", "\r\n1,8001,王伟,ALU,1,", "\r\n1,8001,王伟,ALU,63,"},
    {"fun_code_clashes_with_port_number", "Fun.csv", ",*72,", ",80,"},
    {"abd_short_code_clashes", "ABD.csv", "\r\n", "\r\n4,800,13900000000\r\n"},
};

class ZvctlLanguage : public ZvctlProgramFolder {
protected:
    Result run(const QString& lang, QStringList args) {
        args = QStringList{QStringLiteral("--program-dir"), program(), QStringLiteral("--lang"), lang} + args;
        QProcess p;
        // Lines are printed in the locale's encoding: one that holds every character, so none
        // turns into "?" before it is looked at.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ZV_PROGRAM_DIR "/zvctl"), args);
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }

    QString withFault(const Fault& f) {
        const QString dir = tmp(QString::fromLatin1(f.name));
        copyDir(sample(), dir);
        const QString path = dir + QLatin1Char('/') + QLatin1String(f.file);
        QString text = QStringDecoder("GBK").decode(readFile(path));
        const int at = text.indexOf(QString::fromUtf8(f.from));
        EXPECT_GE(at, 0) << f.name;
        text.replace(at, QString::fromUtf8(f.from).size(), QString::fromUtf8(f.to));
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(QStringEncoder("GBK").encode(text));
        return dir;
    }

    // The runs of Chinese characters a library's files hold: these may show up in any language.
    static QSet<QString> dataRuns(const QString& dir) {
        QSet<QString> runs;
        for (const QString& f : QDir(dir).entryList(QDir::Files)) {
            const QString text = QStringDecoder("GBK").decode(readFile(dir + QLatin1Char('/') + f));
            for (auto it = kCjkRun.globalMatch(text); it.hasNext();)
                runs.insert(it.next().captured());
        }
        return runs;
    }

    // Every run of Chinese characters in `printed` that is not a run of the data.
    static QStringList foreignRuns(const QString& printed, const QSet<QString>& data) {
        QStringList out;
        for (auto it = kCjkRun.globalMatch(printed); it.hasNext();) {
            const QString run = it.next().captured();
            if (!data.contains(run)) out << run;
        }
        return out;
    }
};

// The help of the whole line and of every command is in the language asked for: in Chinese every
// line of it says something in Chinese (a description or heading left in English fails), in
// English none does. The option names and the commands stay as they are typed.
TEST_F(ZvctlLanguage, HelpIsInTheLanguageAskedFor) {
    const Result english = run(QStringLiteral("1"), {QStringLiteral("--help")});
    ASSERT_EQ(english.exit, 0);
    QStringList commands;
    for (const QString& line :
         english.out.section(QStringLiteral("Subcommands:"), 1).split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("  ")) && !line.trimmed().isEmpty())
            commands << line.trimmed().section(QLatin1Char(' '), 0, 0);
    ASSERT_GE(commands.size(), 10) << english.out.toStdString();

    for (const QString& lang : {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}) {
        QList<QStringList> asks{{QStringLiteral("--help")}};
        for (const QString& c : commands)
            asks << QStringList{c, QStringLiteral("--help")};
        for (const QStringList& ask : asks) {
            const Result r = run(lang, ask);
            ASSERT_EQ(r.exit, 0) << ask.join(' ').toStdString();
            EXPECT_TRUE(r.out.contains(QStringLiteral("--help"))) << r.out.toStdString();
            for (const QString& line : r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                // An option whose name is too long for its column has its description on the next line.
                if (line.trimmed().startsWith(QLatin1Char('-')) &&
                    !line.trimmed().contains(QStringLiteral("  ")))
                    continue;
                const bool chinese = kCjkRun.match(line).hasMatch();
                EXPECT_EQ(chinese, lang != QLatin1String("1"))
                    << "zvctl --lang " << lang.toStdString() << " " << ask.join(' ').toStdString() << ": "
                    << line.toStdString();
            }
        }
    }
    const Result top = run(QStringLiteral("2"), {QStringLiteral("--help")});
    for (const QString& c : commands)
        EXPECT_TRUE(top.out.contains(QStringLiteral("  ") + c + QLatin1Char(' '))) << c.toStdString();
}

TEST_F(ZvctlLanguage, EnglishLinesOverFaultyLibrariesHoldNoChineseButTheData) {
    QSet<QString> data = dataRuns(sample());
    for (const Fault& f : kFaults) {
        SCOPED_TRACE(f.name);
        const QString dir = withFault(f);
        data += dataRuns(dir);
        const QList<QStringList> commands = {{"check", dir},
                                             {"convert", dir, tmp("out_") + QLatin1String(f.name)},
                                             {"diff", sample(), dir},
                                             {"diff", "--stat", dir, sample()},
                                             {"summary", dir}};
        for (const QStringList& c : commands) {
            SCOPED_TRACE(c.first().toStdString());
            const Result r = run(QStringLiteral("1"), c);
            EXPECT_NE(r.exit, -1);
            EXPECT_EQ(foreignRuns(r.out + r.err, data), QStringList()) << (r.out + r.err).toStdString();
        }
    }
    // Errors of the command line itself: a missing folder, a bad slot, a missing archive.
    for (const QStringList& c : QList<QStringList>{{"check", tmp("nowhere")},
                                                   {"import", tmp("none.ipzip"), tmp("dst")},
                                                   {"diff", sample(), tmp("nowhere")}}) {
        const Result r = run(QStringLiteral("1"), c);
        EXPECT_NE(r.exit, 0);
        EXPECT_FALSE(r.err.isEmpty());
        EXPECT_EQ(foreignRuns(r.out + r.err, data), QStringList()) << r.err.toStdString();
    }
}

TEST_F(ZvctlLanguage, EachLanguageWordsCountsSeveritiesAndVerdictsItself) {
    const QString clash = withFault(kFaults[5]);
    const QString header = withFault(kFaults[0]);
    // Each pack's own words; a Simplified word in another pack is the fault looked for.
    const struct {
        const char* lang;
        const char* noProblems;
        const char* removed; // the diff's count of removed rows
        const char* error;   // a finding's severity
        const char* line;    // how a file's line is named
        const char* notWanted;
    } cases[] = {
        {"0", "没有问题", "删除", "错误", "第 1 行", "no problems"},
        {"1", "no problems", "removed", "error", "line 1", "删除"},
        {"2", "沒有問題", "刪除", "錯誤", "第 1 行", "删除"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        const QString lang = QString::fromLatin1(c.lang);
        Result r = run(lang, {"check", sample()});
        EXPECT_EQ(r.exit, 0) << r.err.toStdString();
        EXPECT_EQ(r.out.trimmed(), QString::fromUtf8(c.noProblems));

        r = run(lang, {"diff", "--stat", sample(), clash});
        EXPECT_EQ(r.exit, 1) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(QString::fromUtf8(c.removed))) << r.out.toStdString();
        EXPECT_FALSE(r.out.contains(QString::fromUtf8(c.notWanted))) << r.out.toStdString();

        r = run(lang, {"check", clash});
        EXPECT_EQ(r.exit, 1);
        EXPECT_TRUE(r.out.contains(QString::fromUtf8(c.error) + QStringLiteral(": "))) << r.out.toStdString();

        r = run(lang, {"check", header});
        EXPECT_TRUE((r.out + r.err).contains(QString::fromUtf8(c.line))) << (r.out + r.err).toStdString();

        // Programs read fields that no language changes.
        r = run(lang, {"--json", "check", clash});
        EXPECT_TRUE(r.out.contains(QStringLiteral("\"severity\":\"error\""))) << r.out.toStdString();
        EXPECT_TRUE(r.out.contains(QStringLiteral("\"rule\":\"feature-code-port-number-clash\"")));
        r = run(lang, {"--json", "diff", sample(), clash});
        EXPECT_TRUE(r.out.contains(QStringLiteral("\"kind\":\"changed\""))) << r.out.toStdString();
    }
}

// A local file that cannot be written or read says why in the system's words with the errno name,
// in every language, with exit 7 and the JSON code "file". The failures happen for real: a path
// through a regular file, a folder where a file goes, a missing archive, and (where permission bits
// hold, not as root) a read-only folder.
TEST_F(ZvctlLanguage, LocalFileFailuresSayTheSystemsReasonInEveryLanguage) {
    const QString plainFile = tmp(QStringLiteral("plain_file"));
    {
        QFile f(plainFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a folder");
    }
    const QString folderAsFile = tmp(QStringLiteral("tp_csv_is_a_folder"));
    ASSERT_TRUE(QDir().mkpath(folderAsFile + QStringLiteral("/TP.csv")));
    const QString readOnly = tmp(QStringLiteral("read_only_folder"));
    ASSERT_TRUE(QDir().mkpath(readOnly));
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    struct Case {
        const char* name;
        QStringList args;
        const char* reason;
        bool needsNonRoot;
    };
    const QList<Case> cases = {
        {"folder under a regular file",
         {"convert", sample(), plainFile + "/lib"},
         "Not a directory (ENOTDIR)",
         false},
        {"library file is a folder", {"convert", sample(), folderAsFile}, "Is a directory (EISDIR)", false},
        {"archive under a regular file", {"export", sample(), plainFile + "/lib.IPzip"}, "(ENOTDIR)", false},
        {"missing archive",
         {"import", tmp("no_such.IPzip"), tmp("imported")},
         "No such file or directory (ENOENT)",
         false},
        {"read-only folder", {"convert", sample(), readOnly}, "Permission denied (EACCES)", true},
    };
    const char* langs[] = {"0", "1", "2"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsNonRoot && ::geteuid() == 0) continue; // permission bits do not stop root
        for (const char* lang : langs) {
            SCOPED_TRACE(lang);
            Result r = run(QString::fromLatin1(lang), c.args);
            EXPECT_EQ(r.exit, 7) << r.err.toStdString();
            EXPECT_TRUE(r.err.contains(QString::fromLatin1(c.reason))) << r.err.toStdString();
            EXPECT_FALSE(r.err.contains(QLatin1Char('\\'))) << r.err.toStdString();
            r = run(QString::fromLatin1(lang), QStringList{"--json"} + c.args);
            const QString last = r.out.trimmed().section(QLatin1Char('\n'), -1);
            const QJsonObject o = QJsonDocument::fromJson(last.toUtf8()).object();
            EXPECT_EQ(o.value(QStringLiteral("code")).toString(), QStringLiteral("file"))
                << last.toStdString();
            EXPECT_TRUE(o.value(QStringLiteral("message")).toString().contains(QString::fromLatin1(c.reason)))
                << last.toStdString();
        }
    }
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace
