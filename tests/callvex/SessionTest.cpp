/*
 * Tests of the engine's AMI session against the rig's fake switch: the login and the
 * CoreShowChannels request that follows it, refused init arguments and secrets, lost or silent
 * connections and their reconnection, the keepalive Ping, a large burst written in irregular
 * pieces, and calls that end, survive or begin across an outage on both generations. Most tests
 * start a Rig, wait until the switch has seen an action or the engine's queue yields an event of
 * one type, then check the queue, the trace lines or the engine's counters. The greeting the fake
 * switch sends decides which generation the parser uses.
 */
#include "EngineRig.h"

#include <algorithm>
#include <array>
#include <regex>

using namespace rig;
using namespace std::chrono_literals;

// Both actions are compared byte for byte, blank line that ends them included, and the trace must
// hold the timestamped NOTICE line of a successful connect.
TEST(Session, InitLogsInAndAsksForTheCallsInProgress) {
    Rig r;
    ASSERT_EQ(r.start(), 0);
    ASSERT_TRUE(r.server.waitForAction("CoreShowChannels"));
    auto logins = r.server.actionsNamed("Login");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].text, "Action: Login\r\nUsername: admin\r\nSecret: secret\r\n\r\n");
    EXPECT_EQ(r.server.actionsNamed("CoreShowChannels")[0].text, "Action: CoreShowChannels\r\n\r\n");
    Event first;
    ASSERT_TRUE(waitEvent(r.engine->queue(), EV_CONNECT_SUCCESS, &first));
    EXPECT_EQ(first.data, "Connect Success");
    EXPECT_TRUE(std::regex_search(
        r.trace.text(), std::regex(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] NOTICE\[ami\.cpp:\d+\]: ami )"
                                   R"(socket connect successful\n)")));
}

// The listing describes one call twice, once from each side; the test expects a link event and,
// once any second one would have been handled, exactly one call in the parser.
TEST(Session, CallsInProgressAtStartAreLinked) {
    Rig r;
    r.server.coreShowChannels = {
        "Event: CoreShowChannel\r\nChannel: SIP/801-1\r\nUniqueID: 1.1\r\nCallerIDnum: 801\r\n"
        "BridgedChannel: SIP/802-2\r\nBridgedUniqueID: 1.2\r\nBridgedCallerIDnum: 802\r\n\r\n",
        "Event: CoreShowChannel\r\nChannel: SIP/802-2\r\nUniqueID: 1.2\r\nCallerIDnum: 802\r\n"
        "BridgedChannel: SIP/801-1\r\nBridgedUniqueID: 1.1\r\nBridgedCallerIDnum: 801\r\n\r\n"};
    ASSERT_EQ(r.start(), 0);
    Event link;
    ASSERT_TRUE(waitEvent(r.engine->queue(), EV_CALL_LINK, &link));
    EXPECT_STREQ(link.as<CallLinkRecord>().number1, "801");
    // Gives the second listing entry time to be handled before the count is read, so a call
    // counted twice would show up.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(r.engine->parser().callCount(), 1u);
}

// One bad value per case; a negative port stands for the fake server's real port, so only the
// other field is wrong.
struct BadLogin {
    int port;
    const char* host;
    const char* user;
    const char* secret;
};
class InitArguments : public ::testing::TestWithParam<BadLogin> {};

TEST_P(InitArguments, AreRefusedWithoutConnecting) {
    fakeami::FakeAmiServer server;
    TraceFile trace;
    callvex::Engine engine(fastTiming());
    const BadLogin& b = GetParam();
    CallvexLoginInfo info = loginInfo(b.port < 0 ? server.port() : b.port, b.secret, b.host, b.user);
    // Refused before any socket is opened: the server must accept no connection, and the trace
    // holds exactly the two ERROR lines.
    EXPECT_EQ(engine.init(&info), -1);
    // Leaves time for a stray connection attempt to reach the server before its count is read.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(server.connectionsAccepted(), 0);
    auto lines = trace.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("] ERROR[ami.cpp:"), std::string::npos);
    EXPECT_NE(lines[0].find("]: invaild param"), std::string::npos);
    EXPECT_NE(lines[1].find("] ERROR[callvex.cpp:"), std::string::npos);
    EXPECT_NE(lines[1].find("]: InitAMI failed"), std::string::npos);
}

// Port 0, empty host, empty user and empty secret, each with every other field valid.
INSTANTIATE_TEST_SUITE_P(Cases, InitArguments,
                         ::testing::Values(BadLogin{0, "127.0.0.1", "admin", "secret"},
                                           BadLogin{-1, "", "admin", "secret"},
                                           BadLogin{-1, "127.0.0.1", "", "secret"},
                                           BadLogin{-1, "127.0.0.1", "admin", ""}));

TEST(Session, InitWithNullArgumentFailsSilently) {
    TraceFile trace;
    callvex::Engine engine(fastTiming());
    // A null argument returns -1 like the bad values, but writes nothing at all to the trace.
    EXPECT_EQ(engine.init(nullptr), -1);
    EXPECT_TRUE(trace.lines().empty());
}

TEST(Session, WrongSecretIsReportedAndNeverTreatedAsLoggedIn) {
    Rig r;
    r.server.secret = "other";
    EXPECT_EQ(r.start(), -1);
    auto lines = r.trace.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("ERROR[ami.cpp:"), std::string::npos);
    EXPECT_NE(lines[0].find("]: AMIConn failed,Please Check user name and password!"), std::string::npos);
    EXPECT_NE(lines[1].find("]: InitAMI failed"), std::string::npos);
    // Told once, and not tried again: the same secret would only be refused again.
    Event refused;
    ASSERT_TRUE(waitEvent(r.engine->queue(), EV_CONNECT_REFUSED, &refused));
    EXPECT_EQ(refused.data, "Login refused: Authentication failed");
    // A second Login is waited for during one second and must not come: the refusal is final.
    EXPECT_FALSE(r.server.waitForAction("Login", 2, 1s));
    EXPECT_FALSE(r.engine->mainConnected());
    // With no session up, a hangup request returns -1.
    EXPECT_EQ(r.engine->hangupCall("801"), -1);
}

TEST(Session, LostMainConnectionIsReportedAndRestored) {
    Rig r;
    ASSERT_EQ(r.start(), 0);
    ASSERT_TRUE(waitEvent(r.engine->queue(), EV_CONNECT_SUCCESS));
    // The connection is cut from the switch's side; the engine must report it, log in again (the
    // second Login) and log the WARNING line about retrying every 5 seconds.
    r.server.dropMain();
    Event lost;
    ASSERT_TRUE(waitEvent(r.engine->queue(), EV_CONNECT_INTERRUPTED, &lost));
    EXPECT_EQ(lost.data, "Connect Interrupted");
    ASSERT_TRUE(waitEvent(r.engine->queue(), EV_CONNECT_SUCCESS));
    EXPECT_TRUE(r.server.waitForAction("Login", 2));
    EXPECT_TRUE(std::regex_search(
        r.trace.text(),
        std::regex(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] WARNING\[ami\.cpp:\d+\]: ami socket close, )"
                   R"(try to connect comm every 5 seconds\n)")));
    // Events flow on the new connection.
    ASSERT_TRUE(r.server.pushToMain("Event: Reload\r\nModule: All\r\n\r\n"));
    // A Reload pushed after the reconnection must reach the queue, so events are read from the new
    // socket.
    EXPECT_TRUE(waitEvent(r.engine->queue(), EV_PBX_RELOAD));
}

TEST(Session, SwitchThatComesBackLaterIsReconnected) {
    Rig r;
    ASSERT_EQ(r.start(), 0);
    // While paused, the switch refuses connections, so the engine's attempts during the half
    // second fail and it stays disconnected until resume.
    r.server.pause();
    r.server.dropMain();
    ASSERT_TRUE(waitEvent(r.engine->queue(), EV_CONNECT_INTERRUPTED));
    std::this_thread::sleep_for(500ms); // a few refused attempts
    EXPECT_FALSE(r.engine->mainConnected());
    r.server.resume();
    EXPECT_TRUE(waitEvent(r.engine->queue(), EV_CONNECT_SUCCESS));
}

TEST(Session, SilentPeerCountsAsLost) {
    Rig r;
    callvex::Timing t = fastTiming();
    // With the keepalive pushed out to a minute, nothing makes the switch talk, so the 300 ms
    // silence limit alone must end the session within the 3 s wait.
    t.keepaliveMs = 60000; // no Ping, so the switch stays silent
    t.silenceLimitMs = 300;
    ASSERT_EQ(r.start(t), 0);
    EXPECT_TRUE(waitEvent(r.engine->queue(), EV_CONNECT_INTERRUPTED, nullptr, nullptr, 3s));
}

TEST(Session, KeepaliveSendsPing) {
    Rig r;
    callvex::Timing t = fastTiming();
    t.keepaliveMs = 50;
    ASSERT_EQ(r.start(t), 0);
    ASSERT_TRUE(r.server.waitForAction("Ping", 2));
    // The first Ping's exact text, Parameters line included.
    EXPECT_EQ(r.server.actionsNamed("Ping")[0].text, "Action: Ping\r\nParameters: None\r\n\r\n");
}

TEST(Session, SwitchWithoutGreetingGivesNoConnectionSlow) {
    Rig r;
    r.server.sendGreeting = false;
    callvex::Timing t = fastTiming();
    // With no greeting, start still returns -1 and logs the parameter message, and no Login ever
    // reaches the switch.
    t.initWatchMs = 10000;
    EXPECT_EQ(r.start(t), -1);
    EXPECT_NE(r.trace.text().find("AMIConn failed, Please Check the param and PBX settings!\n"),
              std::string::npos);
    EXPECT_TRUE(r.server.actionsNamed("Login").empty());
}

TEST(Session, BurstCutAtOddPlacesArrivesWholeAndInOrder) {
    Rig r;
    ASSERT_EQ(r.start(), 0);
    ASSERT_TRUE(waitEvent(r.engine->queue(), EV_CONNECT_SUCCESS));
    // Statuses cycle 0, 1, 2 and extensions count up from 100000, so each event's expected fields
    // follow from its position alone.
    constexpr int kEvents = 20000;
    std::string stream;
    for (int i = 0; i < kEvents; ++i)
        stream += extStatus(std::to_string(100000 + i), "SIP/" + std::to_string(100000 + i), i % 3);
    // Writes whose sizes never line up with block ends; the first ones split inside a
    // key, inside a value and inside the CR LF pairs.
    std::vector<std::string> pieces;
    // The first pieces end at offsets 7, 40, 101, 163, 226, 227, 4320, 8416, 12513, 13490, 13503
    // and 13505, then the sizes repeat.
    const std::size_t sizes[] = {7, 33, 61, 62, 63, 1, 4093, 4096, 4097, 977, 13, 2};
    std::size_t off = 0;
    for (std::size_t i = 0; off < stream.size(); ++i) {
        // The last piece is clipped to what is left of the stream.
        std::size_t n = std::min(sizes[i % std::size(sizes)], stream.size() - off);
        pieces.push_back(stream.substr(off, n));
        off += n;
    }
    // Writing from its own thread lets the queue be drained while data is still arriving.
    std::thread pusher([&] {
        for (const auto& p : pieces)
            r.server.pushToMain(p);
    });
    int next = 0;
    auto deadline = std::chrono::steady_clock::now() + 30s;
    while (next < kEvents && std::chrono::steady_clock::now() < deadline) {
        // take returns null when the queue is empty, so the loop polls every millisecond until all
        // events came or 30 s passed.
        PbxEvent* e = r.engine->queue().take();
        if (!e) {
            std::this_thread::sleep_for(1ms);
            continue;
        }
        // Events of other types are released without being checked or counted.
        if (e->type == EV_EXTEN_STATUS) {
            ExtensionStatusRecord rec;
            std::memcpy(&rec, e->data, sizeof rec);
            ASSERT_EQ(std::string(rec.exten), std::to_string(100000 + next));
            ASSERT_EQ(std::string(rec.hint), "SIP/" + std::to_string(100000 + next));
            ASSERT_EQ(rec.status, next % 3);
            ++next;
        }
        // Every taken event, checked or not, is handed back through releaseEvent.
        callvex::EventQueue::releaseEvent(e);
    }
    pusher.join();
    EXPECT_EQ(next, kEvents);
    std::this_thread::sleep_for(50ms);
    // After the last expected event and a pause, the queue must be empty: no event was delivered
    // twice.
    EXPECT_EQ(r.engine->queue().take(), nullptr); // nothing twice
}

// A call that ended while the session was away is dropped after the reconnection (with a
// link-ended event), one that survived stays usable, and one that began meanwhile is
// linked; the same with either generation's events and channel listing.
struct OutageCase {
    // Used as the test name suffix.
    const char* name;
    // Picks the generation; the two cases send 1.3 and 9.0.0.
    const char* greeting;
    std::string (*call)(const std::string& a, const std::string& b, const std::string& ua,
                        const std::string& ub);
    std::vector<std::string> (*listing)(const std::vector<std::array<std::string, 3>>& pairs);
};

// Channels are named SIP/<extension>-1 on both sides.
std::string classicCall(const std::string& a, const std::string& b, const std::string& ua,
                        const std::string& ub) {
    return bridge("SIP/" + a + "-1", a, ua, "SIP/" + b + "-1", b, ub);
}
// A DialBegin from a to b, then BridgeEnter for b and a into bridge br-<a>, both with a's unique
// id as Linkedid; call("801","802","1.1","1.2") puts SIP/802-1 (1.2) and SIP/801-1 (1.1) in
// br-801.
std::string modernCall(const std::string& a, const std::string& b, const std::string& ua,
                       const std::string& ub) {
    auto enter = [&](const std::string& ext, const std::string& uid, const std::string& bridgeId) {
        return "Event: BridgeEnter\r\nPrivilege: call,all\r\nBridgeUniqueid: " + bridgeId +
               "\r\nBridgeType: basic\r\nChannel: SIP/" + ext + "-1\r\nCallerIDNum: " + ext +
               "\r\nConnectedLineNum: 0\r\nUniqueid: " + uid + "\r\nLinkedid: " + ua + "\r\n\r\n";
    };
    return "Event: DialBegin\r\nPrivilege: call,all\r\nChannel: SIP/" + a + "-1\r\nCallerIDNum: " + a +
           "\r\nUniqueid: " + ua + "\r\nDestChannel: SIP/" + b + "-1\r\nDestCallerIDNum: " + b +
           "\r\nDestUniqueid: " + ub + "\r\nDialString: " + b + "\r\n\r\n" + enter(b, ub, "br-" + a) +
           enter(a, ua, "br-" + a);
}
// pairs: {extension, unique id, peer extension} per channel up now.
std::vector<std::string> classicListing(const std::vector<std::array<std::string, 3>>& channels) {
    std::vector<std::string> out;
    for (const auto& c : channels)
        for (const auto& p : channels)
            if (p[0] == c[2])
                out.push_back("Event: CoreShowChannel\r\nChannel: SIP/" + c[0] + "-1\r\nUniqueID: " + c[1] +
                              "\r\nCallerIDnum: " + c[0] + "\r\nBridgedChannel: SIP/" + p[0] +
                              "-1\r\nBridgedUniqueID: " + p[1] + "\r\nBridgedCallerIDnum: " + p[0] +
                              "\r\n\r\n");
    return out;
}
std::vector<std::string> modernListing(const std::vector<std::array<std::string, 3>>& channels) {
    std::vector<std::string> out;
    for (const auto& c : channels) {
        // Both sides get the same id from the smaller extension: 806 with peer 805 gives br-805,
        // as does 805, matching modernCall's br-<a> when a is the smaller.
        const std::string bridgeId = "br-" + std::min(c[0], c[2]);
        out.push_back("Event: CoreShowChannel\r\nChannel: SIP/" + c[0] + "-1\r\nCallerIDNum: " + c[0] +
                      "\r\nUniqueid: " + c[1] + "\r\nBridgeId: " + bridgeId + "\r\n\r\n");
    }
    return out;
}

class Outage : public ::testing::TestWithParam<OutageCase> {};

TEST_P(Outage, ReconnectionDropsCallsThatEndedAndKeepsTheRest) {
    const OutageCase& c = GetParam();
    Rig r;
    r.server.greeting = c.greeting;
    ASSERT_EQ(r.start(), 0);
    ASSERT_TRUE(r.server.waitForAction("CoreShowChannels"));
    // Two calls, 801-802 and 803-804, pushed in one write; both links must arrive and the parser
    // must count two calls.
    ASSERT_TRUE(r.server.pushToMain(c.call("801", "802", "1.1", "1.2") + c.call("803", "804", "2.1", "2.2")));
    std::vector<Event> seen;
    ASSERT_TRUE(waitEvent(r.engine->queue(), EV_CALL_LINK, nullptr, &seen));
    ASSERT_TRUE(waitEvent(r.engine->queue(), EV_CALL_LINK));
    ASSERT_EQ(r.engine->parser().callCount(), 2u);

    // 801-802 ends during the outage, 803-804 goes on, 805-806 begins.
    r.server.coreShowChannels = c.listing(
        {{"803", "2.1", "804"}, {"804", "2.2", "803"}, {"805", "3.1", "806"}, {"806", "3.2", "805"}});
    // The new listing was set before the drop, so the CoreShowChannels after the reconnection sees
    // the outage's outcome.
    r.server.dropMain();
    ASSERT_TRUE(waitEvent(r.engine->queue(), EV_CONNECT_INTERRUPTED));
    ASSERT_TRUE(waitEvent(r.engine->queue(), EV_CONNECT_SUCCESS));
    ASSERT_TRUE(r.server.waitForAction("CoreShowChannels", 2));
    EXPECT_EQ(r.server.actionsNamed("CoreShowChannels")[1].text, "Action: CoreShowChannels\r\n\r\n");

    std::vector<std::string> links;
    for (int i = 0; i < 2; ++i) {
        Event link;
        ASSERT_TRUE(waitEvent(r.engine->queue(), EV_CALL_LINK, &link));
        auto rec = link.as<CallLinkRecord>();
        links.push_back(std::to_string(rec.kind) + " " + rec.number1 + " " + rec.number2);
    }
    // The order of the two link events is not fixed, so they are compared sorted: kind 0 for the
    // call that ended, 1 for the one that began.
    std::sort(links.begin(), links.end());
    EXPECT_EQ(links, (std::vector<std::string>{"0 801 802", "1 805 806"}));
    std::this_thread::sleep_for(50ms);
    // 803-804 was already known, so the listing must not report it again.
    EXPECT_TRUE(drain(r.engine->queue()).empty()); // nothing for the call that survived
    EXPECT_EQ(r.engine->parser().callCount(), 2u);
    // The dropped call can no longer be hung up; the surviving and the new call can, through
    // either party.
    EXPECT_EQ(r.engine->hangupCall("801"), -1);
    EXPECT_EQ(r.engine->hangupCall("803"), 0);
    EXPECT_EQ(r.engine->hangupCall("806"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Generations, Outage,
    ::testing::Values(OutageCase{"Asterisk11", "Asterisk Call Manager/1.3\r\n", classicCall, classicListing},
                      OutageCase{"Asterisk20", "Asterisk Call Manager/9.0.0\r\n", modernCall, modernListing}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Session, GenerationComesFromTheGreeting) {
    // Each greeting gets a fresh Rig; a Reload is pushed and taken before the check, so the
    // session has read past the greeting by then.
    for (const auto& [greeting, generation] : std::vector<std::pair<std::string, callvex::Generation>>{
             {"Asterisk Call Manager/1.3\r\n", callvex::Generation::Classic},
             {"Asterisk Call Manager/9.0.0\r\n", callvex::Generation::Modern}}) {
        Rig r;
        r.server.greeting = greeting;
        ASSERT_EQ(r.start(), 0);
        ASSERT_TRUE(r.server.pushToMain("Event: Reload\r\nModule: All\r\n\r\n"));
        ASSERT_TRUE(waitEvent(r.engine->queue(), EV_PBX_RELOAD));
        EXPECT_EQ(r.engine->parser().generation(), generation) << greeting;
    }
}

// An open session with nothing to say sleeps: neither the reader nor the dispatch thread
// wakes until data comes (the keepalive, set far off here, is the only timer).
TEST(Session, IdleSessionDoesNotWakeUp) {
    Rig r;
    callvex::Timing t = fastTiming();
    // Keepalive and silence limit are set far beyond the test's length, so no timer fires while
    // the counts are watched.
    t.keepaliveMs = 60000;
    t.silenceLimitMs = 120000;
    ASSERT_EQ(r.start(t), 0);
    ASSERT_TRUE(r.server.waitForAction("CoreShowChannels"));
    ASSERT_TRUE(r.server.pushToMain("Event: Reload\r\nModule: All\r\n\r\n"));
    ASSERT_TRUE(waitEvent(r.engine->queue(), EV_PBX_RELOAD));

    // The event reaches the queue before its threads have gone back to sleep: the handling of that
    // data ends once the counts stop moving (a slow sanitizer build may take a while).
    auto before = r.engine->wakeups();
    // Waits up to 40 rounds of 50 ms for both wakeup counts to stop changing after the first
    // Reload.
    for (int i = 0; i < 40; ++i) {
        std::this_thread::sleep_for(50ms);
        const auto now = r.engine->wakeups();
        if (now.reader == before.reader && now.dispatch == before.dispatch) break;
        before = now;
    }
    // 700 ms with no data must leave both counts where they settled.
    std::this_thread::sleep_for(700ms);
    const auto idle = r.engine->wakeups();
    EXPECT_EQ(idle.reader, before.reader);
    EXPECT_EQ(idle.dispatch, before.dispatch);

    // Data wakes both at once.
    ASSERT_TRUE(r.server.pushToMain("Event: Reload\r\nModule: All\r\n\r\n"));
    ASSERT_TRUE(waitEvent(r.engine->queue(), EV_PBX_RELOAD));
    EXPECT_GT(r.engine->wakeups().reader, idle.reader);
    EXPECT_GT(r.engine->wakeups().dispatch, idle.dispatch);
}
