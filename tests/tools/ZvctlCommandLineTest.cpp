// zvctl's command line as a user types it: options before or after the command word, help,
// version, and what wrong input says.
#include <QDir>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTcpServer>
#include <QTemporaryDir>

#include "TestFiles.h"
#include "ZvctlProgramFolder.h"

#include <gtest/gtest.h>

namespace {

struct Outcome {
    int exit = -1;
    QString out;
    QString err;
};

class ZvctlCommandLine : public ZvctlProgramFolder {
protected:
    // zvctl with exactly these arguments; ZVMANAGE_HOME names the program folder.
    Outcome zvctl(const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZVMANAGE_HOME"), program());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ZV_PROGRAM_DIR "/zvctl"), args);
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromLocal8Bit(p.readAllStandardOutput()),
                QString::fromLocal8Bit(p.readAllStandardError())};
    }
};

TEST_F(ZvctlCommandLine, OptionsWorkBeforeAndAfterTheCommandWord) {
    const Outcome before = zvctl({"--lang", "1", "--json", "check", sample()});
    ASSERT_EQ(before.exit, 0) << before.err.toStdString();
    EXPECT_TRUE(before.out.contains(QStringLiteral("\"type\":\"result\""))) << before.out.toStdString();
    for (const QStringList& args : {QStringList{"check", sample(), "--lang", "1", "--json"},
                                    QStringList{"check", "--json", sample(), "--lang", "1"},
                                    QStringList{"--json", "check", sample(), "--lang", "1"}}) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const Outcome r = zvctl(args);
        EXPECT_EQ(r.exit, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, before.out);
    }
}

// The options of a command that compares libraries and downloads slots reach it from either side.
TEST_F(ZvctlCommandLine, DiffTakesItsOptionsAndTheDeviceOptionsBeforeTheCommandWord) {
    const Outcome after = zvctl({"diff", sample(), sample(), "--stat"});
    EXPECT_EQ(after.exit, 0) << after.err.toStdString();
    const Outcome before = zvctl({"--stat", "diff", sample(), sample()});
    EXPECT_EQ(before.exit, 0) << before.err.toStdString();
    EXPECT_EQ(before.out, after.out);

    // A port nobody listens on: the connection is refused at once, so the run ends with status 3
    // only when --host and --port reached the download of the slot.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const QString port = QString::number(closed.serverPort());
    closed.close();
    const Outcome slot =
        zvctl({"--host", "127.0.0.1", "--port", port, "--timeout", "5", "diff", "slot:A", sample()});
    EXPECT_EQ(slot.exit, 3) << slot.err.toStdString();
}

TEST_F(ZvctlCommandLine, HelpShowsTheCommandsAndTheDeviceOptions) {
    const Outcome r = zvctl({"--lang", "1", "--help"});
    EXPECT_EQ(r.exit, 0);
    for (const char* word :
         {"check",    "convert",   "export",  "import", "login",     "get",           "put",    "reboot",
          "activate", "download",  "upload",  "music",  "--host",    "--port",        "--user", "--password",
          "--mode",   "--timeout", "--voice", "--json", "--version", "Device options"})
        EXPECT_TRUE(r.out.contains(QLatin1String(word))) << word;

    const Outcome sub = zvctl({"--lang", "1", "download", "--help"});
    EXPECT_EQ(sub.exit, 0);
    EXPECT_TRUE(sub.out.contains(QStringLiteral("SLOT"))) << sub.out.toStdString();
    EXPECT_TRUE(sub.out.contains(QStringLiteral("--host"))) << sub.out.toStdString();
}

// The bash completion and the man page follow zvctl's own help: every command word, and for each
// command the options it takes, as the command table gives them. A command or an option added to
// the table without them fails here. The help is read in English, the man page's language.
TEST_F(ZvctlCommandLine, CompletionAndManPageFollowTheHelp) {
    const Outcome top = zvctl({"--lang", "1", "--help"});
    ASSERT_EQ(top.exit, 0);
    // The command words: the first word of each line of the "Subcommands:" section.
    QStringList commands;
    const QString subcommands = top.out.section(QStringLiteral("Subcommands:"), 1);
    for (const QString& line : subcommands.split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("  ")) && !line.trimmed().isEmpty())
            commands << line.trimmed().section(QLatin1Char(' '), 0, 0);
    ASSERT_GE(commands.size(), 10) << top.out.toStdString();
    // Each command's own options, from its help.
    QMap<QString, QSet<QString>> optionsOf;
    for (const QString& c : commands) {
        const Outcome r = zvctl({"--lang", "1", c, "--help"});
        ASSERT_EQ(r.exit, 0) << c.toStdString();
        const QString line =
            r.out.section(QStringLiteral("Options of this command (before or after its name):"), 1)
                .section(QLatin1Char('\n'), 0, 0);
        QSet<QString> options;
        for (const QString& o : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            options.insert(o);
        optionsOf[c] = options;
    }

    const auto text = [](const QSet<QString>& set) {
        QStringList l(set.begin(), set.end());
        l.sort();
        return l.join(QLatin1Char(' ')).toStdString();
    };
    const QString completion = QString::fromUtf8(
        TestFiles::readFile(QStringLiteral(ZV_SOURCE_DIR "/packaging/zvctl.bash-completion")));
    const auto words = [&](const char* variable) {
        const QRegularExpression re(QStringLiteral("local %1=\"([^\"]*)\"").arg(QLatin1String(variable)));
        return re.match(completion).captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    };
    QStringList completed = words("commands");
    EXPECT_EQ(text(QSet<QString>(completed.begin(), completed.end())),
              text(QSet<QString>(commands.begin(), commands.end())));
    const QStringList general = words("general");
    const QStringList device = words("device");
    // The options completed after each command: its case line, else the general options.
    const QString block =
        completion.section(QStringLiteral("local options=$general"), 1).section(QStringLiteral("esac"), 0, 0);
    QMap<QString, QSet<QString>> completedOf;
    const QRegularExpression caseLine(QStringLiteral("^\\s*([^)\\n]+)\\) options=\"([^\"]*)\""),
                                      QRegularExpression::MultilineOption);
    for (auto it = caseLine.globalMatch(block); it.hasNext();) {
        const auto m = it.next();
        QSet<QString> options;
        for (const QString& w : m.captured(2).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QStringList expanded = w == QLatin1String("$general")  ? general
                                         : w == QLatin1String("$device") ? device
                                                                         : QStringList{w};
            for (const QString& o : expanded)
                if (!general.contains(o)) options.insert(o);
        }
        for (const QString& pattern : m.captured(1).split(QLatin1Char('|')))
            completedOf[pattern.trimmed()] = options;
    }
    for (const QString& c : commands)
        EXPECT_EQ(text(completedOf.value(c)), text(optionsOf.value(c)))
            << "completion of " << c.toStdString();

    // The man page describes every command and every option.
    const QString man =
        QString::fromUtf8(TestFiles::readFile(QStringLiteral(ZV_SOURCE_DIR "/docs/man/zvctl.1")));
    for (const QString& c : commands) {
        const QRegularExpression entry(QStringLiteral("^\\.BI? \"?%1\\b").arg(c),
                                       QRegularExpression::MultilineOption);
        EXPECT_TRUE(entry.match(man).hasMatch()) << "man page: " << c.toStdString();
    }
    QSet<QString> allOptions(general.begin(), general.end());
    for (const QSet<QString>& o : optionsOf)
        allOptions.unite(o);
    for (const QString& o : allOptions) {
        if (o == QLatin1String("--help") || o == QLatin1String("--verbose")) continue;
        const QString escaped = QString(o).replace(QLatin1Char('-'), QStringLiteral("\\-"));
        EXPECT_TRUE(man.contains(escaped)) << "man page: " << o.toStdString();
    }
}

TEST_F(ZvctlCommandLine, VersionIsTheSuitesVersion) {
    const Outcome r = zvctl({"--version"});
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(r.out.trimmed(), QStringLiteral("zvctl " ZV_VERSION));
}

// Wrong input: exit status 2 and a message that names what is wrong, before any connection.
TEST_F(ZvctlCommandLine, WrongInputSaysWhatIsWrong) {
    struct Case {
        QStringList args;
        const char* says;
    };
    const QList<Case> cases = {
        {{}, "a command is required"},
        {{"--json"}, "a command is required"},
        {{"downlod", "A"}, "'downlod' is not a command"},
        {{"--host", "10.0.0.5", "frobnicate"}, "'frobnicate' is not a command"},
        {{"check"}, "DIR is required"},
        {{"check", sample(), "extra"}, "extra"},
        {{"check", sample(), "--host", "10.0.0.5"}, "--host is not an option of check"},
        {{"--voice", "en", "login", "--host", "127.0.0.1"}, "--voice is not an option of login"},
        {{"--lang", "7", "check", sample()}, "--lang"},
        {{"--no-such-option", "check", sample()}, "--no-such-option"},
        {{"login", "--port", "70000", "--host", "127.0.0.1"}, "--port"},
        {{"--mode", "15", "login", "--host", "127.0.0.1"}, "--mode"},
        {{"--timeout", "-1", "login", "--host", "127.0.0.1"}, "--timeout"},
        {{"--lang", "1", "download", "E", "--host", "127.0.0.1"}, "SLOT must be A, B, C or D"},
        {{"upload", "A", "--host", "127.0.0.1"}, "SRC is required"},
        {{"--lang", "1", "music", "--host", "127.0.0.1", "no-such.pcm"}, "no such music file"},
        {{"music", "--voice", "fr", "x.pcm"}, "--voice"},
        {{"--stat", "check", sample()}, "--stat is not an option of check"},
    };
    for (const Case& c : cases) {
        // In English; a case that types its own --lang keeps it.
        const QStringList args = c.args.contains("--lang") ? c.args : QStringList{"--lang", "1"} + c.args;
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const Outcome r = zvctl(args);
        EXPECT_EQ(r.exit, 2);
        EXPECT_TRUE(r.err.contains(QLatin1String(c.says))) << r.err.toStdString();
        // A program that asked for JSON reads the same failure as one result object.
        if (args.contains("--json"))
            EXPECT_TRUE(r.out.startsWith("{") && r.out.contains("\"code\":\"usage\"") &&
                        r.out.trimmed().count('\n') == 0)
                << r.out.toStdString();
        else
            EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
}

// A wrong command line is told in the language the line asks for, before anything else runs.
TEST_F(ZvctlCommandLine, WrongInputIsToldInTheLanguageAskedFor) {
    const struct {
        const char* lang;
        const char* notACommand;
        const char* required;
        const char* notAnOption;
        const char* notExpected;
        const char* see;
    } langs[] = {
        {"0", "“frobnicate”不是命令", "缺少 DIR", "--host 不是 check 的选项", "多余的参数：extra",
         "参见“zvctl"},
        {"1", "'frobnicate' is not a command", "DIR is required", "--host is not an option of check",
         "not expected: extra", "See 'zvctl"},
        {"2", "「frobnicate」不是命令", "缺少 DIR", "--host 不是 check 的選項", "多餘的參數：extra",
         "參見「zvctl"},
    };
    for (const auto& w : langs) {
        const QString l = QString::fromLatin1(w.lang);
        const struct {
            QStringList args;
            const char* says;
        } cases[] = {
            {{"--lang", l, "frobnicate"}, w.notACommand},
            {{"check", "--lang", l}, w.required},
            {{"--lang=" + l, "check", sample(), "--host", "10.0.0.5"}, w.notAnOption},
            {{"--lang", l, "check", sample(), "extra"}, w.notExpected},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
            const Outcome r = zvctl(c.args);
            EXPECT_EQ(r.exit, 2);
            EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << r.err.toStdString();
            EXPECT_TRUE(r.err.contains(QString::fromUtf8(w.see))) << r.err.toStdString();
        }
    }
}

} // namespace
