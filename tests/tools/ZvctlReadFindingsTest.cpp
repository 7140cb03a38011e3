// Every line a table's reader drops or changes is a finding of `zvctl check`: the file, the line and
// what was done, an error when the tables do not hold what the line says, a warning when they hold
// it and only write it back in another form.
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringDecoder>
#include <QStringEncoder>

#include "TestFiles.h"
#include "ZvctlProgramFolder.h"

#include <gtest/gtest.h>

namespace {

// A library that differs from the sample by one line, named for the fault it carries.
struct LineFault {
    const char* name;
    const char* file;
    const char* from; // replaced at its first occurrence; empty: `to` is added at the end
    const char* to;
    const char* line;     // how the finding names the place
    const char* what;     // what it says was done
    const char* severity; // "error" or "warning"
};

const LineFault kLineFaults[] = {
    {"radr_line_of_one_field", "RADR.csv", "", "junk\r\n", "RADR.csv line 3",
     "fewer than three fields on the line", "warning"},
    {"radr_fields_after_the_third", "RADR.csv", "", "139,13900000000,x,kept\r\n", "RADR.csv line 3",
     "the fields after the third were dropped", "error"},
    {"radr_unclosed_quote", "RADR.csv", "", "139,\"13900000000,x\r\n", "RADR.csv line 3",
     "a quote is not closed", "warning"},
    {"tp_line_without_port", "TP.csv", "\r\n2,8002,", "\r\n,8002,", "TP.csv line 3",
     "A line without a port number was skipped", "error"},
    {"tp_two_lines_for_one_port", "TP.csv", "\r\n2,8002,", "\r\n1,8002,", "3: 1 (2)",
     "the later line was kept and the earlier one dropped", "error"},
    {"abd_entry_number_not_a_number", "ABD.csv", "\r\n3,03,", "\r\nx3,03,", "ABD.csv line 4",
     "entry number not 1 to", "error"},
    {"abd_entry_number_twice", "ABD.csv", "\r\n3,03,", "\r\n2,03,", "ABD.csv line 3",
     "a later line has the same entry number", "error"},
    {"ipmac_type_code_outside_the_list", "IPMAC.csv", "\r\n3,,,2", "\r\n3,,,9", "IPMAC.csv line 4",
     "type code not 1 to 3", "error"},
    {"fun_fields_after_the_third", "Fun.csv", "*73,1\r\n", "*73,1,x\r\n", "Fun.csv line 3",
     "the fields after the third were dropped", "error"},
    {"srv_line_twice", "Srv.csv", "", "1,,3,3,1,31\r\n", "Srv.csv line 4",
     "a later line has the same entry number", "error"},
    {"skip_class_line_without_its_number", "Skip.csv", "\r\n5,5,5,5,", "\r\n,5,5,5,", "Skip.csv line 5",
     "service class number not a whole number", "error"},
};

class ZvctlReadFindings : public ZvctlProgramFolder {
protected:
    QString withFault(const LineFault& f) {
        const QString dir = tmp(QString::fromLatin1(f.name));
        TestFiles::copyDir(sample(), dir);
        const QString path = dir + QLatin1Char('/') + QLatin1String(f.file);
        QString text = QStringDecoder("GBK").decode(TestFiles::readFile(path));
        const QString from = QString::fromUtf8(f.from);
        if (from.isEmpty()) {
            if (!text.endsWith(QLatin1Char('\n'))) text += QStringLiteral("\r\n");
            text += QString::fromUtf8(f.to);
        } else {
            const int at = text.indexOf(from);
            EXPECT_GE(at, 0) << f.name;
            text.replace(at, from.size(), QString::fromUtf8(f.to));
        }
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(QStringEncoder("GBK").encode(text));
        return dir;
    }

    struct Result {
        int exit = -1;
        QList<QJsonObject> lines;
    };
    Result check(const QString& dir) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ZV_PROGRAM_DIR "/zvctl"),
                {"--program-dir", program(), "--lang", "1", "--json", "check", dir});
        EXPECT_TRUE(p.waitForFinished(60000));
        Result r{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, {}};
        for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
            if (!line.trimmed().isEmpty()) r.lines << QJsonDocument::fromJson(line).object();
        return r;
    }
};

TEST_F(ZvctlReadFindings, EveryLineAReaderDropsOrChangesIsAFindingWithItsLine) {
    Result clean = check(sample());
    ASSERT_EQ(clean.exit, 0);
    for (const LineFault& f : kLineFaults) {
        SCOPED_TRACE(f.name);
        const Result r = check(withFault(f));
        const QJsonObject* found = nullptr;
        QStringList said;
        for (const QJsonObject& o : r.lines) {
            if (o.value("type").toString() != QLatin1String("problem")) continue;
            const QString message = o.value("message").toString();
            said << message;
            if (message.contains(QString::fromUtf8(f.line)) && message.contains(QString::fromUtf8(f.what)))
                found = &o;
        }
        ASSERT_TRUE(found) << said.join('\n').toStdString();
        EXPECT_EQ(found->value("severity").toString(), QString::fromLatin1(f.severity));
        EXPECT_EQ(found->value("table").toString().section(':', 0, 0).toUpper(),
                  QString::fromLatin1(f.file).toUpper());
        // An error stops a write; a warning alone does not.
        const bool error = QLatin1String(f.severity) == QLatin1String("error");
        EXPECT_EQ(r.exit, error ? 1 : 0) << said.join('\n').toStdString();
    }
}

} // namespace
