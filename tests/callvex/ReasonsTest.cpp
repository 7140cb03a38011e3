// Why things fail, told to the client: a refused login that stays refused, an end to a session
// that leaves nothing behind, the switch's own words for a refusal, a distinct time-out, and
// host names. All against the fake switch over loopback.
#include "EngineRig.h"
#include "Failure.h"

#include <dirent.h>

#include <fstream>

#include <algorithm>
#include <cerrno>

using namespace rig;
using namespace std::chrono_literals;

namespace {

int entriesIn(const char* dir) {
    int n = 0;
    if (DIR* d = ::opendir(dir)) {
        while (::readdir(d))
            ++n;
        ::closedir(d);
    }
    return n;
}

std::string debugThreads() {
    std::string out;
    if (DIR* d = ::opendir("/proc/self/task")) {
        while (dirent* e = ::readdir(d)) {
            if (e->d_name[0] == '.') continue;
            std::ifstream in(std::string("/proc/self/task/") + e->d_name + "/wchan");
            std::string w;
            in >> w;
            std::ifstream st(std::string("/proc/self/task/") + e->d_name + "/stat");
            std::string line;
            std::getline(st, line);
            out += "\n  " + std::string(e->d_name) + " " + w + " " + line.substr(0, 60);
        }
        ::closedir(d);
    }
    return out;
}

// Waits until the process is back to (at most) the given number of threads and descriptors.
bool backTo(int threads, int fds) {
    const auto until = std::chrono::steady_clock::now() + 3s;
    while (std::chrono::steady_clock::now() < until) {
        if (entriesIn("/proc/self/task") <= threads && entriesIn("/proc/self/fd") <= fds) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

int init(callvex::Engine& e, int port, const char* secret, const char* host = "127.0.0.1") {
    callvex::clearFailure();
    CallvexLoginInfo info = loginInfo(port, secret, host);
    return e.init(&info);
}

} // namespace

TEST(Reasons, WrongSecretIsFinalAndTheRightOneWorksInTheSameProcess) {
    fakeami::FakeAmiServer server;
    TraceFile trace;
    callvex::Engine engine(fastTiming());

    EXPECT_EQ(init(engine, server.port(), "wrong"), -1);
    const callvex::Failure f = callvex::threadFailure();
    EXPECT_EQ(f.kind, CALLVEX_FAIL_AUTH);
    EXPECT_EQ(f.message, "Authentication failed");
    EXPECT_NE(f.text.find("Authentication failed"), std::string::npos);
    Event refused;
    ASSERT_TRUE(waitEvent(engine.queue(), EV_CONNECT_REFUSED, &refused));
    EXPECT_EQ(refused.data, "Login refused: Authentication failed");

    // Several reconnection periods: no second login with the refused secret.
    std::this_thread::sleep_for(std::chrono::milliseconds(fastTiming().reconnectMs * 4));
    EXPECT_EQ(server.actionsNamed("Login").size(), 1u);

    EXPECT_EQ(init(engine, server.port(), "secret"), 0);
    EXPECT_FALSE(callvex::threadFailure());
    EXPECT_TRUE(waitEvent(engine.queue(), EV_CONNECT_SUCCESS));
    const auto logins = server.actionsNamed("Login");
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_EQ(logins[1].value("Secret"), "secret");
}

TEST(Reasons, EndLogsOffAndLeavesNoThreadOrDescriptorAndInitStartsAgain) {
    fakeami::FakeAmiServer server;
    TraceFile trace;
    callvex::Engine engine(fastTiming());
    engine.queue().handle(); // the handle stays across the end: made before counting
    const int threads = entriesIn("/proc/self/task");
    const int fds = entriesIn("/proc/self/fd");

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(init(engine, server.port(), "secret"), 0);
        ASSERT_TRUE(waitEvent(engine.queue(), EV_CONNECT_SUCCESS));
        server.pushToMain(extStatus("801", "SIP/801", 1));
        std::this_thread::sleep_for(50ms);
        engine.end();
        EXPECT_TRUE(server.waitForAction("Logoff", round + 1));
        EXPECT_EQ(engine.queue().size(), 0u); // the queued events went with the session
        EXPECT_FALSE(engine.mainConnected());
        // The fake switch keeps one descriptor per connection it accepted (it closes them at its end).
        const int serverFds = server.connectionsAccepted();
        EXPECT_TRUE(backTo(threads, fds + serverFds)) << entriesIn("/proc/self/task") << " threads (" << threads
                                                      << " before), " << entriesIn("/proc/self/fd")
                                                      << " descriptors (" << fds << " + " << serverFds << ")"
                                                      << debugThreads();
    }
    EXPECT_EQ(server.actionsNamed("Login").size(), 2u);
}

TEST(Reasons, ConnectionFailuresAreToldByKind) {
    int closedPort = 0;
    {
        int fd = fakeami::listenOnLoopback(&closedPort);
        ::close(fd); // nobody listens there any more
    }
    fakeami::FakeAmiServer server;
    TraceFile trace;
    const std::string tooLong(16, '1');
    struct Case {
        const char* name;
        std::string host;
        int port;
        int kind;
    } cases[] = {
        {"closed port", "127.0.0.1", closedPort, CALLVEX_FAIL_NETWORK},
        {"IPv6 address, closed port", "::1", closedPort, CALLVEX_FAIL_NETWORK},
        {"name that does not resolve", "no-such-switch.invalid", server.port(), CALLVEX_FAIL_ARGUMENT},
        {"host filling its field", tooLong, server.port(), CALLVEX_FAIL_ARGUMENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        callvex::Engine engine(fastTiming());
        CallvexLoginInfo info = loginInfo(c.port);
        std::memcpy(info.host, c.host.data(), std::min(c.host.size(), sizeof info.host));
        if (c.host.size() < sizeof info.host) info.host[c.host.size()] = '\0';
        callvex::clearFailure();
        const auto begin = std::chrono::steady_clock::now();
        EXPECT_EQ(engine.init(&info), -1);
        // Told at once, not after the whole wait for a login.
        EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(fastTiming().initWatchMs));
        EXPECT_EQ(callvex::threadFailure().kind, c.kind) << callvex::threadFailure().text;
        if (c.host == "127.0.0.1") EXPECT_EQ(callvex::threadFailure().osError, ECONNREFUSED);
    }
    EXPECT_TRUE(server.actionsNamed("Login").empty());

    // A name is resolved and connected to.
    callvex::Engine engine(fastTiming());
    EXPECT_EQ(init(engine, server.port(), "secret", "localhost"), 0) << callvex::threadFailure().text;
}

TEST(Reasons, CommandsTellTheSwitchsWordsNoCallAndTimeOut) {
    Rig r;
    r.server.handler = [](const fakeami::Action& a) -> std::optional<std::vector<std::string>> {
        if (a.name == "Hangup" && a.value("Channel") == "SIP/802-00000002")
            return std::vector<std::string>{}; // the switch never answers this one
        if (a.name == "Hangup")
            return std::vector<std::string>{"Response: Error\r\nMessage: No such channel\r\n\r\n"};
        return std::nullopt;
    };
    // Long enough for the refusal to come back on a loaded machine under the thread sanitizer
    // (the switch's silence takes the whole wait).
    callvex::Timing t = fastTiming();
    t.replyWaitMs = 1500;
    ASSERT_EQ(r.start(t), 0);
    r.link801And802();

    callvex::clearFailure();
    EXPECT_EQ(r.engine->hangupCall("801"), -1);
    EXPECT_EQ(callvex::threadFailure().kind, CALLVEX_FAIL_REFUSED);
    EXPECT_EQ(callvex::threadFailure().message, "No such channel");

    callvex::clearFailure();
    EXPECT_EQ(r.engine->hangupCall("802"), CALLVEX_ERR_TIMEOUT);
    EXPECT_EQ(callvex::threadFailure().kind, CALLVEX_FAIL_TIMEOUT);

    callvex::clearFailure();
    EXPECT_EQ(r.engine->hangupCall("803"), -1);
    EXPECT_EQ(callvex::threadFailure().kind, CALLVEX_FAIL_NO_CALL);

    callvex::clearFailure();
    EXPECT_EQ(r.engine->spyCall("801", "805", 7), -1);
    EXPECT_EQ(callvex::threadFailure().kind, CALLVEX_FAIL_ARGUMENT);

    // The reason is the calling thread's own.
    callvex::Failure other;
    std::thread([&] {
        callvex::clearFailure();
        r.engine->hangupCall(nullptr);
        other = callvex::threadFailure();
    }).join();
    EXPECT_EQ(other.kind, CALLVEX_FAIL_ARGUMENT);
    EXPECT_EQ(callvex::threadFailure().kind, CALLVEX_FAIL_ARGUMENT); // still the spy's
    EXPECT_NE(callvex::threadFailure().text.find("mode"), std::string::npos);
}

// Asterisk has no SendDTMF action: each digit goes as its own PlayDTMF on the extension's
// channel, in order, and a refused digit ends the function's success.
TEST(Dtmf, PlayDtmfOneDigitAtATimeOnTheExtensionsChannel) {
    Rig r;
    std::atomic<bool> refuseTwo{false};
    r.server.handler = [&](const fakeami::Action& a) -> std::optional<std::vector<std::string>> {
        if (a.name != "PlayDTMF") return std::nullopt;
        if (refuseTwo && a.value("Digit") == "2")
            return std::vector<std::string>{"Response: Error\r\nMessage: Channel not found\r\n\r\n"};
        return std::vector<std::string>{"Response: Success\r\nMessage: DTMF successfully queued\r\n\r\n"};
    };
    ASSERT_EQ(r.start(), 0);
    r.link801And802();

    EXPECT_EQ(r.engine->sendDtmf("802", "1*9#"), 0);
    auto played = r.server.actionsNamed("PlayDTMF");
    ASSERT_EQ(played.size(), 4u);
    std::string digits;
    for (const auto& a : played) {
        EXPECT_EQ(a.value("Channel"), "SIP/802-00000002");
        EXPECT_EQ(a.connection, r.server.actionsNamed("Login").front().connection);
        digits += a.value("Digit");
    }
    EXPECT_EQ(digits, "1*9#");
    EXPECT_EQ(played[0].text, "Action: PlayDTMF\r\nChannel: SIP/802-00000002\r\nDigit: 1\r\n\r\n");
    EXPECT_TRUE(r.server.actionsNamed("SendDTMF").empty());

    refuseTwo = true;
    callvex::clearFailure();
    EXPECT_EQ(r.engine->sendDtmf("801", "123"), -1);
    EXPECT_EQ(callvex::threadFailure().kind, CALLVEX_FAIL_REFUSED);
    EXPECT_EQ(callvex::threadFailure().message, "Channel not found");
    EXPECT_EQ(r.server.actionsNamed("PlayDTMF").size(), 6u); // 1 and 2; 3 never sent

    callvex::clearFailure();
    EXPECT_EQ(r.engine->sendDtmf("801", "12x"), -1); // nothing of a bad number is played
    EXPECT_EQ(callvex::threadFailure().kind, CALLVEX_FAIL_ARGUMENT);
    EXPECT_EQ(r.server.actionsNamed("PlayDTMF").size(), 6u);
}

// Any action on the main connection, with the events of the list it starts, and the raw
// stream of events.
TEST(AnyAction, ReplyWithItsListAndRawEvents) {
    Rig r;
    r.server.handler = [](const fakeami::Action& a) -> std::optional<std::vector<std::string>> {
        const std::string id = a.value("ActionID");
        if (a.name == "SIPpeers")
            return std::vector<std::string>{
                "Response: Success\r\nActionID: " + id + "\r\nEventList: start\r\nMessage: Peer status list will follow\r\n\r\n",
                "Event: PeerEntry\r\nActionID: " + id + "\r\nObjectName: 801\r\n\r\n"
                "Event: Reload\r\nModule: manager\r\n\r\n" // not of this list
                "Event: PeerEntry\r\nActionID: " + id + "\r\nObjectName: 802\r\n\r\n",
                "Event: PeerlistComplete\r\nActionID: " + id + "\r\nEventList: Complete\r\nListItems: 2\r\n\r\n"};
        if (a.name == "Status")
            return std::vector<std::string>{"Response: Error\r\nActionID: " + id + "\r\nMessage: No such channel\r\n\r\n"};
        return std::nullopt;
    };
    ASSERT_EQ(r.start(), 0);
    ASSERT_TRUE(waitEvent(r.engine->queue(), EV_CONNECT_SUCCESS));

    char* reply = nullptr;
    ASSERT_EQ(r.engine->sendAction("Action: SIPpeers\nActionID: list-1", 2000, &reply), 0);
    ASSERT_NE(reply, nullptr);
    EXPECT_STREQ(reply,
                 "Response: Success\r\nActionID: list-1\r\nEventList: start\r\nMessage: Peer status list will follow\r\n\r\n"
                 "Event: PeerEntry\r\nActionID: list-1\r\nObjectName: 801\r\n\r\n"
                 "Event: PeerEntry\r\nActionID: list-1\r\nObjectName: 802\r\n\r\n"
                 "Event: PeerlistComplete\r\nActionID: list-1\r\nEventList: Complete\r\nListItems: 2\r\n\r\n");
    std::free(reply);
    reply = nullptr;

    callvex::clearFailure();
    EXPECT_EQ(r.engine->sendAction("Action: Status\r\nChannel: SIP/9-1\r\n", 0, &reply), -1);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(callvex::threadFailure().kind, CALLVEX_FAIL_REFUSED);
    EXPECT_EQ(callvex::threadFailure().message, "No such channel");
    std::free(reply);
    EXPECT_EQ(r.server.actionsNamed("Status")[0].value("ActionID").rfind("callvex-", 0), 0u);

    // Nothing can ride along behind an empty line, and an action begins with its name.
    for (const char* bad : {"Action: Ping\n\nAction: Logoff", "Channel: x", "Action: Ping\nno colon", ""}) {
        reply = nullptr;
        callvex::clearFailure();
        EXPECT_EQ(r.engine->sendAction(bad, 0, &reply), -1) << bad;
        EXPECT_EQ(callvex::threadFailure().kind, CALLVEX_FAIL_ARGUMENT) << bad;
        EXPECT_EQ(reply, nullptr);
    }
    EXPECT_TRUE(r.server.actionsNamed("Logoff").empty());

    drain(r.engine->queue());
    r.engine->setRawEvents(true);
    r.server.pushToMain(extStatus("801", "SIP/801", 1));
    Event raw;
    std::vector<Event> before;
    ASSERT_TRUE(waitEvent(r.engine->queue(), EV_AMI_EVENT, &raw, &before));
    EXPECT_TRUE(before.empty()); // the raw event comes before the record made of it
    EXPECT_EQ(raw.data, "Event: ExtensionStatus\r\nPrivilege: call,all\r\nExten: 801\r\nContext: default\r\n"
                        "Hint: SIP/801\r\nStatus: 1\r\n");
    EXPECT_TRUE(waitEvent(r.engine->queue(), EV_EXTEN_STATUS));
    r.engine->setRawEvents(false);
    r.server.pushToMain(extStatus("802", "SIP/802", 1));
    std::vector<Event> after;
    EXPECT_TRUE(waitEvent(r.engine->queue(), EV_EXTEN_STATUS, nullptr, &after));
    EXPECT_TRUE(after.empty());
}
