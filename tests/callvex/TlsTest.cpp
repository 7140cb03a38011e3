// AMI over TLS against the fake switch behind a TLS front, with certificates made for
// each run: what is trusted logs in and carries the whole session (events, commands on
// the main and on temporary connections, reconnection); what is not is refused with its
// reason, told once, and never retried over plain TCP.
#include "EngineRig.h"
#include "TestPki.h"
#include "TlsFront.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>

using namespace rig;
using namespace std::chrono_literals;

namespace {

// One authority and the certificates the cases need, made once for the whole file.
struct Certificates {
    // Members are initialised in declaration order, so pki has to come first: every certificate
    // below is made by it, and ca and otherCa must exist before the certificates they sign.
    testpki::Pki pki;
    testpki::Issued ca = pki.authority("switch-ca");
    testpki::Issued otherCa = pki.authority("other-ca");
    testpki::Issued byAddress = pki.issue(ca, {"pbx", {}, {"127.0.0.1"}}, "by-address");
    testpki::Issued byName = pki.issue(ca, {"pbx", {"pbx.example"}, {}}, "by-name");
    testpki::Issued otherAddress = pki.issue(ca, {"pbx", {}, {"127.0.0.2"}}, "other-address");
    testpki::Issued fromOtherCa = pki.issue(otherCa, {"pbx", {}, {"127.0.0.1"}}, "from-other-ca");
    // The two extra numbers are offsets in seconds from now: -3 * 86400 to -86400 makes a window
    // that ran from three days ago to one day ago, and notYetValid below runs from one day ahead
    // to three days ahead.
    testpki::Issued expired = pki.issue(ca, {"pbx", {}, {"127.0.0.1"}, -3 * 86400, -86400}, "expired");
    testpki::Issued notYetValid =
        pki.issue(ca, {"pbx", {}, {"127.0.0.1"}, 86400, 3 * 86400}, "not-yet-valid");
    // The client certificate has no names or addresses; it is only presented to a front that
    // requires a client certificate.
    testpki::Issued client = pki.issue(ca, {"callvex-client", {}, {}}, "client");
};

// A function-local static: built on the first call and shared by every test in the file, so the
// authorities and certificates are made once per process.
Certificates& certs() {
    static Certificates c;
    return c;
}

// What the client asks for; the texts stay alive as long as the options are used.
struct TlsSettings {
    // Tests brace-initialise these in this order, e.g. {caFile, serverName} or {caFile,
    // serverName, certFile, keyFile}, so reordering the fields changes what every case asks for.
    std::string caFile{};
    std::string serverName{};
    std::string certFile{};
    std::string keyFile{};
    int login = CALLVEX_LOGIN_AUTO;
    // The returned record holds pointers into this object's strings, so it is usable only while
    // this TlsSettings lives; empty members are passed as empty strings, not as null.
    CallvexOptions options() const {
        CallvexOptions o{};
        // size is set to the full record size; InvalidOptionsAreRefusedWithoutConnecting shows
        // that a smaller size is refused.
        o.size = sizeof o;
        o.transport = CALLVEX_TRANSPORT_TLS;
        o.login = login;
        o.caFile = caFile.c_str();
        o.serverName = serverName.c_str();
        o.certFile = certFile.c_str();
        o.keyFile = keyFile.c_str();
        return o;
    }
};

// A fake switch behind a TLS front and a library instance that speaks TLS to it.
struct TlsRig {
    // server is declared before front, so it is built first and its port can be handed to the
    // front, and it is destroyed after the front.
    fakeami::FakeAmiServer server;
    // An optional so the front can be built in the constructor body, once the server has its port
    // and the options are assembled from the certificate.
    std::optional<fakeami::TlsFront> front;
    TraceFile trace;
    // Declared last, so it is destroyed first; the destructor has already stopped it by then.
    std::unique_ptr<callvex::Engine> engine;

    // An empty clientCa leaves the front without the client certificate requirement; a CA file
    // makes it demand a client certificate signed by that CA.
    explicit TlsRig(const testpki::Issued& serverCert, const std::string& clientCa = {}) {
        front.emplace(server.port(),
                      fakeami::TlsFront::Options{serverCert.certFile, serverCert.keyFile, clientCa});
    }
    // Port 0 means the front's port; a nonzero port points the TLS client elsewhere, as
    // SwitchWithoutTls does with the fake switch's plain port. The result is init's: 0 on success,
    // -1 on failure.
    int start(const TlsSettings& settings, int port = 0) {
        engine = std::make_unique<callvex::Engine>(fastTiming());
        CallvexLoginInfo info = loginInfo(port ? port : front->port());
        CallvexOptions o = settings.options();
        return engine->init(&info, &o);
    }
    // The engine is stopped before any member is destroyed, so none of its threads is still using
    // the front or the server while those go away.
    ~TlsRig() {
        if (engine) engine->stop();
    }
};

// Keeps the events of one type in their queue order.
std::vector<Event> eventsOfType(const std::vector<Event>& events, int type) {
    std::vector<Event> out;
    std::copy_if(events.begin(), events.end(), std::back_inserter(out),
                 [type](const Event& e) { return e.type == type; });
    return out;
}

} // namespace

struct Trusted {
    const char* name;
    // A pointer to a Certificates member, so the test values can be written at registration
    // without building the PKI; the test resolves it with certs().*serverCert.
    testpki::Issued Certificates::*serverCert;
    const char* serverName;
};
class TlsTrusted : public ::testing::TestWithParam<Trusted> {};

TEST_P(TlsTrusted, CarriesTheWholeSession) {
    const Trusted& t = GetParam();
    TlsRig r(certs().*t.serverCert);
    // The listing is set before start because getExtensionsStatus below asks the switch for it
    // over a temporary connection.
    r.server.consoleOutput["core show hints"] = hintListing({hintLine("801", "SIP/801", "Idle")});
    ASSERT_EQ(r.start({certs().ca.certFile, t.serverName}), 0) << r.trace.text();
    ASSERT_TRUE(waitEvent(r.engine->queue(), EV_CONNECT_SUCCESS));
    // Waits until the action the engine sends after login has reached the switch, so the pushed
    // event below lands on a session that is fully up.
    ASSERT_TRUE(r.server.waitForAction("CoreShowChannels"));

    // Events come in through TLS, also one byte per send.
    r.server.bytewise = true;
    // With bytewise on, the event crosses the TLS connection one byte per send, so the reader must
    // assemble it from many small pieces; it is switched off again before the next step.
    ASSERT_TRUE(r.server.pushToMain("Event: Reload\r\nPrivilege: system,all\r\nModule: manager\r\n\r\n"));
    Event reload;
    ASSERT_TRUE(waitEvent(r.engine->queue(), EV_PBX_RELOAD, &reload));
    EXPECT_EQ(reload.data, "Reload");
    r.server.bytewise = false;

    // A query on a temporary connection takes the same transport.
    ExtensionStatusRecord* list = nullptr;
    int32_t count = 0;
    EXPECT_EQ(r.engine->getExtensionsStatus(&list, &count), 0);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(list[0].exten, "801");
    std::free(list);
    // Two handshakes: one for the main connection and one for the temporary connection of
    // getExtensionsStatus; the switch also counting two shows neither connection went around the
    // front.
    EXPECT_EQ(r.front->handshakes(), 2);
    EXPECT_EQ(r.server.connectionsAccepted(), 2); // both through the front, none around it

    // A lost connection comes back over TLS.
    r.server.dropMain();
    ASSERT_TRUE(waitEvent(r.engine->queue(), EV_CONNECT_INTERRUPTED));
    ASSERT_TRUE(waitEvent(r.engine->queue(), EV_CONNECT_SUCCESS));
    // The reconnection adds the third handshake, and no handshake has failed so far.
    EXPECT_EQ(r.front->handshakes(), 3);
    EXPECT_EQ(r.front->failedHandshakes(), 0);
}

// Each case is named after its name field; an empty server name makes the client check the
// address, and pbx.example matches byName's only name.
INSTANTIATE_TEST_SUITE_P(Certificates, TlsTrusted,
                         ::testing::Values(Trusted{"AddressInCertificate", &Certificates::byAddress, ""},
                                           Trusted{"NameInCertificate", &Certificates::byName,
                                                   "pbx.example"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct Untrusted {
    const char* name;
    testpki::Issued Certificates::*serverCert;
    // When true the client skips the front and talks TLS to a switch that answers in plain AMI.
    bool plainSwitch; // the TLS client pointed at the fake switch's plain port
    const char* serverName;
    const char* reason; // what trace.log and EV_CONNECT_REFUSED say
};
class TlsUntrusted : public ::testing::TestWithParam<Untrusted> {};

TEST_P(TlsUntrusted, IsRefusedWithItsReasonAndNeverFallsBackToPlainTcp) {
    const Untrusted& u = GetParam();
    TlsRig r(certs().*u.serverCert);
    // Every case ends init with -1; with plainSwitch the port is the switch's own rather than the
    // front's.
    ASSERT_EQ(r.start({certs().ca.certFile, u.serverName}, u.plainSwitch ? r.server.port() : 0), -1);
    // The connection thread goes on trying every 200 ms here; the reason is told once.
    std::this_thread::sleep_for(800ms);

    // The trace count and the event below are both compared against this full text, prefix
    // included.
    const std::string refusal = std::string("TLS connection refused: ") + u.reason;
    const std::string log = r.trace.text();
    EXPECT_NE(log.find("ERROR[ami.cpp:"), std::string::npos) << log;
    // Over the 800 ms wait the connection thread makes about four attempts at 200 ms apart;
    // exactly one line with the refusal shows the reason is written once however often it is
    // tried.
    std::size_t told = 0;
    for (const std::string& line : r.trace.lines())
        if (line.find(refusal) != std::string::npos) ++told;
    EXPECT_EQ(told, 1u) << log;
    EXPECT_NE(log.find("AMIConn failed, Please Check the TLS settings and the switch's certificate!\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("InitAMI failed\n"), std::string::npos);

    // drain empties the queue, so the check at the end sees only what the later command adds.
    const std::vector<Event> events = drain(r.engine->queue());
    const std::vector<Event> refused = eventsOfType(events, EV_CONNECT_REFUSED);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].data, refusal);
    EXPECT_TRUE(eventsOfType(events, EV_CONNECT_SUCCESS).empty());

    // Nothing reached the switch in clear: no login at all.
    EXPECT_TRUE(r.server.actionsNamed("Login").empty());
    EXPECT_TRUE(r.server.actionsNamed("Challenge").empty());
    // Through the front, a failed handshake means the switch never sees a connection.
    if (!u.plainSwitch) {
        EXPECT_EQ(r.server.connectionsAccepted(), 0);
    }
    // Commands on temporary connections are refused the same way, and not told again.
    ExtensionStatusRecord* list = nullptr;
    int32_t count = 0;
    // The result is not checked; what matters is that no list comes back and no new refusal event
    // is queued.
    r.engine->getExtensionsStatus(&list, &count);
    EXPECT_EQ(list, nullptr);
    EXPECT_TRUE(eventsOfType(drain(r.engine->queue()), EV_CONNECT_REFUSED).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Certificates, TlsUntrusted,
    ::testing::Values(Untrusted{"SignedByAnotherCa", &Certificates::fromOtherCa, false, "",
                                "certificate refused: unable to get local issuer certificate"},
                      Untrusted{"WrongHostName", &Certificates::byName, false, "other.example",
                                "certificate refused: hostname mismatch"},
                      Untrusted{"AddressNotInCertificate", &Certificates::otherAddress, false, "",
                                "certificate refused: IP address mismatch"},
                      Untrusted{"Expired", &Certificates::expired, false, "",
                                "certificate refused: certificate has expired"},
                      Untrusted{"NotYetValid", &Certificates::notYetValid, false, "",
                                "certificate refused: certificate is not yet valid"},
                      Untrusted{"SwitchWithoutTls", &Certificates::byAddress, true, "",
                                "TLS handshake failed: wrong version number"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TlsSettings, UnusableFilesAreRefusedBeforeAnythingIsSent) {
    struct Case {
        const char* name;
        TlsSettings settings;
        const char* reason;
    };
    // A path inside the PKI's folder that nothing creates.
    const std::string missing = certs().pki.dir() + "/missing.pem";
    const Case cases[] = {
        {"CA file missing", {missing, ""}, "TLS connection refused: CA file not usable"},
        {"client certificate missing",
         {certs().ca.certFile, "", missing, ""},
         "TLS connection refused: client certificate not usable"},
        {"client key of another certificate",
         {certs().ca.certFile, "", certs().client.certFile, certs().byName.keyFile},
         "TLS connection refused: client certificate not usable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own rig and engine, so its trace and the front's counters start from
        // nothing.
        TlsRig r(certs().byAddress);
        EXPECT_EQ(r.start(c.settings), -1);
        EXPECT_NE(r.trace.text().find(c.reason), std::string::npos) << r.trace.text();
        // Neither a successful nor a failed handshake reached the front, so the files were refused
        // before any connection was made.
        EXPECT_EQ(r.front->handshakes() + r.front->failedHandshakes(), 0);
    }
}

TEST(TlsSettings, ClientCertificateIsPresentedWhenTheSwitchAsksForOne) {
    {
        // The second argument makes the front demand a client certificate signed by ca; each
        // block's rig is destroyed before the next one starts.
        TlsRig r(certs().byAddress, certs().ca.certFile);
        EXPECT_EQ(r.start({certs().ca.certFile, "", certs().client.certFile, certs().client.keyFile}), 0)
            << r.trace.text();
        // One Login at the switch shows the handshake with the client certificate went through.
        EXPECT_EQ(r.server.actionsNamed("Login").size(), 1u);
    }
    {
        TlsRig r(certs().byAddress, certs().ca.certFile);
        // Without a client certificate the front's handshake fails, init gives -1 and no Login
        // reaches the switch.
        EXPECT_EQ(r.start({certs().ca.certFile, ""}), -1);
        EXPECT_TRUE(r.server.actionsNamed("Login").empty());
    }
}

TEST(TlsSettings, InvalidOptionsAreRefusedWithoutConnecting) {
    struct Case {
        const char* name;
        int32_t size;
        int32_t transport;
        int32_t login;
    };
    const Case cases[] = {
        {"size of an older, smaller record", 8, CALLVEX_TRANSPORT_TLS, CALLVEX_LOGIN_AUTO},
        {"unknown transport", sizeof(CallvexOptions), 2, CALLVEX_LOGIN_AUTO},
        {"unknown login", sizeof(CallvexOptions), CALLVEX_TRANSPORT_TCP, 3},
        {"negative login", sizeof(CallvexOptions), CALLVEX_TRANSPORT_TCP, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakeami::FakeAmiServer server;
        TraceFile trace;
        callvex::Engine engine(fastTiming());
        CallvexLoginInfo info = loginInfo(server.port());
        CallvexOptions o{};
        o.size = c.size;
        o.transport = c.transport;
        o.login = c.login;
        EXPECT_EQ(engine.init(&info, &o), -1);
        // A short pause so that a connection attempt, had one been started, would show in the
        // count.
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(server.connectionsAccepted(), 0);
        EXPECT_NE(trace.text().find("invalid options\n"), std::string::npos) << trace.text();
    }
}

// The reader thread reads and client threads send on one TLS connection at the same
// time; the TLS session takes them in turn (ThreadSanitizer watches the internal run).
TEST(TlsSession, SendsAndEventsAtTheSameTimeAllArrive) {
    TlsRig r(certs().byAddress);
    ASSERT_EQ(r.start({certs().ca.certFile, ""}), 0) << r.trace.text();
    // The pusher sends 200 ExtensionStatus events while two senders send 100 Pings each, 200 in
    // all, which is the count waitForAction expects.
    constexpr int kEach = 200;
    std::thread pusher([&] {
        for (int i = 0; i < kEach; ++i)
            r.server.pushToMain(extStatus(std::to_string(1000 + i), "SIP/" + std::to_string(1000 + i), 1));
    });
    std::vector<std::thread> senders;
    for (int t = 0; t < 2; ++t)
        senders.emplace_back([&] {
            for (int i = 0; i < kEach / 2; ++i)
                EXPECT_EQ(r.engine->sendMain("Action: Ping\r\nParameters: None\r\n\r\n"), 0);
        });
    pusher.join();
    for (auto& s : senders)
        s.join();
    int statuses = 0;
    // Stops at 200 events or at the first wait that runs out, so a lost event shows as a smaller
    // count rather than a hang.
    for (Event e; statuses < kEach && waitEvent(r.engine->queue(), EV_EXTEN_STATUS, &e);)
        ++statuses;
    EXPECT_EQ(statuses, kEach);
    EXPECT_TRUE(r.server.waitForAction("Ping", kEach));
}

#if defined(ZV_PROGRAM_DIR)
// callvex-monitor as a site engineer runs it over TLS, through the exported
// Callvex_InitWithOptions of libcallvex.so: its result line, and trace.log in its folder.
TEST(TlsMonitor, LogsInOverTlsOrSaysWhyNot) {
    struct Case {
        const char* name;
        // Empty, or the server name option, which makes the monitor ask for a name the certificate
        // does not carry.
        const char* extra; // options after the TLS ones
        const char* initLine;
        const char* traced; // "" nothing asked of trace.log
    };
    const Case cases[] = {
        {"trusted", "", "{\"type\":\"init\",\"result\":0}", ""},
        {"wrong name", "--server-name other.example", "{\"type\":\"init\",\"result\":-1,\"failure\":{\"kind\":\"tls\"",
         "TLS connection refused: certificate refused: hostname mismatch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TlsRig r(certs().byAddress);
        // A second Pki used only for its folder, which becomes the monitor's current folder and so
        // holds its trace.log.
        testpki::Pki folder; // the monitor's current folder, for its trace.log
        const std::string secretFile = folder.dir() + "/secret";
        std::FILE* f = std::fopen(secretFile.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("secret\n", f);
        std::fclose(f);
        // cd makes trace.log land in the folder; echo quit feeds the monitor's standard input so
        // it ends after init; 2>&1 takes its errors into the captured output too.
        const std::string cmd =
            "cd '" + folder.dir() + "' && echo quit | '" ZV_PROGRAM_DIR "/callvex-monitor' " +
            "--host 127.0.0.1 --port " + std::to_string(r.front->port()) + " --user admin --secret-file '" +
            secretFile + "' --transport tls --ca '" + certs().ca.certFile + "' " + c.extra + " 2>&1";
        std::string out;
        FILE* p = ::popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        char buf[512];
        // Reads until the monitor closes its output.
        while (std::fgets(buf, sizeof buf, p))
            out += buf;
        ::pclose(p);
        EXPECT_NE(out.find(c.initLine), std::string::npos) << out;
        std::ifstream trace(folder.dir() + "/trace.log");
        const std::string log((std::istreambuf_iterator<char>(trace)), std::istreambuf_iterator<char>());
        // An empty traced text means success is expected, and then the secret read from the file
        // must have been sent in the Login.
        if (*c.traced) {
            EXPECT_NE(log.find(c.traced), std::string::npos) << log;
        } else {
            const auto logins = r.server.actionsNamed("Login");
            ASSERT_EQ(logins.size(), 1u);
            EXPECT_EQ(logins[0].value("Secret"), "secret");
        }
    }
}
#endif
