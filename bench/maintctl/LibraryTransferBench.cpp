// Upload and download of a whole library through the control against the switch simulator
// over loopback TCP, compared with the floor of a stop-and-wait protocol: one bare loopback round
// trip of an 876-byte frame. Both ends run in this process's event loop in every measurement.
// Counters: blocks (request/reply exchanges per pass), us_per_block, rtt_us (the bare round trip)
// and ratio = us_per_block / rtt_us; the same in process CPU time (cpu_us_per_block, rtt_cpu_us,
// cpu_ratio), which stays meaningful on a machine busy with other work.
#include "MtcLog.h"
#include "SwitchSimulator.h"
#include "TPasswordStore.h"
#include "TRecordingUi.h"
#include "TTransferList.h"
#include "TWorkspace.h"
#include "dudor.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <ctime>

namespace {

// No password is read: the workspace only lends its catalogue.
struct NoSecrets : ISecretBackend {
    Result read(const QString&, QString*) override { return Result::Unavailable; }
    bool write(const QString&, const QString&) override { return false; }
};

struct LibFile {
    QString remote; // name on the switch, as a library transfer sends it
    int size;
    // Where the upload reads it from.
    QString local() const {
        return QStringLiteral("up/") + QString(remote).replace(QLatin1Char('\\'), QLatin1Char('/'));
    }
};

// A full library as an upload of slot A moves it, in the catalogue's order; the sizes of a full
// library (the port file dominates: 3072 ports), by file name.
QList<LibFile> library() {
    const QHash<QString, int> sizes{{"tp.csv", 380000},    {"fun.csv", 9000},  {"rtn.csv", 22000},
                                    {"srv.csv", 6000},     {"ofc.csv", 2500},  {"sys.cfg", 6500},
                                    {"hivr.cfg", 900},     {"pwd.csv", 30000}, {"radr.csv", 2000},
                                    {"skip.csv", 3500},    {"abd.csv", 12000}, {"siptp.csv", 1800},
                                    {"centcfg.csv", 5200}, {"ipmac.csv", 1200}};
    // The catalogue of a workspace on the program folder.
    TRecordingUi ui;
    TWorkspace::Options options;
    options.programDir = QStringLiteral(ZV_PROGRAM_DIR);
    NoSecrets secrets;
    options.secrets = &secrets;
    const TWorkspace tables(ui, options);
    TTransferList list;
    list.build(tables.registry().catalogue(), QStringLiteral("lib_a"), TTransferList::Use::Upload);
    QList<LibFile> out;
    for (int i = 0; i < list.size(); ++i)
        out.append({list.at(i).remoteName, sizes.value(list.at(i).fileName.toLower(), 2000)});
    return out;
}

QCoreApplication* app() {
    static int argc = 1;
    static char name[] = "maintctl_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication a(argc, argv);
    return &a;
}

bool pumpUntil(const std::function<bool()>& done, int ms = 30000) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return done();
}

double cpuMicros() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e6 + double(ts.tv_nsec) / 1e3;
}

struct Cost {
    double realUs = 0; // wall time
    double cpuUs = 0;  // process CPU time (both ends), which a busy machine does not inflate
};

// Mean cost of a bare 876-byte loopback round trip (an echo server in the same event loop).
Cost roundTrip() {
    app();
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        QTcpSocket* peer = nullptr;
        QObject::connect(&server, &QTcpServer::newConnection, [&] {
            peer = server.nextPendingConnection();
            QObject::connect(peer, &QTcpSocket::readyRead, [&] {
                peer->write(peer->readAll());
                peer->flush();
            });
        });
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, server.serverPort());
        pumpUntil([&] { return client.state() == QAbstractSocket::ConnectedState && peer; });
        const QByteArray frame(876, 'x');
        qint64 got = 0;
        QObject::connect(&client, &QTcpSocket::readyRead, [&] { got += client.readAll().size(); });
        const auto once = [&] {
            got = 0;
            client.write(frame);
            client.flush();
            pumpUntil([&] { return got >= frame.size(); });
        };
        for (int i = 0; i < 200; ++i)
            once();
        const int n = 2000;
        QElapsedTimer t;
        t.start();
        const double cpu0 = cpuMicros();
        for (int i = 0; i < n; ++i)
            once();
        return {double(t.nsecsElapsed()) / 1000.0 / n, (cpuMicros() - cpu0) / n};
    }
}

class Fixture {
public:
    Fixture() {
        app();
        MtcLog::setFolder(m_logs.path());
        QDir(m_work.path()).mkdir(QStringLiteral("down"));
        for (const LibFile& f : m_library) {
            QByteArray bytes(f.size, '\0');
            for (int i = 0; i < f.size; ++i)
                bytes[i] = (i % 97 == 96) ? '\n' : char('0' + (i * 7) % 43);
            const QString local = m_work.filePath(f.local());
            QDir().mkpath(QFileInfo(local).absolutePath());
            QFile out(local);
            out.open(QIODevice::WriteOnly);
            out.write(bytes);
            m_blocksUp += (f.size + 799) / 800 + 2;    // "4000", blocks, "4200"
            m_blocksDown += (f.size + 999) / 1000 + 2; // "6000", blocks, final "6010"
        }
        SwitchOptions o;
        o.address = QHostAddress::LocalHost;
        o.port = 0;
        o.root = m_root.path();
        o.user = QStringLiteral("bench");
        o.password = QStringLiteral("bench");
        m_sim = std::make_unique<SwitchSimulator>(o);
        m_sim->start();
        m_control = std::make_unique<dudor>();
        m_control->setRemoteHostIP(QStringLiteral("127.0.0.1"));
        m_control->setRemotePort(m_sim->port());
        bool in = false;
        QObject::connect(m_control.get(), &dudor::loginOK, [&] { in = true; });
        m_control->login(QStringLiteral("bench"), QStringLiteral("bench"));
        pumpUntil([&] { return in; });
        QObject::connect(m_control.get(), &dudor::putFileOK, [this](const QString&) { ++m_done; });
        QObject::connect(m_control.get(), &dudor::getFileOK, [this](const QString&) { ++m_done; });
        QObject::connect(m_control.get(), &dudor::putFileErr, [this](auto...) { m_failed = true; });
        QObject::connect(m_control.get(), &dudor::getFileErr, [this](auto...) { m_failed = true; });
    }

    bool uploadAll() {
        for (const LibFile& f : m_library) {
            const int before = m_done;
            m_control->putFile(m_work.filePath(f.local()), f.remote);
            if (!pumpUntil([&] { return m_done > before || m_failed; }) || m_failed) return false;
        }
        return true;
    }

    bool downloadAll() {
        for (const LibFile& f : m_library) {
            const int before = m_done;
            // A new local file each time, as a read-back into an emptied folder.
            m_control->getFile(f.remote, m_work.filePath(QStringLiteral("down/%1.bin").arg(++m_downloads)));
            if (!pumpUntil([&] { return m_done > before || m_failed; }) || m_failed) return false;
        }
        return true;
    }

    int blocksUp() const { return m_blocksUp; }
    int blocksDown() const { return m_blocksDown; }

private:
    const QList<LibFile> m_library = library();
    QTemporaryDir m_root;
    QTemporaryDir m_work;
    QTemporaryDir m_logs;
    std::unique_ptr<SwitchSimulator> m_sim;
    std::unique_ptr<dudor> m_control;
    int m_blocksUp = 0;
    int m_blocksDown = 0;
    int m_done = 0;
    int m_downloads = 0;
    bool m_failed = false;
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// Runs `pass` once per iteration and reports the cost per block against a bare round trip
// measured just before, so both see the same load on the machine.
void measure(benchmark::State& state, int blocks, const std::function<bool()>& pass) {
    const Cost rtt = roundTrip();
    Cost total;
    std::int64_t passes = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const double cpu0 = cpuMicros();
        if (!pass()) {
            state.SkipWithError("transfer failed");
            return;
        }
        total.realUs += double(t.nsecsElapsed()) / 1000.0;
        total.cpuUs += cpuMicros() - cpu0;
        ++passes;
    }
    const double n = double(passes) * blocks;
    state.counters["blocks"] = blocks;
    state.counters["rtt_us"] = rtt.realUs;
    state.counters["us_per_block"] = total.realUs / n;
    state.counters["ratio"] = total.realUs / n / rtt.realUs;
    state.counters["rtt_cpu_us"] = rtt.cpuUs;
    state.counters["cpu_us_per_block"] = total.cpuUs / n;
    state.counters["cpu_ratio"] = total.cpuUs / n / rtt.cpuUs;
}

void BM_RoundTrip876(benchmark::State& state) {
    Cost rtt;
    for (auto _ : state)
        rtt = roundTrip();
    state.counters["rtt_us"] = rtt.realUs;
    state.counters["rtt_cpu_us"] = rtt.cpuUs;
}

void BM_UploadLibrary(benchmark::State& state) {
    Fixture& f = fixture();
    measure(state, f.blocksUp(), [&] { return f.uploadAll(); });
}

void BM_DownloadLibrary(benchmark::State& state) {
    Fixture& f = fixture();
    if (!f.uploadAll()) state.SkipWithError("upload failed");
    measure(state, f.blocksDown(), [&] { return f.downloadAll(); });
}

} // namespace

BENCHMARK(BM_RoundTrip876)->Iterations(3);
BENCHMARK(BM_UploadLibrary)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_DownloadLibrary)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

BENCHMARK_MAIN();
