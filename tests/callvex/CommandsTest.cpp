/*
 * Drives a call-control engine against a scripted manager server and checks the exact action text
 * it sends and the result codes it returns. Each test builds a Rig, programs the server's console
 * output, database or a per-action handler, then calls start() before any command. Most call
 * commands also need link801And802() first, because the engine only acts on extensions it has seen
 * in a call. The ReplyForms, RecordReplies and Refusals suites rerun the same checks under each
 * reply shape, failure reply and refused action. Helpers in the anonymous namespaces find the main
 * connection, filter the sent actions and describe a ConfBridge-only server.
 */
#include "EngineRig.h"

#include <atomic>
#include <ctime>
#include <map>

using namespace rig;
using namespace std::chrono_literals;

namespace {

// Channel that link801And802() gives extension 801; commands aimed at 801 must name this channel.
const std::string kMainChannel = "SIP/801-00000001";

// The main connection is the first one; temporary connections come after it.
int mainConnection(const fakeami::FakeAmiServer& s) {
    // Precondition: start() has already logged in, otherwise front() is called on an empty list.
    // Connections opened later log in again, so their Login actions come after this one.
    return s.actionsNamed("Login").front().connection;
}

// Returns a copy in the order the server received the actions, so tests index by send order.
std::vector<fakeami::Action> sent(const fakeami::FakeAmiServer& s, const std::string& name) {
    return s.actionsNamed(name);
}

} // namespace

TEST(Commands, HangupSendsTheActionOnTheMainConnection) {
    Rig r;
    ASSERT_EQ(r.start(), 0);
    r.link801And802();
    EXPECT_EQ(r.engine->hangupCall("801"), 0);
    ASSERT_TRUE(r.server.waitForAction("Hangup"));
    auto a = sent(r.server, "Hangup")[0];
    // The channel comes from the linked call, not from the extension number, so 801 resolves to
    // SIP/801-00000001.
    EXPECT_EQ(a.text, "Action: Hangup\r\nChannel: " + kMainChannel + "\r\n\r\n");
    EXPECT_EQ(a.connection, mainConnection(r.server));
}

TEST(Commands, ExtensionInNoKnownCallSendsNothing) {
    Rig r;
    ASSERT_EQ(r.start(), 0);
    r.link801And802();
    EXPECT_EQ(r.engine->hangupCall("803"), -1);
    EXPECT_EQ(r.engine->redirectCall("803", "900"), -1);
    EXPECT_EQ(r.engine->spyCall("803", "805", 1), -1);
    EXPECT_EQ(r.engine->sendDtmf("803", "1"), -1);
    // Empty and null extensions are rejected the same way as an extension in no call, before
    // anything is sent.
    EXPECT_EQ(r.engine->hangupCall(""), -1);
    EXPECT_EQ(r.engine->hangupCall(nullptr), -1);
    // Gives any wrongly sent action time to reach the server before the emptiness checks run,
    // since rejected commands return at once.
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(sent(r.server, "Hangup").empty());
    EXPECT_TRUE(sent(r.server, "Command").empty());
    EXPECT_TRUE(sent(r.server, "Originate").empty());
    EXPECT_TRUE(sent(r.server, "SendDTMF").empty());
}

TEST(Commands, HungUpCallIsNoLongerKnown) {
    Rig r;
    ASSERT_EQ(r.start(), 0);
    r.link801And802();
    // Only 802's side hangs up, yet the checks below expect both ends of the linked pair to be
    // forgotten.
    r.server.pushToMain("Event: Hangup\r\nChannel: SIP/802-00000002\r\nUniqueid: 1700000000.2\r\n"
                        "CallerIDNum: 802\r\nCause: 16\r\n\r\n");
    ASSERT_TRUE(waitEvent(r.engine->queue(), EV_CALL_LINK));
    // Once the engine has handled the Hangup event, 801 is unknown as well, because its partner's
    // hang-up ended the call.
    EXPECT_EQ(r.engine->hangupCall("801"), -1);
    EXPECT_EQ(r.engine->hangupCall("802"), -1);
}

TEST(Commands, RedirectSendsTheConsoleCommand) {
    Rig r;
    // The key is the exact console command the engine is expected to build: 802's channel, then
    // the dial-auto-answer context, the target 900 and priority 1.
    r.server.consoleOutput["channel redirect SIP/802-00000002 dial-auto-answer,900,1"] =
        "Channel 'SIP/802-00000002' successfully redirected to dial-auto-answer,900,1\n";
    ASSERT_EQ(r.start(), 0);
    r.link801And802();
    EXPECT_EQ(r.engine->redirectCall("802", "900"), 0);
    ASSERT_TRUE(r.server.waitForAction("Command"));
    EXPECT_EQ(sent(r.server, "Command")[0].text,
              "Action: Command\r\ncommand: channel redirect SIP/802-00000002 dial-auto-answer,900,1\r\n\r\n");
}

TEST(Commands, SpyModesAndChannelPrefix) {
    Rig r;
    ASSERT_EQ(r.start(), 0);
    r.link801And802();
    // Only modes 1 to 3 are valid; 0 and 4 fall outside the range, and an empty spying extension
    // is rejected, so none of these three send anything.
    EXPECT_EQ(r.engine->spyCall("801", "805", 0), -1);
    EXPECT_EQ(r.engine->spyCall("801", "805", 4), -1);
    EXPECT_EQ(r.engine->spyCall("801", "", 1), -1);
    EXPECT_EQ(r.engine->spyCall("801", "805", 1), 0);
    EXPECT_EQ(r.engine->spyCall("801", "805", 2), 0);
    EXPECT_EQ(r.engine->spyCall("801", "805", 3), 0);
    // Waits for the three accepted modes only, confirming the rejected calls added no Originate.
    ASSERT_TRUE(r.server.waitForAction("Originate", 3));
    auto a = sent(r.server, "Originate");
    ASSERT_EQ(a.size(), 3u);
    // Mode 1 builds an Originate from the spying extension's local channel into its own dial-plan
    // context. The prefix names the spied channel, and the Exten carries the mode word before the
    // spied extension.
    EXPECT_EQ(a[0].text,
              "Action: Originate\r\nChannel: Local/805@dial-auto-answer/n\r\nContext: DLPN_DialPlan805\r\n"
              "Exten: wormal801\r\nPriority: 1\r\nCallerid: MonitorChannel\r\n"
              "Variable: SPYCHANNELPREFIX=SIP/801-00000001\r\nAsync: true\r\n\r\n");
    // Mode 2 maps to the whisper prefix and mode 3 to barge, with the rest of the action as in
    // mode 1.
    EXPECT_EQ(a[1].value("Exten"), "whisper801");
    EXPECT_EQ(a[2].value("Exten"), "barge801");
}

TEST(Commands, ConferenceCommands) {
    Rig r;
    // A MeetMe switch (its ModuleCheck answers Success) that knows the room.
    r.server.consoleOutput["meetme kick 300 2"] = "";
    r.server.consoleOutput["meetme kick 300 all"] = "";
    ASSERT_EQ(r.start(), 0);
    // Modes 2, 1 and 3 are joined in that order so each maps to a distinct MEETMEEXTENOPT value
    // below.
    EXPECT_EQ(r.engine->joinConference("300", "801", 2), 0);
    EXPECT_EQ(r.engine->joinConference("300", "802", 1), 0);
    EXPECT_EQ(r.engine->joinConference("300", "803", 3), 0);
    EXPECT_EQ(r.engine->kickConferenceParticipants("300", "2"), 0);
    EXPECT_EQ(r.engine->closeConference("300"), 0);
    // A null room or a null participant list fails before sending, so the counts stay at three
    // Originates and two Commands.
    EXPECT_EQ(r.engine->joinConference(nullptr, "801", 1), -1);
    EXPECT_EQ(r.engine->kickConferenceParticipants("300", nullptr), -1);
    ASSERT_TRUE(r.server.waitForAction("Command", 2));
    ASSERT_TRUE(r.server.waitForAction("Originate", 3));
    auto o = sent(r.server, "Originate");
    // The caller id joins the room and the extension, and mode 2 sets the option to m.
    EXPECT_EQ(o[0].text,
              "Action: Originate\r\nChannel: Local/801@dial-auto-answer/n\r\nContext: conferences\r\n"
              "Exten: 300\r\nPriority: 1\r\nCallerid: conference-300<801>\r\n"
              "Variable: MEETMEEXTENOPT=m\r\nAsync: true\r\n\r\n");
    // Mode 1 sends the variable with an empty value, and mode 3 sends t.
    EXPECT_NE(o[1].text.find("Variable: MEETMEEXTENOPT=\r\n"), std::string::npos);
    EXPECT_NE(o[2].text.find("Variable: MEETMEEXTENOPT=t\r\n"), std::string::npos);
    auto c = sent(r.server, "Command");
    // Kicking sends the participant argument through unchanged, and closing the room kicks all.
    EXPECT_EQ(c[0].text, "Action: Command\r\ncommand: meetme kick 300 2\r\n\r\n");
    EXPECT_EQ(c[1].text, "Action: Command\r\ncommand: meetme kick 300 all\r\n\r\n");
}

TEST(Commands, MainConnectionCommandsFailWhileItIsDown) {
    Rig r;
    // A paused server never answers the login, so start() gives up once the shortened initWatchMs
    // of 300 ms runs out.
    r.server.pause();
    callvex::Timing t = fastTiming();
    t.initWatchMs = 300;
    EXPECT_EQ(r.start(t), -1);
    // Conference commands run on the main connection, so with it down they fail without a call
    // having to be known.
    EXPECT_EQ(r.engine->closeConference("300"), -1);
    EXPECT_EQ(r.engine->joinConference("300", "801", 1), -1);
}

// ---------------------------------------------------------------------------------
// Replies of the switch in every form it sends them: the results stay the same.

enum class Variant { Plain, LoginWithFullyBooted, LoginSplit19And36, CommandInThreeWrites, NewerOutputForm };

// Each parameter changes only how the server shapes its replies, and every test body expects the
// same results under all five.
class ReplyForms : public ::testing::TestWithParam<Variant> {
protected:
    Rig r;
    void SetUp() override {
        auto& s = r.server;
        switch (GetParam()) {
        case Variant::Plain:
            break;
        case Variant::LoginWithFullyBooted:
            // Adds the extra fully-booted message after the login reply, which the engine has to
            // skip.
            s.afterLogin = fakeami::kFullyBooted;
            break;
        case Variant::LoginSplit19And36:
            // The login reply arrives as two writes, the first 19 bytes and then the rest, so
            // reading has to join the pieces.
            s.loginReplyPieces = {fakeami::kLoginOk.substr(0, 19), fakeami::kLoginOk.substr(19)};
            break;
        case Variant::CommandInThreeWrites:
            // Console replies arrive in three separate writes, which tests that a reply is read
            // through to its end.
            s.splitCommandReplies = true;
            break;
        case Variant::NewerOutputForm:
            // The newer console reply format, combined with the fully-booted message.
            s.commandStyle = fakeami::CommandStyle::New;
            s.afterLogin = fakeami::kFullyBooted;
            break;
        }
        s.consoleOutput["core show hint 801"] = hintListing({hintLine("801", "SIP/801", "Idle")});
        // Lookup by 802 returns 8021 first. The engine has to pick the exact 802 line, whose
        // device list joins two devices with an ampersand.
        s.consoleOutput["core show hint 802"] =
            hintListing({hintLine("8021", "SIP/8021", "Idle"), hintLine("802", "SIP/802&IAX2/802", "Idle")});
        // Listing order is 801, 803, 804, 805; the status test expects it reversed. 803 is on an
        // analogue DAHDI line, and the IAX2 entries are Unavailable so they trigger peer checks.
        s.consoleOutput["core show hints"] = hintListing(
            {hintLine("801", "SIP/801", "InUse"), hintLine("803", "DAHDI/1", "Unavailable"),
             hintLine("804", "IAX2/804", "Unavailable"), hintLine("805", "IAX2/805", "Unavailable")});
        // 804 answers OK and 805 is unreachable, which decides their final status after the peer
        // check.
        s.consoleOutput["iax2 show peer 804"] = "\n\n  * Name       : 804\n  Status       : OK (3 ms)\n\n";
        s.consoleOutput["iax2 show peer 805"] = "\n\n  * Name       : 805\n  Status       : UNREACHABLE\n\n";
        s.database["FXSEXTEN/1"] = "803";
        // An ASSERT inside SetUp aborts the test, so no test body runs after a failed start.
        ASSERT_EQ(r.start(), 0);
    }
};

TEST_P(ReplyForms, OriginateFindsTheCallersDevice) {
    // An empty address means a plain dial. The engine looks up 801's hint to get the device and
    // dials from it into 801's dial-plan context.
    EXPECT_EQ(r.engine->originateCall("801", "809", ""), 0);
    ASSERT_TRUE(r.server.waitForAction("Originate"));
    auto a = sent(r.server, "Originate");
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].text,
              "Action: Originate\r\nChannel: SIP/801\r\nContext: DLPN_DialPlan801\r\nExten: 809\r\n"
              "Priority: 1\r\nCallerid: 801\r\nAsync: true\r\n\r\n");
    EXPECT_EQ(a[0].connection, mainConnection(r.server));
    auto lookups = sent(r.server, "Command");
    ASSERT_EQ(lookups.size(), 1u);
    // Exactly one hint lookup is sent per originate, and the status listing is not requested.
    EXPECT_EQ(lookups[0].text, "Action: Command\r\ncommand: core show hint 801\r\n\r\n");
}

TEST_P(ReplyForms, OriginateToTwoDevicesAndByAddress) {
    // A null address acts like an empty one. 802's hint lists two devices, so one Originate goes
    // to each, giving three Originates in total with the next call.
    EXPECT_EQ(r.engine->originateCall("802", "809", nullptr), 0);
    EXPECT_EQ(r.engine->originateCall("801", "809", "192.0.2.7"), 0);
    ASSERT_TRUE(r.server.waitForAction("Originate", 3));
    auto a = sent(r.server, "Originate");
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0].value("Channel"), "SIP/802");
    EXPECT_EQ(a[1].value("Channel"), "IAX2/802");
    EXPECT_EQ(a[1].value("Context"), "DLPN_DialPlan802");
    EXPECT_EQ(a[1].value("Callerid"), "802");
    // With an address the context switches to dial-ip-call and the address travels in DIALIP,
    // while the device still comes from 801's hint.
    EXPECT_EQ(a[2].text, "Action: Originate\r\nChannel: SIP/801\r\nContext: dial-ip-call\r\nExten: 809\r\n"
                         "Priority: 1\r\nCallerid: 801\r\nVariable: DIALIP=192.0.2.7\r\nAsync: true\r\n\r\n");
}

TEST_P(ReplyForms, OriginateForUnknownExtensionFails) {
    // 899 has no hint entry in the console output, and an empty extension is rejected, so no
    // Originate is sent.
    EXPECT_EQ(r.engine->originateCall("899", "809", ""), -1);
    EXPECT_EQ(r.engine->originateCall("", "809", ""), -1);
    EXPECT_TRUE(sent(r.server, "Originate").empty());
}

TEST_P(ReplyForms, StatusListIsReversedWithAnalogueAndIaxRules) {
    ExtensionStatusRecord* list = nullptr;
    int32_t count = 0;
    // On success the engine allocates the array and the caller must release it with std::free, as
    // done below.
    EXPECT_EQ(r.engine->getExtensionsStatus(&list, &count), 0);
    ASSERT_EQ(count, 4);
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list[0].exten, "805");
    EXPECT_STREQ(list[0].tech, "IAX");
    // For 805 the peer check said UNREACHABLE, so the Unavailable state (4) is kept, while 804's
    // OK answer turns it into 0.
    EXPECT_EQ(list[0].status, 4); // unreachable peer stays unavailable
    EXPECT_STREQ(list[1].exten, "804");
    EXPECT_EQ(list[1].status, 0); // peer answers OK
    EXPECT_STREQ(list[2].exten, "803");
    // A DAHDI device is reported with tech FXS and its hint device, and is expected at status 0
    // with no peer check sent.
    EXPECT_STREQ(list[2].tech, "FXS");
    EXPECT_STREQ(list[2].hint, "DAHDI/1");
    EXPECT_EQ(list[2].status, 0);
    EXPECT_STREQ(list[3].exten, "801");
    // 801's InUse hint is reported as status 1.
    EXPECT_EQ(list[3].status, 1);
    std::free(list);
    auto cmds = sent(r.server, "Command");
    ASSERT_EQ(cmds.size(), 3u);
    EXPECT_EQ(cmds[0].text, "Action: Command\r\ncommand: core show hints\r\n\r\n");
    EXPECT_EQ(cmds[1].text, "Action: Command\r\ncommand: iax2 show peer 805\r\n\r\n");
    EXPECT_EQ(cmds[2].text, "Action: Command\r\ncommand: iax2 show peer 804\r\n\r\n");
}

TEST_P(ReplyForms, UnavailableIaxEventUsesThePeerCheck) {
    // Two Unavailable status events for IAX2 peers go out in one write. Each triggers its own peer
    // check before its record reaches the queue.
    r.server.pushToMain(extStatus("804", "IAX2/804", 4) + extStatus("805", "IAX2/805", 4));
    // The two checks run side by side: the records of different extensions may come in
    // either order.
    std::map<std::string, int> status;
    for (int i = 0; i < 2; ++i) {
        Event e;
        ASSERT_TRUE(waitEvent(r.engine->queue(), EV_EXTEN_STATUS, &e));
        status[e.as<ExtensionStatusRecord>().exten] = e.as<ExtensionStatusRecord>().status;
    }
    EXPECT_EQ(status, (std::map<std::string, int>{{"804", 0}, {"805", 4}}));
}

TEST_P(ReplyForms, DialToAnalogueLineLooksUpItsExtension) {
    // The destination DAHDI/1-1 is an analogue line, so the engine reads the FXSEXTEN database
    // family with the line number 1 as key to find the callee.
    r.server.pushToMain("Event: Dial\r\nSubEvent: Begin\r\nChannel: SIP/801-1\r\nDestination: DAHDI/1-1\r\n"
                        "CallerIDNum: 801\r\nDialstring: 1\r\n\r\n");
    Event dial;
    ASSERT_TRUE(waitEvent(r.engine->queue(), EV_CALL_DIAL, &dial));
    EXPECT_STREQ(dial.as<DialRecord>().callee, "803");
    auto db = sent(r.server, "DBGet");
    ASSERT_EQ(db.size(), 1u);
    // One DBGet is sent, and its Key holds only the line number, without the channel suffix.
    EXPECT_EQ(db[0].text, "Action: DBGet\r\nFamily: FXSEXTEN\r\nKey: 1\r\n\r\n");
}

TEST_P(ReplyForms, RecordingStartsAndStops) {
    r.link801And802();
    char name[128] = {};
    // The file name embeds the current time in seconds. Taking the time before and after the call
    // and accepting any second in between keeps the test right across a second boundary.
    const long before = static_cast<long>(std::time(nullptr));
    EXPECT_EQ(r.engine->startRecordCall("801", "sales", name), 0);
    const long after = static_cast<long>(std::time(nullptr));
    bool matched = false;
    for (long t = before; t <= after; ++t)
        matched |= std::string(name) == "auto-" + std::to_string(t) + "-801-sales.wav";
    EXPECT_TRUE(matched) << name;
    auto mix = sent(r.server, "MixMonitor");
    ASSERT_EQ(mix.size(), 1u);
    EXPECT_EQ(mix[0].value("Channel"), kMainChannel);
    // The MixMonitor File is a full path under 801's monitor directory and ends with _alaw after
    // the returned name, which is why the returned name is checked only by pattern.
    EXPECT_EQ(mix[0].value("File").rfind("/persistent/var/lib/asterisk/sounds/monitor/801/auto-", 0), 0u);
    EXPECT_NE(mix[0].value("File").find("-801-sales.wav_alaw"), std::string::npos);
    // Stopping needs only the extension and label and sends StopMixMonitor on the same call
    // channel.
    EXPECT_EQ(r.engine->stopRecordCall("801", "sales"), 0);
    auto stop = sent(r.server, "StopMixMonitor");
    ASSERT_EQ(stop.size(), 1u);
    EXPECT_EQ(stop[0].text, "Action: StopMixMonitor\r\nChannel: " + kMainChannel + "\r\n\r\n");
}

INSTANTIATE_TEST_SUITE_P(Forms, ReplyForms,
                         ::testing::Values(Variant::Plain, Variant::LoginWithFullyBooted,
                                           Variant::LoginSplit19And36, Variant::CommandInThreeWrites,
                                           Variant::NewerOutputForm));

TEST(Commands, LongHintListingIsReadWhole) {
    Rig r;
    std::vector<std::string> lines;
    for (int i = 0; i < 200; ++i)
        lines.push_back(hintLine(std::to_string(5000 + i), "SIP/" + std::to_string(5000 + i), "Idle"));
    r.server.consoleOutput["core show hints"] = hintListing(lines);
    // Ensures the listing is longer than 12240 characters, so it cannot fit in one read of that
    // size and must be collected across reads.
    ASSERT_GT(r.server.consoleOutput["core show hints"].size(), 4080u * 3);
    ASSERT_EQ(r.start(), 0);
    ExtensionStatusRecord* list = nullptr;
    int32_t count = 0;
    r.engine->getExtensionsStatus(&list, &count);
    ASSERT_EQ(count, 200);
    // The 200 entries, 5000 through 5199, come back reversed, so the last listed hint is first.
    EXPECT_STREQ(list[0].exten, "5199");
    EXPECT_STREQ(list[199].exten, "5000");
    std::free(list);
}

TEST(Commands, HintLineStartingAtColumnZero) {
    Rig r;
    r.server.commandStyle = fakeami::CommandStyle::New;
    // The hint line starts at column zero with no leading spaces, and the device must still be
    // found after the colon.
    r.server.consoleOutput["core show hint 801"] = "801@default          : SIP/801              State:Idle   "
                                                   "         Presence:not_set         Watchers  0\n"
                                                   "- 1 hints registered\n";
    ASSERT_EQ(r.start(), 0);
    EXPECT_EQ(r.engine->originateCall("801", "809", ""), 0);
    ASSERT_TRUE(r.server.waitForAction("Originate"));
    EXPECT_EQ(sent(r.server, "Originate")[0].value("Channel"), "SIP/801");
}

TEST(Commands, StatusQueryWithEmptyListingSetsCountZero) {
    Rig r;
    r.server.consoleOutput["core show hints"] = hintListing({});
    ASSERT_EQ(r.start(), 0);
    ExtensionStatusRecord* list = nullptr;
    // count starts at 7 so the test can tell whether the engine wrote it: an empty listing sets it
    // to 0 and leaves the list null.
    int32_t count = 7;
    EXPECT_EQ(r.engine->getExtensionsStatus(&list, &count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, nullptr);
}

TEST(Commands, StatusQueryRefusedByTheSwitchLeavesTheOutputs) {
    Rig r;
    // Every console command is refused, including the hints listing.
    r.server.handler = [](const fakeami::Action& a) -> std::optional<std::vector<std::string>> {
        if (a.name == "Command")
            return std::vector<std::string>{"Response: Error\r\nMessage: Permission denied\r\n\r\n"};
        return std::nullopt;
    };
    ASSERT_EQ(r.start(), 0);
    ExtensionStatusRecord* list = nullptr;
    int32_t count = 7;
    EXPECT_EQ(r.engine->getExtensionsStatus(&list, &count), 0);
    // Even with the listing refused the call returns 0, but neither output is written, so count
    // keeps its 7.
    EXPECT_EQ(count, 7);
    EXPECT_EQ(list, nullptr);
}

struct RecordCase {
    const char* reply; // empty: the switch does not answer
    int code;
};
class RecordReplies : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RecordReplies, CodesAndFileName) {
    Rig r;
    // The reply the server gives to MixMonitor and StopMixMonitor. With no answer the wait runs
    // out.
    r.server.recordReply = GetParam().reply;
    ASSERT_EQ(r.start(), 0);
    r.link801And802();
    char name[128] = {};
    // Each failure reply maps to its own negative code, and stopRecordCall below returns the same
    // code as starting did.
    EXPECT_EQ(r.engine->startRecordCall("801", "lbl", name), GetParam().code);
    // Even on failure the name buffer is filled, here with the full monitor path starting at 801's
    // directory.
    EXPECT_EQ(std::string(name).rfind("/persistent/var/lib/asterisk/sounds/monitor/801/auto-", 0), 0u)
        << name;
    EXPECT_EQ(r.engine->stopRecordCall("801", "lbl"), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, RecordReplies,
    ::testing::Values(RecordCase{"Response: Error\r\nMessage: No such channel\r\n\r\n", -4},
                      RecordCase{"Response: Error\r\nMessage: Could not start\r\n\r\n", -5},
                      RecordCase{"", -3}));

TEST(Commands, RecordingNeedsItsArgumentsAndAKnownCall) {
    Rig r;
    ASSERT_EQ(r.start(), 0);
    char name[128] = {};
    // 801 is in no call because link801And802() was not run, so the command fails before any
    // MixMonitor.
    EXPECT_EQ(r.engine->startRecordCall("801", "lbl", name), -1); // no call
    EXPECT_EQ(r.engine->startRecordCall("801", "", name), -1);
    EXPECT_EQ(r.engine->startRecordCall(nullptr, "lbl", name), -1);
    // A null label fails the stop as well; an empty label fails the start just like a missing
    // call.
    EXPECT_EQ(r.engine->stopRecordCall("801", nullptr), -1);
    EXPECT_TRUE(sent(r.server, "MixMonitor").empty());
}

TEST(Commands, RefusedTemporaryLoginIsNoConnection) {
    Rig r;
    std::atomic<bool> refuse{false};
    r.server.handler = [&](const fakeami::Action& a) -> std::optional<std::vector<std::string>> {
        if (a.name == "Login" && refuse)
            return std::vector<std::string>{"Response: Error\r\nMessage: Authentication failed\r\n\r\n"};
        return std::nullopt;
    };
    r.server.consoleOutput["core show hint 801"] = hintListing({hintLine("801", "SIP/801", "Idle")});
    ASSERT_EQ(r.start(), 0);
    r.link801And802();
    // Only logins after this point are refused. The main connection is already up, so only
    // commands that open a temporary connection are affected.
    refuse = true;
    char name[128] = {};
    // The hint lookup needs a temporary connection, so the originate fails before any Originate is
    // built.
    EXPECT_EQ(r.engine->originateCall("801", "809", ""), -1);
    EXPECT_EQ(r.engine->startRecordCall("801", "lbl", name), -1);
    // Stopping a recording reports a refused login as -2, not -1 as starting does.
    EXPECT_EQ(r.engine->stopRecordCall("801", "lbl"), -2);
    ExtensionStatusRecord* list = nullptr;
    int32_t count = 0;
    // The status query also logs in on a temporary connection. With that refused it leaves list
    // and count unwritten.
    r.engine->getExtensionsStatus(&list, &count);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(sent(r.server, "Originate").empty());
}

// ---------------------------------------------------------------------------------
// A refusal is a failure: every command whose reply the library reads returns -1 when the
// switch answers "Response: Error".

struct RefusalCase {
    const char* label;
    const char* refusedAction; // the action the switch refuses
    int (*run)(callvex::Engine&);
};
class Refusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusals, RefusedActionReturnsFailure) {
    const RefusalCase& c = GetParam();
    Rig r;
    r.server.consoleOutput["core show hint 801"] = hintListing({hintLine("801", "SIP/801", "Idle")});
    r.server.consoleOutput["meetme kick 300 2"] = "";
    r.server.consoleOutput["meetme kick 300 all"] = "";
    r.server.consoleOutput["channel redirect SIP/802-00000002 dial-auto-answer,900,1"] = "";
    std::atomic<bool> refuse{false};
    r.server.handler = [&](const fakeami::Action& a) -> std::optional<std::vector<std::string>> {
        // The handler reads refuse, flipped from the test thread, and the case's action name
        // through the captured reference.
        if (refuse && a.name == c.refusedAction)
            return std::vector<std::string>{"Response: Error\r\nMessage: No such channel\r\n\r\n"};
        return std::nullopt;
    };
    ASSERT_EQ(r.start(), 0);
    r.link801And802();
    // The first run must succeed, which shows the setup alone is enough for each command to be
    // accepted.
    EXPECT_EQ(c.run(*r.engine), 0) << c.label << " accepted";
    refuse = true;
    EXPECT_EQ(c.run(*r.engine), -1) << c.label << " refused";
    // An even count means the refused run sent the action as many times as the accepted run, so
    // the -1 comes from reading the Error reply and not from a check before sending.
    EXPECT_EQ(sent(r.server, c.refusedAction).size() % 2, 0u); // sent both times
}

INSTANTIATE_TEST_SUITE_P(
    Commands, Refusals,
    ::testing::Values(
        RefusalCase{"hangup", "Hangup", [](callvex::Engine& e) { return e.hangupCall("801"); }},
        RefusalCase{"redirect", "Command", [](callvex::Engine& e) { return e.redirectCall("802", "900"); }},
        RefusalCase{"spy", "Originate", [](callvex::Engine& e) { return e.spyCall("801", "805", 1); }},
        RefusalCase{"originate", "Originate",
                    [](callvex::Engine& e) { return e.originateCall("801", "809", ""); }},
        RefusalCase{"join", "Originate",
                    [](callvex::Engine& e) { return e.joinConference("300", "801", 1); }},
        RefusalCase{"kick", "Command",
                    [](callvex::Engine& e) { return e.kickConferenceParticipants("300", "2"); }},
        RefusalCase{"close", "Command", [](callvex::Engine& e) { return e.closeConference("300"); }},
        RefusalCase{"dtmf", "PlayDTMF", [](callvex::Engine& e) { return e.sendDtmf("801", "12#"); }}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Commands, OlderConsoleRefusalIsAFailure) {
    // Asterisk 11 answers an unknown console command with "Response: Follows" and the text
    // "No such command": MeetMe not loaded, the kick did nothing.
    Rig r;
    // No console output is set for the meetme commands, so the server answers them with its
    // default text for an unknown command.
    ASSERT_EQ(r.start(), 0);
    EXPECT_EQ(r.engine->kickConferenceParticipants("300", "2"), -1);
    EXPECT_EQ(r.engine->closeConference("300"), -1);
    // Both commands were sent; the failure comes from the reply text, not from a refusal to send.
    EXPECT_EQ(sent(r.server, "Command").size(), 2u);
}

TEST(Commands, UnansweredActionFailsAfterTheWait) {
    Rig r;
    r.server.handler = [](const fakeami::Action& a) -> std::optional<std::vector<std::string>> {
        // An empty reply list means the server stays silent on Hangup, so only the reply wait can
        // end the command.
        if (a.name == "Hangup") return std::vector<std::string>{};
        return std::nullopt;
    };
    callvex::Timing t = fastTiming();
    t.replyWaitMs = 300;
    ASSERT_EQ(r.start(t), 0);
    r.link801And802();
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(r.engine->hangupCall("801"), CALLVEX_ERR_TIMEOUT);
    // The 250 ms bound leaves slack below the 300 ms replyWaitMs while still proving the engine
    // waited instead of failing at once.
    EXPECT_GE(std::chrono::steady_clock::now() - begin, 250ms);
}

TEST(Commands, RepliesOfCommandsFromManyThreadsGoToTheirOwnCommands) {
    Rig r;
    // The switch answers one action at a time, in order, slowly enough for the threads'
    // actions to queue up behind each other; it refuses every hang-up of 801's channel.
    r.server.handler = [](const fakeami::Action& a) -> std::optional<std::vector<std::string>> {
        // Each Hangup is answered after 2 ms, so actions from both threads are in flight at once.
        // 801's channel gets Error and every other channel gets Success.
        if (a.name != "Hangup") return std::nullopt;
        std::this_thread::sleep_for(2ms);
        if (a.value("Channel") == "SIP/801-00000001")
            return std::vector<std::string>{"Response: Error\r\nMessage: No such channel\r\n\r\n"};
        return std::vector<std::string>{"Response: Success\r\nMessage: Channel Hungup\r\n\r\n"};
    };
    ASSERT_EQ(r.start(), 0);
    r.link801And802();
    std::atomic<int> wrong{0};
    // Each thread runs 30 hang-ups and counts every result that differs from the one its extension
    // should get. A reply matched to the other thread's command would change the code.
    auto loop = [&](const char* exten, int expected) {
        for (int i = 0; i < 30; ++i)
            if (r.engine->hangupCall(exten) != expected) ++wrong;
    };
    // 801 always expects -1 and 802 always expects 0, because the call stays known while every
    // hang-up of 801 is refused.
    std::thread a(loop, "801", -1), b(loop, "802", 0);
    // Events and keepalive replies in between do not disturb the matching.
    for (int i = 0; i < 20; ++i) {
        // Twenty status events, 3 ms apart, land among the replies. Alternating the status with i
        // % 2 makes each one a change.
        r.server.pushToMain(extStatus("805", "SIP/805", i % 2));
        std::this_thread::sleep_for(3ms);
    }
    a.join();
    b.join();
    EXPECT_EQ(wrong, 0);
}

TEST(Commands, ReplyOfALostConnectionAnswersNoCommandOfTheNextOne) {
    Rig r;
    std::atomic<int> hangups{0};
    r.server.handler = [&](const fakeami::Action& a) -> std::optional<std::vector<std::string>> {
        if (a.name != "Hangup") return std::nullopt;
        // The first Hangup gets no reply. Any later one would get Error.
        if (hangups++ == 0) return std::vector<std::string>{}; // the first one is never answered
        return std::vector<std::string>{"Response: Error\r\nMessage: No such channel\r\n\r\n"};
    };
    callvex::Timing t = fastTiming();
    t.replyWaitMs = 2000;
    ASSERT_EQ(r.start(t), 0);
    r.link801And802();
    // Drops the main connection only once the server has the Hangup, so the command is waiting for
    // its reply when the connection goes.
    std::thread drop([&] {
        r.server.waitForAction("Hangup");
        r.server.dropMain();
    });
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(r.engine->hangupCall("801"), -1); // given up when the connection went, not after the wait
    // The 1500 ms bound is below the 2000 ms reply wait, which proves the loss of the connection
    // ended the wait.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 1500ms);
    drop.join();
}

// ---------------------------------------------------------------------------------
// ConfBridge switches (no MeetMe): kicks and closing go through ConfbridgeKick.

namespace {

// A ConfbridgeList reply for room 300 with one participant, whose caller number 801 maps to its
// Local channel.
const std::string kConfList =
    "Response: Success\r\nEventList: start\r\nMessage: Confbridge user list will follow\r\n\r\n"
    "Event: ConfbridgeList\r\nConference: 300\r\nCallerIDNum: 801\r\nCallerIDName: conference-300\r\n"
    "Channel: Local/801@dial-auto-answer-00000001;1\r\n\r\n"
    "Event: ConfbridgeListComplete\r\nEventList: Complete\r\nListItems: 1\r\n\r\n";

struct ConfBridgeSwitch {
    Rig r;
    ConfBridgeSwitch() {
        // This server answers ModuleCheck with Success only for app_confbridge, so MeetMe looks
        // absent and the engine has to use ConfbridgeKick.
        r.server.handler = [](const fakeami::Action& a) -> std::optional<std::vector<std::string>> {
            if (a.name == "ModuleCheck")
                return std::vector<std::string>{
                    a.value("Module") == "app_confbridge"
                        ? "Response: Success\r\nVersion: \r\n\r\n"
                        : "Response: Error\r\nMessage: Module not loaded\r\n\r\n"};
            // Only room 300 has a participant list. Any other room gets an Error reply.
            if (a.name == "ConfbridgeList")
                return std::vector<std::string>{
                    a.value("Conference") == "300"
                        ? kConfList
                        : "Response: Error\r\nMessage: No Conference by that name found.\r\n\r\n"};
            // Kicks succeed only in room 300. Other rooms are refused, which the refusal test
            // relies on.
            if (a.name == "ConfbridgeKick")
                return std::vector<std::string>{
                    a.value("Conference") == "300"
                        ? "Response: Success\r\nMessage: User kicked\r\n\r\n"
                        : "Response: Error\r\nMessage: No active conferences.\r\n\r\n"};
            return std::nullopt;
        };
    }
};

} // namespace

TEST(ConfBridge, KickAndCloseUseConfbridgeKick) {
    ConfBridgeSwitch s;
    auto& r = s.r;
    ASSERT_EQ(r.start(), 0);
    // Kicking all and closing the room send the same ConfbridgeKick with Channel all.
    EXPECT_EQ(r.engine->kickConferenceParticipants("300", "all"), 0);
    EXPECT_EQ(r.engine->closeConference("300"), 0);
    // An argument that names a channel is sent as it is, with no list lookup.
    EXPECT_EQ(r.engine->kickConferenceParticipants("300", "PJSIP/802-00000003"), 0);
    // A caller number is looked up in the room's participant list.
    EXPECT_EQ(r.engine->kickConferenceParticipants("300", "801"), 0);
    auto kicks = sent(r.server, "ConfbridgeKick");
    ASSERT_EQ(kicks.size(), 4u);
    EXPECT_EQ(kicks[0].text, "Action: ConfbridgeKick\r\nConference: 300\r\nChannel: all\r\n\r\n");
    EXPECT_EQ(kicks[1].text, kicks[0].text);
    EXPECT_EQ(kicks[2].value("Channel"), "PJSIP/802-00000003");
    // The caller number 801 was replaced by the channel from the room's list.
    EXPECT_EQ(kicks[3].value("Channel"), "Local/801@dial-auto-answer-00000001;1");
    for (const auto& k : kicks)
        EXPECT_EQ(k.connection, mainConnection(r.server));
    auto lists = sent(r.server, "ConfbridgeList");
    ASSERT_EQ(lists.size(), 1u);
    // Kicks go out on the main connection, while the participant list is fetched on another
    // connection.
    EXPECT_NE(lists[0].connection, mainConnection(r.server));
    EXPECT_TRUE(sent(r.server, "Command").empty()); // no "meetme kick"
    // Joining keeps its originate.
    EXPECT_EQ(r.engine->joinConference("300", "801", 2), 0);
    // Joining still uses the Originate with MEETMEEXTENOPT, with mode 2 giving m as in the MeetMe
    // case.
    EXPECT_EQ(sent(r.server, "Originate").at(0).value("Variable"), "MEETMEEXTENOPT=m");
}

TEST(ConfBridge, RefusalsAndUnknownParticipantsFail) {
    ConfBridgeSwitch s;
    auto& r = s.r;
    ASSERT_EQ(r.start(), 0);
    // 899 is not in room 300's list, so no kick is sent.
    EXPECT_EQ(r.engine->kickConferenceParticipants("300", "899"), -1); // not in the room
    // The list request for room 301 is refused, so the kick is never sent.
    EXPECT_EQ(r.engine->kickConferenceParticipants("301", "801"), -1); // no such room
    // Closing needs no list, so its kick is sent and the server refuses it.
    EXPECT_EQ(r.engine->closeConference("301"), -1);                   // refused by the switch
    EXPECT_EQ(r.engine->kickConferenceParticipants("", "all"), -1);
    // The empty room name is rejected before sending, which leaves only the close of 301.
    EXPECT_EQ(sent(r.server, "ConfbridgeKick").size(), 1u); // only the close was sent
}

TEST(ConfBridge, TheApplicationIsAskedAtEveryConnectionBeforeAnyCommand) {
    ConfBridgeSwitch s;
    auto& r = s.r;
    ASSERT_EQ(r.start(), 0);
    // Both module checks are sent during the connection setup, before any conference command asks
    // for them.
    EXPECT_TRUE(r.server.waitForAction("ModuleCheck", 2)); // no command needed it yet
    EXPECT_EQ(r.engine->closeConference("300"), 0);
    EXPECT_EQ(r.engine->closeConference("300"), 0);
    auto checks = sent(r.server, "ModuleCheck");
    // The checks ask for app_meetme first, then app_confbridge. The closes reuse the stored answer
    // and add no checks.
    ASSERT_EQ(checks.size(), 2u);
    EXPECT_EQ(checks[0].value("Module"), "app_meetme");
    EXPECT_EQ(checks[1].value("Module"), "app_confbridge");
    EXPECT_NE(r.trace.text().find("conferences use ConfBridge"), std::string::npos);

    // A new connection may be another switch: asked again.
    r.server.dropMain();
    ASSERT_TRUE(waitEvent(r.engine->queue(), EV_CONNECT_INTERRUPTED));
    ASSERT_TRUE(waitEvent(r.engine->queue(), EV_CONNECT_SUCCESS));
    EXPECT_TRUE(r.server.waitForAction("ModuleCheck", 4));
    EXPECT_EQ(r.engine->closeConference("300"), 0);
    // The reconnect repeated both checks and the close after it added none, giving four in total.
    EXPECT_EQ(sent(r.server, "ModuleCheck").size(), 4u);
}

// ---------------------------------------------------------------------------------
// PJSIP endpoints in the status list and the status events.

TEST(Pjsip, StatusListAndEventsNameTheSameTechAndCheckUnavailableEndpoints) {
    Rig r;
    r.server.commandStyle = fakeami::CommandStyle::New;
    // All three hints are PJSIP devices. The two Unavailable ones get endpoint checks and Idle 801
    // gets none.
    r.server.consoleOutput["core show hints"] =
        hintListing({hintLine("801", "PJSIP/801", "Idle"), hintLine("802", "PJSIP/802", "Unavailable"),
                     hintLine("803", "PJSIP/803", "Unavailable")});
    r.server.handler = [](const fakeami::Action& a) -> std::optional<std::vector<std::string>> {
        // Only PJSIPShowEndpoint is scripted. 802 answers Reachable and every other endpoint
        // Unreachable.
        if (a.name != "PJSIPShowEndpoint") return std::nullopt;
        const std::string endpoint = a.value("Endpoint");
        return std::vector<std::string>{
            pjsipEndpointListing({endpoint == "802" ? "Reachable" : "Unreachable"}, endpoint)};
    };
    ASSERT_EQ(r.start(), 0);
    ExtensionStatusRecord* list = nullptr;
    int32_t count = 0;
    EXPECT_EQ(r.engine->getExtensionsStatus(&list, &count), 0);
    ASSERT_EQ(count, 3);
    std::vector<std::string> got;
    for (int i = 0; i < count; ++i)
        got.push_back(std::string(list[i].exten) + " " + list[i].tech + " " + list[i].hint + " " +
                      std::to_string(list[i].status));
    std::free(list);
    EXPECT_EQ(
        got, (std::vector<std::string>{"803 SIP PJSIP/803 4", "802 SIP PJSIP/802 0", "801 SIP PJSIP/801 0"}));
    auto checks = sent(r.server, "PJSIPShowEndpoint");
    ASSERT_EQ(checks.size(), 2u);
    // The first endpoint check goes to 803, following the reversed list order.
    EXPECT_EQ(checks[0].text, "Action: PJSIPShowEndpoint\r\nEndpoint: 803\r\n\r\n");

    // The events say the same. The two checks run side by side, so the two extensions' records
    // may come in either order: each is looked at by its extension.
    r.server.pushToMain(extStatus("802", "PJSIP/802", 4) + extStatus("803", "PJSIP/803", 4));
    Event a, b;
    ASSERT_TRUE(waitEvent(r.engine->queue(), EV_EXTEN_STATUS, &a));
    ASSERT_TRUE(waitEvent(r.engine->queue(), EV_EXTEN_STATUS, &b));
    std::map<std::string, ExtensionStatusRecord> byExten;
    for (const Event* e : {&a, &b})
        byExten[e->as<ExtensionStatusRecord>().exten] = e->as<ExtensionStatusRecord>();
    ASSERT_EQ(byExten.size(), 2u);
    EXPECT_STREQ(byExten["802"].tech, "SIP");
    EXPECT_EQ(byExten["802"].status, 0);
    EXPECT_EQ(byExten["803"].status, 4);
}
