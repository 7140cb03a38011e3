// Recordings of a stock Asterisk 11 and a stock Asterisk 20 running the same call flows
// (fixtures/ami-traces-11 and -20, README there), replayed through the parser cut at
// every byte and through a session on the fake switch written one byte per send. Each
// flow must give the records written out below, and the same ones on both generations.
#include "AmiText.h"
#include "EngineRig.h"
#include "Recordings.h"

#include <algorithm>
#include <map>

using namespace rig;
using namespace std::chrono_literals;

namespace {

// The recording without its greeting line and login reply: what the switch sent once the
// session was logged in.
std::string afterLogin(const std::string& recording) {
    std::size_t pos = recording.find('\n') + 1;
    std::size_t end = callvex::messageEnd(recording, pos);
    return end == std::string::npos ? std::string() : recording.substr(end);
}

// Channel names end in "-" and a sequence number that differs from run to run.
std::string channelStem(const char* channel) {
    std::string c(channel);
    std::size_t dash = c.rfind('-');
    return dash == std::string::npos ? c : c.substr(0, dash);
}

// What a client gets, in a form both generations can be compared in: dials and links in
// their order; each extension's states in their order; CDRs (whose order varies from run
// to run on the same switch) sorted, with the run-dependent times and numbers left out.
// On 22 the phones and the trunk are PJSIP endpoints: their names are read as chan_sip's
// ("PJSIP/801" as "SIP/801"), so the same flow must give the same lines.
std::vector<std::string> summarize(const std::vector<Event>& events, const std::string& generation) {
    auto n = [&](const std::string& text) { return generation == "22" ? recordings::asChanSip(text) : text; };
    std::vector<std::string> dials, links, cdrs, other;
    std::map<std::string, std::string> states;
    for (const Event& e : events) {
        if (e.type == EV_CALL_DIAL) {
            auto r = e.as<DialRecord>();
            dials.push_back(std::string("DIAL ") + r.caller + ">" + r.callee + " " + r.kind);
        } else if (e.type == EV_CALL_LINK) {
            auto r = e.as<CallLinkRecord>();
            links.push_back("LINK " + std::to_string(r.kind) + " " + r.number1 + " " + r.number2);
        } else if (e.type == EV_EXTEN_STATUS) {
            auto r = e.as<ExtensionStatusRecord>();
            std::string& line = states[std::string("EXT ") + r.exten + " " + r.tech + " " + n(r.hint) + ":"];
            line += " " + std::to_string(r.status);
        } else if (e.type == EV_CALL_CDR) {
            auto r = e.as<CdrRecord>();
            cdrs.push_back(std::string("CDR ") + r.source + ">" + r.destination + " " +
                           n(channelStem(r.channel)) + " " + n(channelStem(r.destinationChannel)) + " " +
                           r.disposition + " " + r.userField);
        } else if (e.type == EV_PBX_RELOAD) {
            other.push_back("RELOAD");
        }
    }
    std::sort(cdrs.begin(), cdrs.end());
    std::vector<std::string> out = dials;
    out.insert(out.end(), links.begin(), links.end());
    for (const auto& [ext, seq] : states)
        out.push_back(ext + seq);
    out.insert(out.end(), cdrs.begin(), cdrs.end());
    out.insert(out.end(), other.begin(), other.end());
    return out;
}

struct Flow {
    const char* name;
    std::vector<std::string> records;
    // Where the switch itself did something else on 11 (said in the flow's comment).
    std::optional<std::vector<std::string>> records11 = std::nullopt;
    // The same on 22, whose phones and trunk are PJSIP endpoints: its records are compared
    // with "PJSIP/" read as "SIP/", so only what the switch itself did otherwise is here, as
    // the lines of 20 that 22 gives otherwise. Its
    // looped-back phone answers as the phone itself (the call comes back identified by the
    // caller's From user), and 22 reports that answering leg in use before the dialled leg
    // rings: the calling phone goes 1 9 1 0 where 20 says 8 9 1 0. The Local device of hint
    // 806 is unavailable until first used, so 22 reports it idle before in use. A call to an address is named
    // after the endpoint it goes through (PJSIP/ipcall-...), and a Local half's CDR carries the connected
    // party's number.
    std::map<std::string, std::string> on22 = {};
};

const std::vector<std::string> kNoRecords;

const std::vector<Flow> kFlows = {
    {"login-success-fullybooted", kNoRecords},
    {"login-failed", kNoRecords},
    {"logoff", kNoRecords},
    {"ping", kNoRecords},
    {"originate-801-802-hangup",
     {"DIAL 801>802 Internal", "LINK 1 801 802", "LINK 0 801 802", "EXT 801 SIP SIP/801: 8 9 1 0",
      "EXT 802 SIP SIP/802: 8 1 0", "CDR 801>801 SIP/801  ANSWERED Internal",
      "CDR 801>802 SIP/801  ANSWERED Internal", "CDR 801>802 SIP/801 SIP/802 ANSWERED Internal"},
     std::nullopt,
     {{"EXT 801 SIP SIP/801: 8 9 1 0", "EXT 801 SIP SIP/801: 1 9 1 0"}}},
    // The Local pair is followed to the real parties; the Local half dials 801 with the
    // originate's caller id.
    {"local-originate",
     {"DIAL 801>801 Internal", "DIAL 801>802 Internal", "LINK 1 801 802", "LINK 0 801 802",
      "EXT 801 SIP SIP/801: 8 9 1 0", "EXT 802 SIP SIP/802: 8 1 0",
      "CDR 801>801 Local/801@dial-auto-answer SIP/801 ANSWERED Internal",
      "CDR 801>801 SIP/801  ANSWERED Internal",
      "CDR 801>802 Local/801@dial-auto-answer SIP/802 ANSWERED Internal",
      "CDR 801>802 SIP/801  ANSWERED Internal"},
     std::nullopt,
     {{"EXT 801 SIP SIP/801: 8 9 1 0", "EXT 801 SIP SIP/801: 1 9 1 0"},
      {"CDR 801>801 Local/801@dial-auto-answer SIP/801 ANSWERED Internal",
       "CDR 802>801 Local/801@dial-auto-answer SIP/801 ANSWERED Internal"}}},
    // The parked party hangs up: its hang-up ends the parking (kind 0, as on 11). Only 11
    // writes a CDR for its Parked/ channel.
    {"park-hangup",
     {"LINK 4 801 ", "LINK 0 801 ", "EXT 801 SIP SIP/801: 8 9 1 0", "CDR 801>700 SIP/801  ANSWERED Internal",
      "CDR 801>801 SIP/801  ANSWERED Internal"},
     std::vector<std::string>{"LINK 4 801 ", "LINK 0 801 ", "EXT 801 SIP SIP/801: 8 9 1 0",
                              "CDR 801>700 SIP/801  ANSWERED Internal",
                              "CDR 801>801 SIP/801  ANSWERED Internal",
                              "CDR >s Parked/SIP/801  NO ANSWER Internal"},
     {{"EXT 801 SIP SIP/801: 8 9 1 0", "EXT 801 SIP SIP/801: 1 9 1 0"}}},
    {"trunk-call",
     {"DIAL 802>013812345678 Outbound", "LINK 1 802 9013812345678", "LINK 0 802 9013812345678",
      "EXT 802 SIP SIP/802: 8 9 1 0", "CDR 802>013812345678 SIP/802  ANSWERED Internal",
      "CDR 802>802 SIP/802  ANSWERED Internal", "CDR 802>9013812345678 SIP/802 SIP/trunk ANSWERED Internal"},
     std::nullopt,
     {{"EXT 802 SIP SIP/802: 8 9 1 0", "EXT 802 SIP SIP/802: 1 9 1 0"}}},
    {"ip-dial",
     {"DIAL 801>8001@127.0.0.1:5060 Internal", "LINK 1 801 8001", "LINK 0 801 8001",
      "EXT 801 SIP SIP/801: 8 9 1 0", "CDR 801>8001 SIP/801  ANSWERED Internal",
      "CDR 801>8001 SIP/801 SIP/127.0.0.1:5060 ANSWERED Internal", "CDR 801>801 SIP/801  ANSWERED Internal"},
     std::nullopt,
     {{"EXT 801 SIP SIP/801: 8 9 1 0", "EXT 801 SIP SIP/801: 1 9 1 0"},
      {"CDR 801>8001 SIP/801 SIP/127.0.0.1:5060 ANSWERED Internal",
       "CDR 801>8001 SIP/801 SIP/ipcall ANSWERED Internal"}}},
    // 802 is moved to 807: its call with 801 ends when 801 is hung up, then it links with
    // the IAX peer (whose answering leg is IAX2/809).
    {"redirect",
     {"DIAL 801>802 Internal", "DIAL 802>807 Internal", "LINK 1 801 802", "LINK 0 801 802", "LINK 1 802 807",
      "LINK 0 802 807", "EXT 801 SIP SIP/801: 8 9 1 0", "EXT 802 SIP SIP/802: 8 1 0",
      "EXT 807 IAX IAX2/807: 8 1 0", "CDR 801>801 SIP/801  ANSWERED Internal",
      "CDR 801>802 SIP/801  ANSWERED Internal", "CDR 801>802 SIP/801 SIP/802 ANSWERED Internal",
      "CDR 802>807 SIP/802 IAX2/807 ANSWERED Internal", "CDR 802>s IAX2/809  ANSWERED Internal"},
     std::nullopt,
     {{"EXT 801 SIP SIP/801: 8 9 1 0", "EXT 801 SIP SIP/801: 1 9 1 0"}}},
    // The listener's Local chain never reaches a real party: a dial, no link.
    {"spy",
     {"DIAL 801>802 Internal", "DIAL <unknown>>806@phones Internal", "LINK 1 801 802", "LINK 0 801 802",
      "EXT 801 SIP SIP/801: 8 9 1 0", "EXT 802 SIP SIP/802: 8 1 0", "EXT 806  Local/806@phones: 1 0",
      "CDR 801>801 SIP/801  ANSWERED Internal", "CDR 801>802 SIP/801  ANSWERED Internal",
      "CDR 801>802 SIP/801 SIP/802 ANSWERED Internal",
      "CDR >806 Local/806@dial-auto-answer Local/806@phones ANSWERED Internal",
      "CDR >806 Local/806@phones  ANSWERED Internal",
      "CDR >wormal801 Local/806@dial-auto-answer  ANSWERED Internal"},
     std::nullopt,
     {{"EXT 801 SIP SIP/801: 8 9 1 0", "EXT 801 SIP SIP/801: 1 9 1 0"},
      {"EXT 806  Local/806@phones: 1 0", "EXT 806  Local/806@phones: 0 1 0"}}},
    // The call was set up before the login on 20 and just after it on 11, so only 11's
    // session saw it become linked.
    {"mixmonitor", kNoRecords, std::vector<std::string>{"LINK 1 801 802", "EXT 802 SIP SIP/802: 1"}},
    {"dbget-found", kNoRecords},
    {"dbget-notfound", kNoRecords},
    {"cmd-core-show-hints", kNoRecords},
    {"cmd-core-show-hint-801", kNoRecords},
    {"cmd-iax2-show-peer-807-ok", kNoRecords},
    {"cmd-iax2-show-peer-803-unknown", kNoRecords},
    {"cmd-iax2-show-peer-805-unmonitored", kNoRecords},
    {"cmd-iax2-show-peer-899-notfound", kNoRecords},
    {"cmd-no-such-command", kNoRecords},
    // 11 reloads its manager with "manager reload", 20 with "module reload manager"; one
    // Reload event each.
    {"manager-reload", {"RELOAD"}},
    // The call in progress is linked from the listing on 20, from its Bridge event just
    // before the listing on 11 (11's session also saw 802 answer).
    {"coreshowchannels-during-call",
     {"LINK 1 801 802"},
     std::vector<std::string>{"LINK 1 801 802", "EXT 802 SIP SIP/802: 1"}},
    // Extension 899 is in context "extra": no record.
    {"extensionstatus-sequence",
     {"DIAL 801>802 Internal", "LINK 1 801 802", "LINK 0 801 802", "EXT 801 SIP SIP/801: 8 9 1 0",
      "EXT 802 SIP SIP/802: 8 1 0", "CDR 801>801 SIP/801  ANSWERED Internal",
      "CDR 801>802 SIP/801  ANSWERED Internal", "CDR 801>802 SIP/801 SIP/802 ANSWERED Internal"},
     std::nullopt,
     {{"EXT 801 SIP SIP/801: 8 9 1 0", "EXT 801 SIP SIP/801: 1 9 1 0"}}},
    {"senddtmf-unknown-action", kNoRecords},
};

struct TableLookups : callvex::PbxQueries {
    int iaxPeerStatus(const std::string&, std::string& status) override {
        status = " OK (1 ms)";
        return 1;
    }
    int databaseGet(const std::string& family, const std::string& key, std::string& value) override {
        if (family != "FXSEXTEN" || key != "1@DAHDI") return 0;
        value = "804";
        return 1;
    }
};

std::vector<std::string> expectedFor(const Flow& flow, const std::string& generation) {
    if (generation == "11" && flow.records11) return *flow.records11;
    std::vector<std::string> records = flow.records;
    if (generation != "22") return records;
    for (std::string& line : records)
        if (auto it = flow.on22.find(line); it != flow.on22.end()) line = it->second;
    // CDRs are compared sorted.
    auto cdr = [](const std::string& line) { return line.starts_with("CDR "); };
    auto first = std::find_if(records.begin(), records.end(), cdr);
    std::sort(first, std::find_if_not(first, records.end(), cdr));
    return records;
}

// Takes events until the mark pushed behind a recording; the ones before it go to seen.
bool takeUntilMark(callvex::EventQueue& queue, std::vector<Event>& seen) {
    for (;;) {
        Event e;
        if (!waitEvent(queue, EV_EXTEN_STATUS, &e, &seen, 20s)) return false;
        if (std::string(e.as<ExtensionStatusRecord>().exten) == "mark") return true;
        seen.push_back(e);
    }
}

class Replay : public ::testing::TestWithParam<std::tuple<Flow, const char*>> {};

std::string flowName(const ::testing::TestParamInfo<std::tuple<Flow, const char*>>& info) {
    std::string name = std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param);
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

TEST_P(Replay, ParserCutAtEveryByteGivesTheFlowsRecords) {
    const auto& [flow, generation] = GetParam();
    const std::string recording = recordings::read(generation, flow.name);
    ASSERT_FALSE(recording.empty());
    TableLookups lookups;

    callvex::EventQueue whole;
    callvex::EventParser wholeParser(whole, &lookups);
    wholeParser.setGeneration(callvex::generationOfGreeting(recordings::greetingOf(recording)));
    wholeParser.feed(afterLogin(recording));
    const std::vector<std::string> records = summarize(drain(whole), generation);
    EXPECT_EQ(records, expectedFor(flow, generation));

    // Every byte a chunk of its own: every place a read can end.
    callvex::EventQueue bytes;
    callvex::EventParser byteParser(bytes, &lookups);
    byteParser.setGeneration(callvex::generationOfGreeting(recordings::greetingOf(recording)));
    for (char c : afterLogin(recording))
        byteParser.feed(std::string_view(&c, 1));
    EXPECT_EQ(summarize(drain(bytes), generation), records);
    EXPECT_EQ(byteParser.pendingBytes(), 0u);
    EXPECT_EQ(byteParser.callCount(), wholeParser.callCount());
}

TEST_P(Replay, SessionOnTheFakeSwitchGivesTheFlowsRecords) {
    const auto& [flow, generation] = GetParam();
    const std::string recording = recordings::read(generation, flow.name);
    Rig r;
    r.server.greeting = recordings::greetingOf(recording);
    r.server.database["FXSEXTEN/1@DAHDI"] = "804";
    ASSERT_EQ(r.start(), 0);
    ASSERT_TRUE(r.server.waitForAction("CoreShowChannels"));
    ASSERT_TRUE(waitEvent(r.engine->queue(), EV_CONNECT_SUCCESS));

    r.server.bytewise = true;
    // A mark behind the recording: once it is out, every record of the flow is.
    ASSERT_TRUE(r.server.pushToMain(afterLogin(recording) + extStatus("mark", "SIP/mark", 0)));
    std::vector<Event> seen;
    ASSERT_TRUE(takeUntilMark(r.engine->queue(), seen));
    EXPECT_EQ(summarize(seen, generation), expectedFor(flow, generation));
    EXPECT_EQ(r.engine->parser().generation(),
              std::string(generation) == "11" ? callvex::Generation::Classic : callvex::Generation::Modern);
}

// Flows recorded on Asterisk 22 only: ConfBridge conferences and the PJSIP endpoint check.
const std::vector<Flow> kFlows22 = {
    // 801 and 802 joined (802 listen only), 801 kicked by its channel from the room's list, then
    // everyone: the room is no link between its members (its bridge is ConfBridge's, mixing).
    {"confbridge-kick-close",
     {"DIAL 802>802 Internal", "DIAL 801>801 Internal",
      "EXT 801 SIP SIP/801: 1 9 1 0", "EXT 802 SIP SIP/802: 1 9 1 0",
      "CDR 801>801 Local/801@dial-auto-answer SIP/801 ANSWERED Internal",
      "CDR 801>801 SIP/801  ANSWERED Internal",
      "CDR 801>8600 Local/801@dial-auto-answer Local/802@dial-auto-answer ANSWERED Internal",
      "CDR 802>802 Local/802@dial-auto-answer SIP/802 ANSWERED Internal",
      "CDR 802>802 SIP/802  ANSWERED Internal",
      "CDR 802>8600 Local/802@dial-auto-answer  ANSWERED Internal"}},
    {"pjsip-show-endpoint-801-reachable", kNoRecords},
    {"pjsip-show-endpoint-805-nocontact", kNoRecords},
    {"pjsip-show-endpoint-899-notfound", kNoRecords},
};

INSTANTIATE_TEST_SUITE_P(Recordings22, Replay,
                         ::testing::Combine(::testing::ValuesIn(kFlows22), ::testing::Values("22")),
                         flowName);

INSTANTIATE_TEST_SUITE_P(Recordings, Replay,
                         ::testing::Combine(::testing::ValuesIn(kFlows), ::testing::Values("11", "20", "22")),
                         flowName);

} // namespace
