/*
 * Builds the full benchmark library in a temporary folder and times spans of work. The constructor
 * copies ini/, Template/ and Data/ from the source install folder into a program folder, copies
 * the sample library local_libA into a second folder, then rewrites TP, ABD, Pwd, Rtn and Srv
 * there, each keeping the sample's trimmed first line and getting generated rows. full() builds it
 * on its first call and then returns the same object. TSpanClock adds up wall time from
 * CLOCK_MONOTONIC and CPU time from getrusage over each start() and stop() pair.
 */
#include "FullLibrary.h"

#include "TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <sys/resource.h>
#include <time.h>

namespace {

using TestFiles::readFile;

// Each line, the last one included, ends with CRLF; if the file cannot be opened nothing is
// written and no error is reported.
void writeLines(const QString& path, const QList<QByteArray>& lines) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    for (const QByteArray& l : lines) {
        f.write(l);
        f.write("\r\n");
    }
}

} // namespace

double peakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives megabytes.
    return usage.ru_maxrss / 1024.0;
}

namespace {

double msOf(const timeval& t) {
    return t.tv_sec * 1e3 + t.tv_usec / 1e3;
}

double wallNowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

} // namespace

TSpanClock::TSpanClock(Whose whose) : m_whose(whose) {}

double TSpanClock::cpuNow() const {
    rusage usage{};
    // RUSAGE_CHILDREN counts only children that have ended and been waited for, so a Children
    // clock moves only when a child is reaped inside the span.
    getrusage(m_whose == Whose::Self ? RUSAGE_SELF : RUSAGE_CHILDREN, &usage);
    return msOf(usage.ru_utime) + msOf(usage.ru_stime);
}

void TSpanClock::start() {
    m_wall0 = wallNowMs();
    m_cpu0 = cpuNow();
}

// Totals accumulate over every span; each stop() measures from the latest start().
void TSpanClock::stop() {
    m_wallMs += wallNowMs() - m_wall0;
    m_cpuMs += cpuNow() - m_cpu0;
}

FullLibrary::FullLibrary() {
    program = dir.path() + QStringLiteral("/program/");
    for (const char* sub : {"ini", "Template", "Data"})
        TestFiles::copyDir(QStringLiteral(ZV_SOURCE_DIR "/install/") + QLatin1String(sub),
                           program + QLatin1String(sub));
    library = dir.path() + QStringLiteral("/full/");
    TestFiles::copyDir(program + QStringLiteral("Data/local_libA"), library);

    // Ports: the sample's first extension line repeated for every port with its own number and
    // its own hardware port (field 38 of the line), so the library passes the check.
    const QList<QByteArray> sampleTp = readFile(library + QStringLiteral("TP.csv")).split('\n');
    // The first data line of the sample is the template for every generated port row.
    const QList<QByteArray> pattern = sampleTp.value(1).trimmed().split(',');
    // Zero-based index 37 is the line's 38th field.
    constexpr int kHardwarePortField = 37;
    QList<QByteArray> tp{sampleTp.value(0).trimmed()};
    for (int port = 1; port <= 3072; ++port) {
        QList<QByteArray> fields = pattern;
        fields[0] = QByteArray::number(port);
        // Port 1 gets number 100001 and port 3072 gets 103072.
        fields[1] = QByteArray::number(100000 + port);
        if (fields.size() > kHardwarePortField) fields[kHardwarePortField] = QByteArray::number(port);
        tp << fields.join(',');
    }
    writeLines(library + QStringLiteral("TP.csv"), tp);

    QList<QByteArray> abd{readFile(library + QStringLiteral("ABD.csv")).split('\n').value(0).trimmed()};
    // For n = 1 the row is "1,2001,13800000001".
    for (int n = 1; n <= 6000; ++n)
        // Short codes 2001 to 8000: none is the beginning of a port number (100001 ..).
        abd << QByteArray::number(n) + "," + QByteArray::number(2000 + n) + ",1380000" +
                   QByteArray::number(n).rightJustified(4, '0');
    writeLines(library + QStringLiteral("ABD.csv"), abd);

    QList<QByteArray> pwd{readFile(library + QStringLiteral("Pwd.csv")).split('\n').value(0).trimmed()};
    // For n = 1 the row is "000001,user1,300001,0,1".
    for (int n = 1; n <= 6000; ++n)
        pwd << QByteArray::number(n).rightJustified(6, '0') + ",user" + QByteArray::number(n) + ',' +
                   QByteArray::number(300000 + n) + ",0,1";
    writeLines(library + QStringLiteral("Pwd.csv"), pwd);

    QList<QByteArray> rtn{readFile(library + QStringLiteral("Rtn.csv")).split('\n').value(0).trimmed()};
    int id = 0;
    // 64 groups of 48 routes give ids 1 to 3072; only the first route of a group carries its name,
    // e.g. "1,1,group1,90001,1,0", then "2,1,,90002,1,0".
    for (int g = 1; g <= 64; ++g)
        for (int r = 0; r < 48; ++r) {
            ++id;
            rtn << QByteArray::number(id) + ',' + QByteArray::number(g) + ',' +
                       (r == 0 ? "group" + QByteArray::number(g) : QByteArray()) + ",9" +
                       QByteArray::number(id).rightJustified(4, '0') + ",1,0";
        }
    writeLines(library + QStringLiteral("Rtn.csv"), rtn);

    QList<QByteArray> srv{readFile(library + QStringLiteral("Srv.csv")).split('\n').value(0).trimmed()};
    // 32 classes of 64 entries give 2048 rows; the first of each is named, e.g.
    // "1,class1,1,1,31,31".
    for (int c = 1; c <= 32; ++c)
        for (int e = 1; e <= 64; ++e)
            srv << QByteArray::number(c) + ',' + (e == 1 ? "class" + QByteArray::number(c) : QByteArray()) +
                       ',' + QByteArray::number(e) + ',' + QByteArray::number(e) + ",31,31";
    writeLines(library + QStringLiteral("Srv.csv"), srv);
}

FullLibrary& full() {
    // Built on the first call; later calls reuse the same folders.
    static FullLibrary lib;
    return lib;
}
