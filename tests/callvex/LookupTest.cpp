// Lookups made while events are parsed (the IAX peer check of an unavailable extension,
// the extension of a dialled analogue line) go to the switch on connections of their own:
// a slow answer holds back only the records of the same parties.
#include "EngineRig.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

using namespace rig;
using namespace std::chrono_literals;

namespace {

// Holds the switch's answer to one action until the test opens it.
class Gate {
public:
    void open() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            open_ = true;
        }
        cv_.notify_all();
    }
    void pass() {
        std::unique_lock<std::mutex> lock(mutex_);
        cv_.wait_for(lock, 10s, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool open_ = false;
};

std::string dialToAnalogueLine(const std::string& caller, const std::string& line) {
    return "Event: Dial\r\nPrivilege: call,all\r\nSubEvent: Begin\r\nChannel: SIP/" + caller +
           "-00000001\r\nDestination: DAHDI/" + line + "-1\r\nCallerIDNum: " + caller +
           "\r\nUniqueID: 1.1\r\nDestUniqueID: 1.2\r\nDialstring: " + line + "\r\n\r\n";
}

std::string hangup(const std::string& channel, const std::string& number, const std::string& uniqueId) {
    return "Event: Hangup\r\nPrivilege: call,all\r\nChannel: " + channel + "\r\nUniqueid: " + uniqueId +
           "\r\nCallerIDNum: " + number + "\r\nCause: 16\r\n\r\n";
}

// What a record says, in a form the cases can list.
std::string describe(const Event& e) {
    switch (e.type) {
    case EV_EXTEN_STATUS: {
        auto r = e.as<ExtensionStatusRecord>();
        return "status " + std::string(r.exten) + "=" + std::to_string(r.status);
    }
    case EV_CALL_DIAL: {
        auto r = e.as<DialRecord>();
        return "dial " + std::string(r.caller) + "->" + r.callee;
    }
    case EV_CALL_LINK: {
        auto r = e.as<CallLinkRecord>();
        return "link" + std::to_string(r.kind) + " " + r.number1 + "," + r.number2;
    }
    default:
        return e.data;
    }
}

// Takes events until count have come or the time is up.
std::vector<std::string> take(callvex::EventQueue& q, std::size_t count, std::chrono::milliseconds limit) {
    std::vector<std::string> out;
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (out.size() < count && std::chrono::steady_clock::now() < deadline) {
        if (PbxEvent* e = q.wait(20)) {
            out.push_back(describe({e->type, std::string(e->data, static_cast<std::size_t>(e->length))}));
            callvex::EventQueue::releaseEvent(e);
        }
    }
    return out;
}

struct SlowCase {
    const char* name;
    const char* slowAction;  // the lookup's action, and for a console command its text
    const char* slowCommand; //   (empty for any)
    std::string held;        // needs the lookup
    std::string samePartyLater;
    std::vector<std::string> whileSlow; // unrelated events, delivered at once
    std::vector<std::string> afterAnswer;
};

const std::string kUnrelated = extStatus("805", "SIP/805", 1) + "Event: Reload\r\nModule: All\r\n\r\n";

class SlowLookup : public ::testing::TestWithParam<SlowCase> {};

TEST_P(SlowLookup, OtherEventsFlowAndTheCallKeepsItsOrder) {
    const SlowCase& c = GetParam();
    Rig r;
    Gate gate;
    r.server.consoleOutput["iax2 show peer 804"] = "\n\n  * Name       : 804\n  Status       : OK (3 ms)\n\n";
    r.server.database["FXSEXTEN/1"] = "803";
    r.server.handler = [&](const fakeami::Action& a) -> std::optional<std::vector<std::string>> {
        if (a.name == c.slowAction && (!*c.slowCommand || a.value("command") == c.slowCommand)) gate.pass();
        return std::nullopt; // then the usual answer
    };
    ASSERT_EQ(r.start(), 0);
    ASSERT_TRUE(waitEvent(r.engine->queue(), EV_CONNECT_SUCCESS));

    ASSERT_TRUE(r.server.pushToMain(c.held + c.samePartyLater + kUnrelated));
    EXPECT_EQ(take(r.engine->queue(), c.whileSlow.size(), 3s), c.whileSlow);
    EXPECT_TRUE(r.server.waitForAction(c.slowAction)); // the lookup is under way
    EXPECT_EQ(r.engine->queue().wait(100), nullptr);   // and holds back the rest
    gate.open();
    EXPECT_EQ(take(r.engine->queue(), c.afterAnswer.size(), 5s), c.afterAnswer);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SlowLookup,
                         ::testing::Values(SlowCase{"IaxPeerCheck",
                                                    "Command",
                                                    "iax2 show peer 804",
                                                    extStatus("804", "IAX2/804", 4),
                                                    extStatus("804", "IAX2/804", 1),
                                                    {"status 805=1", "Reload"},
                                                    {"status 804=0", "status 804=1"}},
                                           SlowCase{"AnalogueLineOfADial",
                                                    "DBGet",
                                                    "",
                                                    dialToAnalogueLine("801", "1"),
                                                    bridge("SIP/801-00000001", "801", "1.1", "DAHDI/1-1",
                                                           "803", "1.2") +
                                                        hangup("SIP/801-00000001", "801", "1.1"),
                                                    {"status 805=1", "Reload"},
                                                    {"dial 801->803", "link1 801,803", "link0 801,803"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Lookups for different extensions do not queue up behind one slow answer, also when a
// lookup thread of an earlier lookup is idle.
TEST(Lookup, LookupsOfDifferentExtensionsRunSideBySide) {
    Rig r;
    Gate gate;
    r.server.consoleOutput["iax2 show peer 804"] = "\n\n  * Name       : 804\n  Status       : OK (3 ms)\n\n";
    r.server.handler = [&](const fakeami::Action& a) -> std::optional<std::vector<std::string>> {
        const std::string command = a.value("command");
        if (command.rfind("iax2 show peer 80", 0) == 0 && command != "iax2 show peer 807") gate.pass();
        return std::nullopt;
    };
    ASSERT_EQ(r.start(), 0);
    ASSERT_TRUE(waitEvent(r.engine->queue(), EV_CONNECT_SUCCESS));
    ASSERT_TRUE(r.server.pushToMain(extStatus("807", "IAX2/807", 4))); // answered at once
    EXPECT_EQ(take(r.engine->queue(), 1, 5s), std::vector<std::string>{"status 807=4"});

    ASSERT_TRUE(r.server.pushToMain(extStatus("804", "IAX2/804", 4) + extStatus("805", "IAX2/805", 4) +
                                    extStatus("806", "IAX2/806", 4)));
    EXPECT_TRUE(r.server.waitForAction("Command", 4, 3s)); // all three asked while none is answered
    gate.open();
    auto got = take(r.engine->queue(), 3, 5s);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"status 804=0", "status 805=4", "status 806=4"}));
}

// No connection for the peer check: the record still comes, with the switch's state.
TEST(Lookup, PeerCheckWithoutConnectionKeepsTheRecord) {
    Rig r;
    ASSERT_EQ(r.start(), 0);
    ASSERT_TRUE(waitEvent(r.engine->queue(), EV_CONNECT_SUCCESS));
    r.server.pause(); // temporary connections are refused from now on
    ASSERT_TRUE(r.server.pushToMain(extStatus("804", "IAX2/804", 4) + extStatus("804", "IAX2/804", 1)));
    EXPECT_EQ(take(r.engine->queue(), 2, 15s), (std::vector<std::string>{"status 804=4", "status 804=1"}));
    r.server.resume();
}

// A stop while lookups wait for the switch ends them; every held record is still queued.
TEST(Lookup, StopWhileLookupsRunLosesNoRecord) {
    Rig r;
    Gate gate;
    r.server.handler = [&](const fakeami::Action& a) -> std::optional<std::vector<std::string>> {
        if (a.name == "DBGet") gate.pass();
        return std::nullopt;
    };
    ASSERT_EQ(r.start(), 0);
    ASSERT_TRUE(waitEvent(r.engine->queue(), EV_CONNECT_SUCCESS));
    ASSERT_TRUE(r.server.pushToMain(dialToAnalogueLine("801", "1") + dialToAnalogueLine("802", "2")));
    ASSERT_TRUE(r.server.waitForAction("DBGet", 2));
    std::thread opener([&] {
        std::this_thread::sleep_for(200ms);
        gate.open();
    });
    r.engine->stop();
    opener.join();
    auto got = take(r.engine->queue(), 2, 1s);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"dial 801->", "dial 802->"}));
}

} // namespace
