#include "EngineRig.h"

#include <regex>

using namespace rig;
using namespace std::chrono_literals;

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
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(r.engine->parser().callCount(), 1u);
}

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
    EXPECT_EQ(engine.init(&info), -1);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(server.connectionsAccepted(), 0);
    auto lines = trace.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("] ERROR[ami.cpp:"), std::string::npos);
    EXPECT_NE(lines[0].find("]: invaild param"), std::string::npos);
    EXPECT_NE(lines[1].find("] ERROR[callvex.cpp:"), std::string::npos);
    EXPECT_NE(lines[1].find("]: InitAMI failed"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, InitArguments,
                         ::testing::Values(BadLogin{0, "127.0.0.1", "admin", "secret"},
                                           BadLogin{-1, "", "admin", "secret"},
                                           BadLogin{-1, "127.0.0.1", "", "secret"},
                                           BadLogin{-1, "127.0.0.1", "admin", ""}));

TEST(Session, InitWithNullArgumentFailsSilently) {
    TraceFile trace;
    callvex::Engine engine(fastTiming());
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
    // It goes on trying every reconnect period, still refused.
    EXPECT_TRUE(r.server.waitForAction("Login", 3, 3s));
    EXPECT_FALSE(r.engine->mainConnected());
    EXPECT_EQ(r.engine->hangupCall("801"), -1);
}

TEST(Session, LostMainConnectionIsReportedAndRestored) {
    Rig r;
    ASSERT_EQ(r.start(), 0);
    ASSERT_TRUE(waitEvent(r.engine->queue(), EV_CONNECT_SUCCESS));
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
    EXPECT_TRUE(waitEvent(r.engine->queue(), EV_PBX_RELOAD));
}

TEST(Session, SwitchThatComesBackLaterIsReconnected) {
    Rig r;
    ASSERT_EQ(r.start(), 0);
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
    EXPECT_EQ(r.server.actionsNamed("Ping")[0].text, "Action: Ping\r\nParameters: None\r\n\r\n");
}

TEST(Session, SwitchWithoutGreetingGivesNoConnectionSlow) {
    Rig r;
    r.server.sendGreeting = false;
    callvex::Timing t = fastTiming();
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
    constexpr int kEvents = 20000;
    std::string stream;
    for (int i = 0; i < kEvents; ++i)
        stream += extStatus(std::to_string(100000 + i), "SIP/" + std::to_string(100000 + i), i % 3);
    // Writes whose sizes never line up with block ends; the first ones split inside a
    // key, inside a value and inside the CR LF pairs.
    std::vector<std::string> pieces;
    const std::size_t sizes[] = {7, 33, 61, 62, 63, 1, 4093, 4096, 4097, 977, 13, 2};
    std::size_t off = 0;
    for (std::size_t i = 0; off < stream.size(); ++i) {
        std::size_t n = std::min(sizes[i % std::size(sizes)], stream.size() - off);
        pieces.push_back(stream.substr(off, n));
        off += n;
    }
    std::thread pusher([&] {
        for (const auto& p : pieces)
            r.server.pushToMain(p);
    });
    int next = 0;
    auto deadline = std::chrono::steady_clock::now() + 30s;
    while (next < kEvents && std::chrono::steady_clock::now() < deadline) {
        PbxEvent* e = r.engine->queue().take();
        if (!e) {
            std::this_thread::sleep_for(1ms);
            continue;
        }
        if (e->type == EV_EXTEN_STATUS) {
            ExtensionStatusRecord rec;
            std::memcpy(&rec, e->data, sizeof rec);
            ASSERT_EQ(std::string(rec.exten), std::to_string(100000 + next));
            ASSERT_EQ(std::string(rec.hint), "SIP/" + std::to_string(100000 + next));
            ASSERT_EQ(rec.status, next % 3);
            ++next;
        }
        callvex::EventQueue::releaseEvent(e);
    }
    pusher.join();
    EXPECT_EQ(next, kEvents);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(r.engine->queue().take(), nullptr); // nothing twice
}
