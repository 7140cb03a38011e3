// The recorded replies of a stock Asterisk 11 and a stock Asterisk 20 (fixtures/ami-traces-11
// and -20) served to the commands the library sends on its temporary connections: greeting,
// login reply, the command's reply and the goodbye each as the switch wrote them, every byte
// in a send of its own. The status query, device lookup, peer check, database lookup and
// recording must give the results written out below, the same on both generations.
#include "EngineRig.h"
#include "Recordings.h"

#include <cstdlib>
#include <ctime>
#include <future>
#include <iterator>
#include <mutex>
#include <functional>
#include <set>

using namespace rig;
using namespace std::chrono_literals;

namespace {

const char* const kGenerations[] = {"11", "20", "22"};

// The fake switch's temporary connections answered from recordings; its main connection
// (the first one, opened by init) keeps the fake switch's own answers.
class RecordedSwitch {
public:
    // prepare sets answers that must be there from the login on (the main connection asks
    // which conference application is loaded right after it).
    explicit RecordedSwitch(const std::string& generation, const std::function<void(RecordedSwitch&)>& prepare = {})
        : generation_(generation) {
        r.server.greeting = recordings::greetingOf(recordings::read(generation, "login-success-fullybooted"));
        r.server.handler = [this](const fakeami::Action& a) -> std::optional<std::vector<std::string>> {
            std::lock_guard<std::mutex> lock(mutex_);
            if (a.name == "Challenge") return std::nullopt; // no challenge: the recorded plain login
            const std::string key = a.name == "Command"       ? a.value("command")
                                    : a.name == "ModuleCheck" ? a.name + " " + a.value("Module")
                                                              : a.name;
            if (a.connection == 1 && !onMain_.count(key)) return std::nullopt;
            if (a.name == "Login") return std::vector<std::string>{login_};
            if (a.name == "Logoff") return std::vector<std::string>{goodbye_};
            auto it = replies_.find(key);
            if (it == replies_.end()) {
                unanswered_.push_back(key);
                return std::vector<std::string>{};
            }
            return std::vector<std::string>{it->second};
        };
        if (prepare) prepare(*this);
        EXPECT_EQ(r.start(), 0);
        r.server.bytewise = true;
    }

    // Login reply (with the events behind it) and goodbye of these recordings.
    void session(const std::string& loginFlow, const std::string& goodbyeFlow) {
        const std::vector<std::string> login = pieces(loginFlow);
        const std::vector<std::string> goodbye = pieces(goodbyeFlow);
        std::lock_guard<std::mutex> lock(mutex_);
        login_ = login.front();
        goodbye_ = goodbye.back();
    }
    // The reply the recording's session got to its index-th action (1 = the first after
    // the login) answers the command text (console commands) or action name key.
    void answer(const std::string& key, const std::string& flow, std::size_t index = 1) {
        const std::vector<std::string> p = pieces(flow);
        ASSERT_LT(index + 1, p.size()) << flow;
        answerWith(key, p[index]);
    }
    void answerWith(const std::string& key, const std::string& bytes) {
        std::lock_guard<std::mutex> lock(mutex_);
        replies_[key] = bytes;
    }
    // The same for an action the library sends on its main connection.
    void answerOnMain(const std::string& key, const std::string& flow, std::size_t index) {
        answer(key, flow, index);
        std::lock_guard<std::mutex> lock(mutex_);
        onMain_.insert(key);
    }
    std::vector<std::string> pieces(const std::string& flow) const {
        return recordings::replies(recordings::read(generation_, flow));
    }
    std::vector<std::string> unanswered() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return unanswered_;
    }
    std::vector<std::string> consoleCommands() const {
        std::vector<std::string> out;
        for (const fakeami::Action& a : r.server.actionsNamed("Command"))
            if (a.connection != 1) out.push_back(a.value("command"));
        return out;
    }

    Rig r;

private:
    std::string generation_;
    mutable std::mutex mutex_;
    std::string login_, goodbye_;
    std::map<std::string, std::string> replies_;
    std::set<std::string> onMain_;
    std::vector<std::string> unanswered_;
};

std::vector<std::string> describe(const ExtensionStatusRecord* list, int32_t count) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < count; ++i)
        out.push_back(std::string(list[i].exten) + " " + list[i].tech + " " + list[i].hint + " " +
                      std::to_string(list[i].status));
    return out;
}

} // namespace

// Both recordings pieced apart the same way: login, the session's actions, goodbye.
TEST(CommandReplay, RecordingsCutAtEveryReply) {
    struct Case {
        const char* flow;
        std::size_t pieces; // login, one per action, goodbye
    };
    const Case cases[] = {
        {"cmd-core-show-hints", 3},
        {"cmd-core-show-hint-801", 3},
        {"cmd-iax2-show-peer-803-unknown", 3},
        {"cmd-iax2-show-peer-805-unmonitored", 3},
        {"cmd-iax2-show-peer-807-ok", 3},
        {"cmd-iax2-show-peer-899-notfound", 3},
        {"cmd-no-such-command", 3},
        {"dbget-found", 3},
        {"dbget-notfound", 3},
        {"senddtmf-unknown-action", 3},
        // MixMonitor, Getvar, StopMixMonitor twice, MixMonitor, StopMixMonitor, MixMonitor.
        {"mixmonitor", 9},
        {"login-success-fullybooted", 1},
        {"login-failed", 1},
        {"logoff", 2},
        // Asterisk 22 only: two joins, two ModuleChecks, ConfbridgeList, three kicks, ConfbridgeList.
        {"confbridge-kick-close", 11},
        {"pjsip-show-endpoint-801-reachable", 3},
        {"pjsip-show-endpoint-805-nocontact", 3},
        {"pjsip-show-endpoint-899-notfound", 3},
    };
    for (const char* generation : kGenerations) {
        for (const Case& c : cases) {
            const std::string flow = c.flow;
            if (std::string(generation) != "22" &&
                (flow.starts_with("confbridge") || flow.starts_with("pjsip")))
                continue;
            SCOPED_TRACE(std::string(c.flow) + " " + generation);
            const std::string recording = recordings::read(generation, c.flow);
            const std::vector<std::string> pieces = recordings::replies(recording);
            ASSERT_EQ(pieces.size(), c.pieces);
            std::string joined = recordings::greetingOf(recording);
            for (const std::string& p : pieces)
                joined += p;
            EXPECT_EQ(joined, recording);
            EXPECT_FALSE(callvex::startsWith(pieces.front(), "Event:"));
        }
    }
}

// The hint listing of the switch (every phone idle, 803, 805, 808, 809 unregistered, 804 an
// analogue line) and the peer checks of its IAX extensions. 809 has no recording of its
// own: each of the four peer replies answers its check in turn, and only the peer that
// answers OK turns the unavailable extension idle.
TEST(CommandReplay, StatusQueryFromTheHintListingAndPeerChecks) {
    struct Case {
        const char* peer809;
        int state809;
    };
    const Case cases[] = {
        {"cmd-iax2-show-peer-807-ok", 0},
        {"cmd-iax2-show-peer-803-unknown", 4},
        {"cmd-iax2-show-peer-805-unmonitored", 4},
        {"cmd-iax2-show-peer-899-notfound", 4},
    };
    for (const char* generation : kGenerations) {
        RecordedSwitch s(generation);
        s.session("cmd-core-show-hints", "cmd-core-show-hints");
        s.answer("core show hints", "cmd-core-show-hints");
        s.answer("iax2 show peer 803", "cmd-iax2-show-peer-803-unknown");
        s.answer("iax2 show peer 805", "cmd-iax2-show-peer-805-unmonitored");
        s.answer("iax2 show peer 807", "cmd-iax2-show-peer-807-ok");
        // 22's unavailable PJSIP endpoints (805, 808) are checked too: no contact.
        if (std::string(generation) == "22")
            s.answer("PJSIPShowEndpoint", "pjsip-show-endpoint-805-nocontact");
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(generation) + " 809 answered by " + c.peer809);
            s.answer("iax2 show peer 809", c.peer809);
            ExtensionStatusRecord* list = nullptr;
            int32_t count = -1;
            EXPECT_EQ(s.r.engine->getExtensionsStatus(&list, &count), 0);
            // The switch's listing order reversed; context "default" only.
            const std::vector<std::string> expected = {
                "802 SIP SIP/802 0",
                "803 IAX IAX2/803 4",
                "801 SIP SIP/801 0",
                // 22 reports the Local device of a hint unavailable until it was used once
                std::string("806 Local Local/806@phones ") + (std::string(generation) == "22" ? "4" : "0"),
                "807 IAX IAX2/807 0",
                "804 FXS DAHDI/1 0",
                "805 SIP/IAX SIP/805&IAX2/805 4",
                "808 SIP SIP/808 4",
                "809 IAX IAX2/809b " + std::to_string(c.state809),
            };
            std::vector<std::string> got = describe(list, count);
            for (std::string& line : got)
                line = recordings::asChanSip(line);
            EXPECT_EQ(got, expected);
            std::free(list);
        }
        const std::vector<std::string> once = {"core show hints", "iax2 show peer 803", "iax2 show peer 807",
                                               "iax2 show peer 805", "iax2 show peer 809"};
        std::vector<std::string> expectedCommands;
        for (std::size_t i = 0; i < std::size(cases); ++i)
            expectedCommands.insert(expectedCommands.end(), once.begin(), once.end());
        EXPECT_EQ(s.consoleCommands(), expectedCommands);
        EXPECT_TRUE(s.unanswered().empty());
    }
}

// A switch that falls silent in the middle of the hint listing: the lines that came are
// delivered (and their peers checked) in either generation's form, once the reply's wait
// has run out. Both generations wait at the same time.
TEST(CommandReplay, StatusQueryCutOffBySilentSwitchDeliversTheLinesThatCame) {
    RecordedSwitch classic("11"), modern("20");
    for (RecordedSwitch* s : {&classic, &modern}) {
        s->session("cmd-core-show-hints", "cmd-core-show-hints");
        const std::string listing = s->pieces("cmd-core-show-hints")[1];
        // Everything up to the line of 803; then nothing more.
        s->answerWith("core show hints",
                      listing.substr(0, listing.rfind('\n', listing.find("803@default")) + 1));
        s->answer("iax2 show peer 805", "cmd-iax2-show-peer-805-unmonitored");
        s->answer("iax2 show peer 807", "cmd-iax2-show-peer-807-ok");
        s->answer("iax2 show peer 809", "cmd-iax2-show-peer-899-notfound");
    }
    auto query = [](RecordedSwitch& s) {
        ExtensionStatusRecord* list = nullptr;
        int32_t count = -1;
        s.r.engine->getExtensionsStatus(&list, &count);
        std::vector<std::string> got = describe(list, count);
        std::free(list);
        return got;
    };
    auto newer = std::async(std::launch::async, query, std::ref(modern));
    const std::vector<std::string> expected = {
        "801 SIP SIP/801 0",   "806 Local Local/806@phones 0",   "807 IAX IAX2/807 0",
        "804 FXS DAHDI/1 0",   "805 SIP/IAX SIP/805&IAX2/805 4", "808 SIP SIP/808 4",
        "809 IAX IAX2/809b 4",
    };
    EXPECT_EQ(query(classic), expected);
    EXPECT_EQ(newer.get(), expected);
    EXPECT_TRUE(classic.unanswered().empty());
    EXPECT_TRUE(modern.unanswered().empty());
}

// An unavailable extension reported by the switch is checked with the IAX peer check: each
// recorded peer state answers the check of its own peer.
TEST(CommandReplay, PeerCheckOfAnUnavailableExtensionInEveryPeerState) {
    struct Case {
        const char* flow;
        const char* exten;
        const char* hint;
        const char* tech;
        int state;
    };
    const Case cases[] = {
        {"cmd-iax2-show-peer-807-ok", "807", "IAX2/807", "IAX", 0},
        {"cmd-iax2-show-peer-803-unknown", "803", "IAX2/803", "IAX", 4},
        {"cmd-iax2-show-peer-805-unmonitored", "805", "SIP/805&IAX2/805", "SIP/IAX", 4},
        {"cmd-iax2-show-peer-899-notfound", "899", "IAX2/899", "IAX", 4},
    };
    for (const char* generation : kGenerations) {
        RecordedSwitch s(generation);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(generation) + " " + c.flow);
            s.session(c.flow, c.flow);
            s.answer(std::string("iax2 show peer ") + c.exten, c.flow);
            ASSERT_TRUE(s.r.server.pushToMain(extStatus(c.exten, c.hint, 4)));
            Event e;
            ASSERT_TRUE(waitEvent(s.r.engine->queue(), EV_EXTEN_STATUS, &e, nullptr, 20s));
            const auto rec = e.as<ExtensionStatusRecord>();
            EXPECT_STREQ(rec.exten, c.exten);
            EXPECT_STREQ(rec.tech, c.tech);
            EXPECT_STREQ(rec.hint, c.hint);
            EXPECT_EQ(rec.status, c.state);
        }
        EXPECT_EQ(s.consoleCommands(),
                  (std::vector<std::string>{"iax2 show peer 807", "iax2 show peer 803", "iax2 show peer 805",
                                            "iax2 show peer 899"}));
        EXPECT_TRUE(s.unanswered().empty());
    }
}

// The caller's device comes from "core show hint"; an unknown console command (the reply of
// a switch without the command) finds no device, and nothing is originated.
TEST(CommandReplay, OriginateLooksUpTheCallersDevice) {
    struct Case {
        const char* flow;
        int result;
        const char* channel; // of the originate sent, or nullptr for none
    };
    const Case cases[] = {
        {"cmd-core-show-hint-801", 0, "SIP/801"},
        {"cmd-no-such-command", -1, nullptr},
    };
    for (const char* generation : kGenerations) {
        RecordedSwitch s(generation);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(generation) + " " + c.flow);
            s.session(c.flow, c.flow);
            s.answer("core show hint 801", c.flow);
            const std::size_t before = s.r.server.actionsNamed("Originate").size();
            EXPECT_EQ(s.r.engine->originateCall("801", "802", ""), c.result);
            if (c.channel) {
                ASSERT_TRUE(s.r.server.waitForAction("Originate", static_cast<int>(before) + 1));
                const fakeami::Action a = s.r.server.actionsNamed("Originate").back();
                EXPECT_EQ(recordings::asChanSip(a.text),
                          std::string("Action: Originate\r\nChannel: ") + c.channel +
                              "\r\nContext: DLPN_DialPlan801\r\nExten: 802\r\nPriority: 1\r\n"
                              "Callerid: 801\r\nAsync: true\r\n\r\n");
                EXPECT_EQ(a.connection, 1);
            } else {
                std::this_thread::sleep_for(50ms);
                EXPECT_EQ(s.r.server.actionsNamed("Originate").size(), before);
            }
        }
        EXPECT_TRUE(s.unanswered().empty());
    }
}

// A status query answered with "no such command" delivers nothing and leaves the outputs.
TEST(CommandReplay, StatusQueryAnsweredWithNoSuchCommand) {
    for (const char* generation : kGenerations) {
        SCOPED_TRACE(generation);
        RecordedSwitch s(generation);
        s.session("cmd-no-such-command", "cmd-no-such-command");
        s.answer("core show hints", "cmd-no-such-command");
        ExtensionStatusRecord* list = nullptr;
        int32_t count = 7;
        EXPECT_EQ(s.r.engine->getExtensionsStatus(&list, &count), 0);
        EXPECT_EQ(list, nullptr);
        EXPECT_EQ(count, 7);
        EXPECT_EQ(s.consoleCommands(), std::vector<std::string>{"core show hints"});
    }
}

// A dial to the analogue line looks up its extension in the switch's database; the lookup
// is the one the recordings answered (family FXSEXTEN, key 1@DAHDI).
TEST(CommandReplay, DialToAnAnalogueLineFromTheDatabaseLookup) {
    struct Case {
        const char* flow;
        const char* callee;
    };
    const Case cases[] = {{"dbget-found", "804"}, {"dbget-notfound", ""}};
    for (const char* generation : kGenerations) {
        RecordedSwitch s(generation);
        const bool classic = std::string(generation) == "11";
        int n = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(generation) + " " + c.flow);
            s.session(c.flow, c.flow);
            s.answer("DBGet", c.flow);
            const std::string id = std::to_string(++n);
            // The dial in the switch's own form.
            const std::string dial =
                classic
                    ? "Event: Dial\r\nPrivilege: call,all\r\nSubEvent: Begin\r\nChannel: SIP/801-0000000" +
                          id + "\r\nDestination: DAHDI/1-" + id +
                          "\r\nCallerIDNum: 801\r\nUniqueID: 1797141668." + id +
                          "\r\nDestUniqueID: 1797141669." + id + "\r\nDialstring: 1@DAHDI\r\n\r\n"
                    : "Event: DialBegin\r\nPrivilege: call,all\r\nChannel: SIP/801-0000000" + id +
                          "\r\nCallerIDNum: 801\r\nUniqueid: 1797141668." + id + "\r\nDestChannel: DAHDI/1-" +
                          id +
                          "\r\nDestCallerIDNum: 1\r\n"
                          "DestUniqueid: 1797141669." +
                          id + "\r\nDialString: 1@DAHDI\r\n\r\n";
            ASSERT_TRUE(s.r.server.pushToMain(dial));
            Event e;
            ASSERT_TRUE(waitEvent(s.r.engine->queue(), EV_CALL_DIAL, &e, nullptr, 20s));
            const auto rec = e.as<DialRecord>();
            EXPECT_STREQ(rec.caller, "801");
            EXPECT_STREQ(rec.callee, c.callee);
            EXPECT_STREQ(rec.kind, "Internal");
        }
        const auto lookups = s.r.server.actionsNamed("DBGet");
        ASSERT_EQ(lookups.size(), 2u);
        for (const fakeami::Action& a : lookups)
            EXPECT_EQ(a.text, "Action: DBGet\r\nFamily: FXSEXTEN\r\nKey: 1@DAHDI\r\n\r\n");
        EXPECT_TRUE(s.unanswered().empty());
    }
}

// The recording session's MixMonitor and StopMixMonitor replies in its order: started,
// stopped, nothing left to stop, started and stopped again, a channel the switch does not
// know.
TEST(CommandReplay, RecordingStartAndStopCodes) {
    struct Case {
        bool start;
        std::size_t reply; // the recording session's action (1 = the first after the login)
        int code;
    };
    const Case cases[] = {
        {true, 1, 0}, {false, 3, 0}, {false, 4, -5}, {true, 5, 0}, {false, 6, 0}, {true, 7, -4},
    };
    for (const char* generation : kGenerations) {
        RecordedSwitch s(generation);
        s.session("mixmonitor", "mixmonitor");
        s.r.link801And802();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(generation) + " reply " + std::to_string(c.reply));
            s.answer(c.start ? "MixMonitor" : "StopMixMonitor", "mixmonitor", c.reply);
            if (!c.start) {
                EXPECT_EQ(s.r.engine->stopRecordCall("801", "lbl"), c.code);
                continue;
            }
            char name[128] = {};
            const long before = static_cast<long>(std::time(nullptr));
            EXPECT_EQ(s.r.engine->startRecordCall("801", "lbl", name), c.code);
            const long after = static_cast<long>(std::time(nullptr));
            bool matched = false;
            for (long t = before; t <= after; ++t) {
                const std::string path =
                    "/persistent/var/lib/asterisk/sounds/monitor/801/auto-" + std::to_string(t) + "-801-lbl";
                const std::string file = "auto-" + std::to_string(t) + "-801-lbl.wav";
                matched |= std::string(name) == (c.code == 0 ? file : path);
            }
            EXPECT_TRUE(matched) << name;
        }
        for (const fakeami::Action& a : s.r.server.actionsNamed("MixMonitor"))
            EXPECT_EQ(a.value("Channel"), "SIP/801-00000001");
        EXPECT_EQ(s.r.server.actionsNamed("MixMonitor").size(), 3u);
        EXPECT_EQ(s.r.server.actionsNamed("StopMixMonitor").size(), 3u);
        EXPECT_TRUE(s.unanswered().empty());
    }
}

// The temporary connection's login: accepted as recorded (FullyBooted and, on 20,
// SuccessfulAuth behind the reply), or refused, when every command gives its
// no-connection result and sends nothing.
TEST(CommandReplay, TemporaryLoginAcceptedOrRefused) {
    for (const char* generation : kGenerations) {
        RecordedSwitch s(generation);
        s.r.link801And802();
        s.answer("core show hint 801", "cmd-core-show-hint-801");

        SCOPED_TRACE(generation);
        s.session("login-success-fullybooted", "logoff");
        EXPECT_EQ(s.r.engine->originateCall("801", "802", ""), 0);

        s.session("login-failed", "logoff");
        EXPECT_EQ(s.r.engine->originateCall("801", "802", ""), -1);
        char name[128] = {};
        EXPECT_EQ(s.r.engine->startRecordCall("801", "lbl", name), -1);
        EXPECT_EQ(s.r.engine->stopRecordCall("801", "lbl"), -2);
        ExtensionStatusRecord* list = nullptr;
        int32_t count = 7;
        EXPECT_EQ(s.r.engine->getExtensionsStatus(&list, &count), 0);
        EXPECT_EQ(list, nullptr);
        EXPECT_EQ(count, 7);

        EXPECT_EQ(s.r.server.actionsNamed("Originate").size(), 1u);
        EXPECT_TRUE(s.r.server.actionsNamed("MixMonitor").empty());
        EXPECT_EQ(s.consoleCommands(), std::vector<std::string>{"core show hint 801"});
        EXPECT_TRUE(s.unanswered().empty());
    }
}

// Asterisk 22's replies to what the library sends for ConfBridge conferences: which
// application is loaded, the room's participants, the kicks; refusals are failures.
TEST(CommandReplay, ConfBridgeKickAndCloseFromTheRecordedReplies) {
    const char* const flow = "confbridge-kick-close";
    RecordedSwitch s("22", [&](RecordedSwitch& sw) {
        sw.answerOnMain("ModuleCheck app_meetme", flow, 3);
        sw.answerOnMain("ModuleCheck app_confbridge", flow, 4);
    });
    s.session(flow, flow);
    s.answer("ConfbridgeList", flow, 5);
    s.answerOnMain("ConfbridgeKick", flow, 6);
    EXPECT_EQ(s.r.engine->kickConferenceParticipants("8600", "801"), 0);
    s.answerOnMain("ConfbridgeKick", flow, 7);
    EXPECT_EQ(s.r.engine->closeConference("8600"), 0);
    // The room is gone: the switch refuses.
    s.answerOnMain("ConfbridgeKick", flow, 8);
    EXPECT_EQ(s.r.engine->closeConference("8600"), -1);
    s.answer("ConfbridgeList", flow, 9);
    EXPECT_EQ(s.r.engine->kickConferenceParticipants("8600", "801"), -1);

    const auto kicks = s.r.server.actionsNamed("ConfbridgeKick");
    ASSERT_EQ(kicks.size(), 3u);
    // The channel the recorded list gives for caller 801.
    const std::string listed = s.pieces(flow)[5];
    const std::size_t item = listed.find("CallerIDNum: 801\r\n");
    ASSERT_NE(item, std::string::npos);
    const std::size_t channel =
        listed.find("\r\nChannel: ", listed.rfind("Event: ConfbridgeList\r\n", item)) + 11;
    EXPECT_EQ(kicks[0].value("Channel"), listed.substr(channel, listed.find("\r\n", channel) - channel));
    EXPECT_EQ(kicks[1].value("Channel"), "all");
    EXPECT_EQ(s.r.server.actionsNamed("ModuleCheck").size(), 2u);
    EXPECT_TRUE(s.unanswered().empty());
}

// Asterisk 22's answers to PJSIPShowEndpoint check an unavailable PJSIP extension: a
// reachable contact makes it idle; no contact, or no such endpoint, keeps it unavailable.
TEST(CommandReplay, PjsipEndpointCheckOfAnUnavailableExtension) {
    struct Case {
        const char* flow;
        const char* exten;
        int state;
    };
    const Case cases[] = {
        {"pjsip-show-endpoint-801-reachable", "801", 0},
        {"pjsip-show-endpoint-805-nocontact", "805", 4},
        {"pjsip-show-endpoint-899-notfound", "899", 4},
    };
    RecordedSwitch s("22");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flow);
        s.session(c.flow, c.flow);
        s.answer("PJSIPShowEndpoint", c.flow);
        ASSERT_TRUE(s.r.server.pushToMain(extStatus(c.exten, std::string("PJSIP/") + c.exten, 4)));
        Event e;
        ASSERT_TRUE(waitEvent(s.r.engine->queue(), EV_EXTEN_STATUS, &e, nullptr, 20s));
        const auto rec = e.as<ExtensionStatusRecord>();
        EXPECT_STREQ(rec.exten, c.exten);
        EXPECT_STREQ(rec.tech, "SIP");
        EXPECT_EQ(rec.status, c.state);
        EXPECT_EQ(s.r.server.actionsNamed("PJSIPShowEndpoint").back().text,
                  std::string("Action: PJSIPShowEndpoint\r\nEndpoint: ") + c.exten + "\r\n\r\n");
    }
    EXPECT_TRUE(s.unanswered().empty());
}
