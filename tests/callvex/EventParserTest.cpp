/*
 * Unit tests for EventParser. Each test feeds raw manager-protocol text, made of CRLF key/value
 * blocks that end in a blank line, and drains the EventQueue the parser fills. It then checks the
 * event types and the fixed-layout records copied out of their payloads. FakeQueries answers the
 * parser's lookups to the switch, so a test sets peer and endpoint answers and database entries
 * and can read which endpoints were checked. Builder functions write the older Bridge,
 * ExtensionStatus, Hangup and MusicOnHold blocks and the newer BridgeEnter, DialBegin and parking
 * blocks. Parameterised suites cover hint technologies, dial kinds, caller order in channel
 * listings and parking ends, and other tests cover chunking at every byte, reset, listings after a
 * reconnection and the reply sink.
 */
#include "EventParser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace callvex;

namespace {

// peerResult and pjsipResult are returned unchanged. The tests use 1 for an answer, 0 for none and
// -1 for no connection. databaseGet looks up "family/key" in db and returns 0, leaving value
// untouched, when the key is absent.
struct FakeQueries : PbxQueries {
    int peerResult = 1;
    std::string peerStatus = " OK (1 ms)";
    std::map<std::string, std::string> db;
    int peerChecks = 0;
    int iaxPeerStatus(const std::string&, std::string& status) override {
        ++peerChecks;
        status = peerStatus;
        return peerResult;
    }
    int databaseGet(const std::string& family, const std::string& key, std::string& value) override {
        auto it = db.find(family + "/" + key);
        if (it == db.end()) return 0;
        value = it->second;
        return 1;
    }
    int pjsipResult = 1;
    std::vector<std::string> endpointsChecked;
    int pjsipEndpointReachable(const std::string& endpoint) override {
        endpointsChecked.push_back(endpoint);
        return pjsipResult;
    }
};

struct Event {
    int type;
    std::string data;
};

class ParserTest : public ::testing::Test {
protected:
    EventQueue queue;
    FakeQueries queries;
    EventParser parser{queue, &queries};

    // Besides copying the events, this checks that the queue keeps a NUL byte right after each
    // payload's length.
    std::vector<Event> drain() {
        std::vector<Event> out;
        while (PbxEvent* e = queue.take()) {
            EXPECT_EQ(e->data[e->length], '\0');
            out.push_back({e->type, std::string(e->data, static_cast<std::size_t>(e->length))});
            EventQueue::releaseEvent(e);
        }
        return out;
    }
    // Copies exactly sizeof(T) bytes, and the size check fails the test when the payload holds a
    // different record.
    template <class T> static T as(const Event& e) {
        T rec{};
        EXPECT_EQ(e.data.size(), sizeof(T));
        std::memcpy(&rec, e.data.data(), sizeof(T));
        return rec;
    }
};

// Unlike the rig's builder, this block carries a Bridgetype: core line. Both are Link-state
// bridges.
std::string bridge(const std::string& ch1, const std::string& cid1, const std::string& u1,
                   const std::string& ch2, const std::string& cid2, const std::string& u2) {
    return "Event: Bridge\r\nPrivilege: call,all\r\nBridgestate: Link\r\nBridgetype: core\r\nChannel1: " +
           ch1 + "\r\nChannel2: " + ch2 + "\r\nUniqueid1: " + u1 + "\r\nUniqueid2: " + u2 +
           "\r\nCallerID1: " + cid1 + "\r\nCallerID2: " + cid2 + "\r\n\r\n";
}

std::string extStatus(const std::string& exten, const std::string& hint, int status,
                      const std::string& context = "default") {
    return "Event: ExtensionStatus\r\nPrivilege: call,all\r\nExten: " + exten + "\r\nContext: " + context +
           "\r\nHint: " + hint + "\r\nStatus: " + std::to_string(status) + "\r\n\r\n";
}

std::string hangup(const std::string& ch, const std::string& cid, const std::string& uid) {
    return "Event: Hangup\r\nPrivilege: call,all\r\nChannel: " + ch + "\r\nUniqueid: " + uid +
           "\r\nCallerIDNum: " + cid + "\r\nCause: 16\r\nCause-txt: Normal Clearing\r\n\r\n";
}

std::string moh(const std::string& ch, const std::string& uid, const std::string& state) {
    return "Event: MusicOnHold\r\nPrivilege: call,all\r\nState: " + state + "\r\nChannel: " + ch +
           "\r\nUniqueID: " + uid + "\r\n\r\n";
}

// The linked call shared by the hold, park, hangup and listing tests: 801 on unique id 1.1 and 802
// on 1.2.
const std::string kLinked801_802 = bridge("SIP/801-0001", "801", "1.1", "SIP/802-0002", "802", "1.2");

} // namespace

// The reply block in front gives no event, and Reload is reported with its event name as the
// payload text.
TEST_F(ParserTest, ReplyInFrontOfTwoEventsYieldsExactlyTheTwoEvents) {
    parser.feed("Response: Success\r\nMessage: Channels will follow\r\n\r\n" +
                extStatus("801", "SIP/801", 1) + "Event: Reload\r\nModule: All\r\n\r\n");
    auto ev = drain();
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].type, EV_EXTEN_STATUS);
    EXPECT_EQ(ev[1].type, EV_PBX_RELOAD);
    EXPECT_EQ(ev[1].data, "Reload");
}

// The same block under the default context yields one record, as the ExtensionStatusCases show.
TEST_F(ParserTest, ExtensionStatusOutsideContextDefaultYieldsNothing) {
    parser.feed(extStatus("801", "SIP/801", 1, "from-internal"));
    EXPECT_TRUE(drain().empty());
}

// hint and status are what the switch sends, and tech and reported are what the record must hold.
struct StatusCase {
    const char* hint;
    int status;
    const char* tech;
    int reported;
};
class ExtensionStatusCases : public ParserTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(ExtensionStatusCases, TechnologyAndStatus) {
    const StatusCase& c = GetParam();
    parser.feed(extStatus("801", c.hint, c.status));
    auto ev = drain();
    ASSERT_EQ(ev.size(), 1u);
    auto rec = as<ExtensionStatusRecord>(ev[0]);
    EXPECT_STREQ(rec.exten, "801");
    EXPECT_STREQ(rec.tech, c.tech);
    EXPECT_STREQ(rec.hint, c.hint);
    EXPECT_EQ(rec.status, c.reported);
}

// Worked cases: SIP joined with IAX2 gives tech "SIP/IAX", DAHDI gives "FXS", Custom gives an
// empty tech and PJSIP counts as SIP. Status 4 becomes 0 wherever the fake queries report the
// device reachable.
INSTANTIATE_TEST_SUITE_P(Hints, ExtensionStatusCases,
                         ::testing::Values(StatusCase{"SIP/801&IAX2/801", 1, "SIP/IAX", 1},
                                           StatusCase{"SIP/801", 9, "SIP", 9},
                                           StatusCase{"DAHDI/1", 4, "FXS", 0},  // analogue line on hook
                                           StatusCase{"IAX2/801", 4, "IAX", 0}, // peer answers OK
                                           StatusCase{"Custom/801", 2, "", 2},
                                           // PJSIP endpoints are SIP phones, as in the status list
                                           StatusCase{"PJSIP/801", 9, "SIP", 9},
                                           StatusCase{"PJSIP/801&IAX2/801", 1, "SIP/IAX", 1},
                                           StatusCase{"PJSIP/801", 4, "SIP", 0})); // a contact answers

TEST_F(ParserTest, UnavailablePjsipEndpointIsCheckedByItsEndpointName) {
    struct Case {
        int checkResult; // 1 a contact answers, 0 none does, -1 no connection for the check
        int reported;
    };
    // Each round feeds 801 as unavailable (4) under endpoint phone801 and 802 with status 0. Only
    // result 1 turns 801's 4 into 0, while 0 and -1 keep the switch's 4.
    for (const Case c : {Case{1, 0}, Case{0, 4}, Case{-1, 4}}) {
        queries.pjsipResult = c.checkResult;
        queries.endpointsChecked.clear();
        parser.feed(extStatus("801", "PJSIP/phone801", 4) + extStatus("802", "PJSIP/802", 0));
        auto ev = drain();
        SCOPED_TRACE(c.checkResult);
        // Only the unavailable one is checked, under the endpoint the hint names; without an
        // answer the record keeps the switch's state, as for an IAX peer.
        EXPECT_EQ(queries.endpointsChecked, std::vector<std::string>{"phone801"});
        ASSERT_EQ(ev.size(), 2u);
        EXPECT_EQ(as<ExtensionStatusRecord>(ev[0]).status, c.reported);
        EXPECT_STREQ(as<ExtensionStatusRecord>(ev.back()).exten, "802");
    }
}

// The peer check still returns 1 here, only its status text changes. So the status text, not the
// result alone, decides that 4 is kept, while the default " OK (1 ms)" gives 0.
TEST_F(ParserTest, UnavailableIaxPeerThatFailsTheCheckStaysUnavailable) {
    queries.peerStatus = " UNREACHABLE";
    parser.feed(extStatus("801", "IAX2/801", 4));
    auto ev = drain();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(as<ExtensionStatusRecord>(ev[0]).status, 4);
}

TEST_F(ParserTest, UnavailableIaxPeerWithoutConnectionForTheCheckKeepsTheSwitchsState) {
    queries.peerResult = -1; // no connection for the check: the record is not lost
    parser.feed(extStatus("801", "IAX2/801", 4));
    auto ev = drain();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(as<ExtensionStatusRecord>(ev[0]).status, 4);
}

// The first bridge joins SIP/801 to half ;1 of a local channel, so nothing is linked yet. The
// second joins half ;2 to SIP/802, and the link that follows names the two phones, 801 and 802,
// with 801's channel remembered.
TEST_F(ParserTest, BridgeThroughLocalChannelLinksTheRealParties) {
    parser.feed(bridge("SIP/801-0001", "801", "1.1", "Local/802@ctx-0001;1", "802", "1.2"));
    EXPECT_TRUE(drain().empty()); // the resolved side is still a local channel
    parser.feed(bridge("Local/802@ctx-0001;2", "801", "1.3", "SIP/802-0002", "802", "1.4"));
    auto ev = drain();
    ASSERT_EQ(ev.size(), 1u);
    auto rec = as<CallLinkRecord>(ev[0]);
    EXPECT_EQ(rec.kind, 1);
    EXPECT_STREQ(rec.number1, "801");
    EXPECT_STREQ(rec.number2, "802");
    EXPECT_EQ(parser.findChannel("801"), "SIP/801-0001");
}

// Two identical Bridge blocks give one link event and one stored bridge.
TEST_F(ParserTest, SameBridgeTwiceYieldsOneLink) {
    parser.feed(kLinked801_802 + kLinked801_802);
    EXPECT_EQ(drain().size(), 1u);
    EXPECT_EQ(parser.bridgeCount(), 1u);
}

// A listing row names both sides, so each call appears twice, once from each channel, and must
// still give one link with the first-listed 801 as number1.
TEST_F(ParserTest, CoreShowChannelFromBothChannelsIsRecordedOnce) {
    auto csc = [](const std::string& ch, const std::string& cid, const std::string& uid,
                  const std::string& bch, const std::string& bcid, const std::string& buid) {
        return "Event: CoreShowChannel\r\nChannel: " + ch + "\r\nUniqueID: " + uid +
               "\r\nCallerIDnum: " + cid + "\r\nBridgedChannel: " + bch + "\r\nBridgedUniqueID: " + buid +
               "\r\nBridgedCallerIDnum: " + bcid + "\r\n\r\n";
    };
    parser.feed(csc("SIP/801-1", "801", "1.1", "SIP/802-2", "802", "1.2") +
                csc("SIP/802-2", "802", "1.2", "SIP/801-1", "801", "1.1"));
    auto ev = drain();
    ASSERT_EQ(ev.size(), 1u);
    auto rec = as<CallLinkRecord>(ev[0]);
    EXPECT_STREQ(rec.number1, "801");
    EXPECT_STREQ(rec.number2, "802");
}

// A call up before the session is learnt from the listing, which says nothing of who dialled.
// The caller is the channel the call's linked id names, else the older unique id, compared as
// seconds and sequence: the sequence starts again at 0 after a restart and grows in digits.
struct ListedPair {
    const char* name;
    bool modern;                // one line per channel with BridgeId, else the older paired form
    const char* callerUid;      // of 5516, listed second
    const char* calleeUid;      // of 97516, listed first
    const char* linkedId;       // both channels' Linkedid; "" for none
    const char* first;          // number1 of the link
};

class ListedPairOrder : public ParserTest, public ::testing::WithParamInterface<ListedPair> {};

// The callee is listed first on purpose, so order of arrival alone would put 97516 first. number1
// therefore shows which rule picked the caller.
TEST_P(ListedPairOrder, CallerFirst) {
    const ListedPair& c = GetParam();
    auto listed = [&](const std::string& ch, const std::string& cid, const std::string& uid,
                      const std::string& bch, const std::string& bcid, const std::string& buid) {
        if (!c.modern)
            return "Event: CoreShowChannel\r\nChannel: " + ch + "\r\nUniqueID: " + uid + "\r\nCallerIDnum: " + cid +
                   "\r\nBridgedChannel: " + bch + "\r\nBridgedUniqueID: " + buid +
                   "\r\nBridgedCallerIDnum: " + bcid + "\r\n\r\n";
        // An empty linkedId leaves out the Linkedid line altogether.
        std::string linked = *c.linkedId ? "Linkedid: " + std::string(c.linkedId) + "\r\n" : "";
        return "Event: CoreShowChannel\r\nChannel: " + ch + "\r\nCallerIDNum: " + cid + "\r\nUniqueid: " + uid +
               "\r\n" + linked + "Application: Dial\r\nBridgeId: b1\r\n\r\n";
    };
    parser.feed(listed("PJSIP/loadsink-0000000b", "97516", c.calleeUid, "PJSIP/loadgen-00000009", "5516", c.callerUid) +
                listed("PJSIP/loadgen-00000009", "5516", c.callerUid, "PJSIP/loadsink-0000000b", "97516", c.calleeUid));
    auto ev = drain();
    ASSERT_EQ(ev.size(), 1u);
    auto rec = as<CallLinkRecord>(ev[0]);
    EXPECT_EQ(rec.kind, 1);
    EXPECT_STREQ(rec.number1, c.first);
    EXPECT_STREQ(rec.number2, std::string(c.first) == "5516" ? "97516" : "5516");
}

// Sequence numbers compare as numbers, so .9 is older than .11 although "9" sorts after "1" as
// text. In the same second .10 is older than .12, so 97516 leads. A prefix such as "pbx-" does not
// change the order. A Linkedid naming the caller wins over age, and one naming neither falls back
// to age.
INSTANTIATE_TEST_SUITE_P(
    ParserTest, ListedPairOrder,
    ::testing::Values(
        ListedPair{"OlderFormSequenceOfFewerDigits", false, "1797220449.9", "1797220449.11", "", "5516"},
        ListedPair{"OlderFormEarlierSecond", false, "1797220449.99", "1797220450.100", "", "5516"},
        ListedPair{"OlderFormOlderIdFirst", false, "1797220449.12", "1797220449.10", "", "97516"},
        ListedPair{"NoLinkedIdSequenceOfFewerDigits", true, "1797220449.99", "1797220449.100", "", "5516"},
        ListedPair{"SystemNameInFront", true, "pbx-1797220449.9", "pbx-1797220449.11", "", "5516"},
        ListedPair{"LinkedIdNamesTheCaller", true, "1797220449.9", "1797220449.11", "1797220449.9", "5516"},
        ListedPair{"LinkedIdOverTheIdsAge", true, "1797220449.12", "1797220449.10", "1797220449.12", "5516"},
        ListedPair{"LinkedIdOfNeitherFallsBackToAge", true, "1797220449.9", "1797220449.11", "1797220449.3",
                   "5516"}),
    [](const auto& info) { return std::string(info.param.name); });

// Two Starts give one hold event (kind 2) naming 801, the party not held, with number2 empty. Stop
// then gives kind 3.
TEST_F(ParserTest, HoldStartThenEndOnLinkedCall) {
    parser.feed(kLinked801_802);
    drain();
    parser.feed(moh("SIP/802-0002", "1.2", "Start") + moh("SIP/802-0002", "1.2", "Start") +
                moh("SIP/802-0002", "1.2", "Stop"));
    auto ev = drain();
    ASSERT_EQ(ev.size(), 2u); // the second start while held yields nothing
    EXPECT_EQ(as<CallLinkRecord>(ev[0]).kind, 2);
    EXPECT_STREQ(as<CallLinkRecord>(ev[0]).number1, "801");
    EXPECT_STREQ(as<CallLinkRecord>(ev[0]).number2, "");
    EXPECT_EQ(as<CallLinkRecord>(ev[1]).kind, 3);
}

// ParkedCall on 802's channel gives kind 4 naming 802. The next MusicOnHold Stop on that channel
// ends the parking as kind 5, not as a hold end.
TEST_F(ParserTest, ParkedCallThenHoldEndEndsTheParking) {
    parser.feed(kLinked801_802);
    drain();
    parser.feed("Event: ParkedCall\r\nExten: 701\r\nChannel: SIP/802-0002\r\nCallerIDNum: 802\r\nUniqueid: "
                "1.2\r\n\r\n");
    auto ev = drain();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(as<CallLinkRecord>(ev[0]).kind, 4);
    EXPECT_STREQ(as<CallLinkRecord>(ev[0]).number1, "802");
    parser.feed(moh("SIP/802-0002", "1.2", "Stop"));
    ev = drain();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(as<CallLinkRecord>(ev[0]).kind, 5);
}

// A hang-up on one side reports kind 0 with both numbers and forgets both channels and the bridge.
TEST_F(ParserTest, HangupEndsTheLinkAndForgetsTheChannels) {
    parser.feed(kLinked801_802);
    drain();
    parser.feed(hangup("SIP/802-0002", "802", "1.2"));
    auto ev = drain();
    ASSERT_EQ(ev.size(), 1u);
    auto rec = as<CallLinkRecord>(ev[0]);
    EXPECT_EQ(rec.kind, 0);
    EXPECT_STREQ(rec.number1, "801");
    EXPECT_STREQ(rec.number2, "802");
    EXPECT_EQ(parser.findChannel("801"), "");
    EXPECT_EQ(parser.findChannel("802"), "");
    EXPECT_EQ(parser.bridgeCount(), 0u);
}

// The block has no UserField key at all, and the record's userField reads "Internal".
TEST_F(ParserTest, CdrWithoutUserFieldIsInternal) {
    parser.feed("Event: Cdr\r\nAccountCode: \r\nSource: 801\r\nDestination: 802\r\nChannel: SIP/801-1\r\n"
                "DestinationChannel: SIP/802-2\r\nStartTime: 2026-01-01 10:00:00\r\nAnswerTime: \r\n"
                "EndTime: 2026-01-01 10:00:05\r\nDuration: 5\r\nBillableSeconds: 0\r\nDisposition: NO "
                "ANSWER\r\n\r\n");
    auto ev = drain();
    ASSERT_EQ(ev.size(), 1u);
    auto rec = as<CdrRecord>(ev[0]);
    EXPECT_STREQ(rec.userField, "Internal");
    EXPECT_STREQ(rec.source, "801");
    EXPECT_STREQ(rec.channel, "SIP/801-1");
    EXPECT_STREQ(rec.destinationChannel, "SIP/802-2");
    EXPECT_STREQ(rec.disposition, "NO ANSWER");
}

struct DialCase {
    const char* destination;
    const char* dialString;
    const char* callee;
    const char* kind;
    bool modern = false; // DialBegin of Asterisk 12+, else Dial of 11
};
class DialCases : public ParserTest, public ::testing::WithParamInterface<DialCase> {};

namespace {
// The newer generation's dial (defined with its other event forms below).
std::string dialBegin(const std::string& ch, const std::string& cid, const std::string& uid,
                      const std::string& dest, const std::string& destUid, const std::string& dialString);
} // namespace

TEST_P(DialCases, CalleeAndKind) {
    queries.db["FXSEXTEN/1"] = "803";
    const DialCase& c = GetParam();
    parser.feed(c.modern
                    ? dialBegin("PJSIP/801-00000001", "801", "1.1", c.destination, "1.2", c.dialString)
                    : std::string("Event: Dial\r\nSubEvent: Begin\r\nChannel: SIP/801-1\r\nDestination: ") +
                          c.destination + "\r\nCallerIDNum: 801\r\nDialstring: " + c.dialString + "\r\n\r\n");
    auto ev = drain();
    ASSERT_EQ(ev.size(), 1u);
    auto rec = as<DialRecord>(ev[0]);
    EXPECT_STREQ(rec.caller, "801");
    EXPECT_STREQ(rec.callee, c.callee);
    EXPECT_STREQ(rec.kind, c.kind);
}

// A dial string "trunk/number" gives the bare number as callee and kind Outbound, and a plain
// extension gives Internal. In the PJSIP set below, a 34-digit number before "@trunk" is cut to 31
// characters.
INSTANTIATE_TEST_SUITE_P(Dials, DialCases,
                         ::testing::Values(DialCase{"SIP/trunk-1", "trunk/013800138000", "013800138000",
                                                    "Outbound"},
                                           DialCase{"SIP/802-2", "802", "802", "Internal"},
                                           DialCase{"DAHDI/1-1", "1", "803", "Internal"},
                                           DialCase{"DAHDI/2-1", "2", "", "Internal"}));

// The same call gives the same record on chan_sip and on PJSIP.
INSTANTIATE_TEST_SUITE_P(
    PjsipDials, DialCases,
    ::testing::Values(
        // trunk: chan_sip "trunk/number", PJSIP "number@trunk"
        DialCase{"SIP/trunk-00000002", "trunk/013812345678", "013812345678", "Outbound", true},
        DialCase{"PJSIP/trunk-00000002", "013812345678@trunk", "013812345678", "Outbound", true},
        // a number longer than the record's field, endpoint behind it
        DialCase{"PJSIP/trunk-00000002", "0123456789012345678901234567890123@trunk",
                 "0123456789012345678901234567890", "Outbound", true},
        // another phone
        DialCase{"SIP/802-00000002", "802", "802", "Internal", true},
        DialCase{"PJSIP/802-00000002", "802", "802", "Internal", true},
        // an address: chan_sip "user@host", PJSIP "endpoint/sip:user@host"
        DialCase{"SIP/127.0.0.1:5060-00000002", "8001@127.0.0.1:5060", "8001@127.0.0.1:5060", "Internal",
                 true},
        DialCase{"PJSIP/ipcall-00000002", "ipcall/sip:8001@127.0.0.1:5060", "8001@127.0.0.1:5060", "Internal",
                 true}));

// A Dial block with SubEvent End starts no dial, so it is dropped.
TEST_F(ParserTest, DialEndYieldsNothing) {
    parser.feed("Event: Dial\r\nSubEvent: End\r\nChannel: SIP/801-1\r\nDialStatus: ANSWER\r\n\r\n");
    EXPECT_TRUE(drain().empty());
}

// A local channel with no ;1 or ;2 suffix has no other half to follow, so no link is reported.
TEST_F(ParserTest, LocalChannelWithoutHalfMarkerEndsTheResolution) {
    parser.feed(bridge("SIP/801-1", "801", "1.1", "Local/802@ctx", "802", "1.2"));
    EXPECT_TRUE(drain().empty());
}

TEST_F(ParserTest, LocalChainThatLeadsBackToItselfEnds) {
    // Each half points at the other: resolution is bounded.
    parser.feed(bridge("Local/a@c-1;1", "801", "1.1", "Local/a@c-1;2", "802", "1.2"));
    parser.feed(bridge("Local/a@c-1;2", "803", "1.3", "Local/a@c-1;1", "804", "1.4"));
    // Neither bridge yields a link, and reaching this check at all shows that following the halves
    // stops.
    EXPECT_TRUE(drain().empty());
}

// Every value is 3000 digits long. The records keep exten at 15, hint at 31 and number1 at 127
// characters, and both events are still sent.
TEST_F(ParserTest, OverlongValuesAreCutToTheirFields) {
    const std::string longText(3000, '9');
    parser.feed(extStatus(longText, "SIP/" + longText, 1));
    parser.feed(bridge("SIP/" + longText, longText, longText, "SIP/x-1", "802", "1.2"));
    auto ev = drain();
    ASSERT_EQ(ev.size(), 2u);
    auto st = as<ExtensionStatusRecord>(ev[0]);
    EXPECT_EQ(std::strlen(st.exten), 15u);
    EXPECT_EQ(std::strlen(st.hint), 31u);
    auto link = as<CallLinkRecord>(ev[1]);
    EXPECT_EQ(std::strlen(link.number1), 127u);
}

TEST_F(ParserTest, BlockCutAcrossChunksIsCompleted) {
    const std::string stream =
        extStatus("801", "SIP/801", 1) + kLinked801_802 + extStatus("802", "SIP/802", 8);
    // Cut the stream at every byte position: each cut gives the same events.
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        // A fresh queue and parser for each cut, so nothing left over from an earlier cut carries
        // into this one.
        EventQueue q;
        EventParser p(q, &queries);
        p.feed(std::string_view(stream).substr(0, cut));
        p.feed(std::string_view(stream).substr(cut));
        std::vector<int> types;
        std::vector<std::string> data;
        while (PbxEvent* e = q.take()) {
            types.push_back(e->type);
            data.emplace_back(e->data, static_cast<std::size_t>(e->length));
            EventQueue::releaseEvent(e);
        }
        ASSERT_EQ(types, (std::vector<int>{EV_EXTEN_STATUS, EV_CALL_LINK, EV_EXTEN_STATUS})) << "cut " << cut;
        ExtensionStatusRecord last{};
        std::memcpy(&last, data[2].data(), sizeof last);
        EXPECT_STREQ(last.hint, "SIP/802") << "cut " << cut;
        EXPECT_EQ(last.status, 8) << "cut " << cut;
        // Nothing stays buffered after the second part. Cut 0 and cut equal to the size also test
        // an empty feed at either end.
        EXPECT_EQ(p.pendingBytes(), 0u);
    }
}

// reset drops the first 20 bytes, so the rest of that block arrives without its head and yields
// nothing. Only the following whole block, 802, is reported.
TEST_F(ParserTest, ResetDropsTheUnfinishedTail) {
    const std::string s = extStatus("801", "SIP/801", 1);
    parser.feed(s.substr(0, 20));
    parser.reset();
    parser.feed(s.substr(20));
    parser.feed(extStatus("802", "SIP/802", 1));
    auto ev = drain();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_STREQ(as<ExtensionStatusRecord>(ev[0]).exten, "802");
}

// pushText counts only the text, so "Connect Success" is 15 bytes, and drain checks the NUL after
// it.
TEST_F(ParserTest, QueueKeepsArrivalOrder) {
    queue.pushText(EV_CONNECT_SUCCESS, "Connect Success");
    queue.pushText(EV_PBX_RELOAD, "Reload");
    auto ev = drain();
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].type, EV_CONNECT_SUCCESS);
    EXPECT_EQ(ev[0].data.size(), 15u);
    EXPECT_EQ(ev[1].type, EV_PBX_RELOAD);
}

// ---- the newer generation's forms (Asterisk 12 to 20) ----

namespace {

// fields must already end in CRLF. This adds the terminating blank line after them.
std::string modern(const std::string& name, const std::string& fields) {
    return "Event: " + name + "\r\nPrivilege: call,all\r\n" + fields + "\r\n";
}
std::string enter(const std::string& bridgeId, const std::string& ch, const std::string& cid,
                  const std::string& uid) {
    return modern("BridgeEnter", "BridgeUniqueid: " + bridgeId + "\r\nBridgeType: basic\r\nChannel: " + ch +
                                     "\r\nCallerIDNum: " + cid +
                                     "\r\nConnectedLineNum: 0\r\nUniqueid: " + uid + "\r\n");
}
std::string dialBegin(const std::string& ch, const std::string& cid, const std::string& uid,
                      const std::string& dest, const std::string& destUid, const std::string& dialString) {
    return modern("DialBegin", "Channel: " + ch + "\r\nCallerIDNum: " + cid + "\r\nUniqueid: " + uid +
                                   "\r\nDestChannel: " + dest + "\r\nDestCallerIDNum: 0\r\nDestUniqueid: " +
                                   destUid + "\r\nDialString: " + dialString + "\r\n");
}
std::string parkee(const std::string& name) {
    // Parker and parkee keys both end in the older key names.
    return modern(name, "ParkeeChannel: SIP/801-0001\r\nParkeeCallerIDNum: 801\r\nParkeeUniqueid: 1.1\r\n"
                        "ParkerDialString: SIP/809\r\nParkingSpace: 701\r\nParkinglot: default\r\n");
}

} // namespace

// DialBegin records that 801 dialled 802, so 801 is number1 even though 802 enters the bridge
// first. The third member entering the same bridge yields no link and its channel is not recorded.
TEST_F(ParserTest, ModernBridgeLinksCallerFirstAndThirdMemberLinksNobody) {
    parser.setGeneration(Generation::Modern);
    // The dialled side enters first; who dialled whom decides the order.
    parser.feed(dialBegin("SIP/801-0001", "801", "1.1", "SIP/802-0002", "1.2", "802") +
                enter("b1", "SIP/802-0002", "802", "1.2") + enter("b1", "SIP/801-0001", "801", "1.1") +
                enter("b1", "SIP/803-0003", "803", "1.3"));
    auto ev = drain();
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].type, EV_CALL_DIAL);
    auto link = as<CallLinkRecord>(ev[1]);
    EXPECT_EQ(link.kind, 1);
    EXPECT_STREQ(link.number1, "801");
    EXPECT_STREQ(link.number2, "802");
    EXPECT_EQ(parser.findChannel("802"), "SIP/802-0002");
    EXPECT_EQ(parser.findChannel("803"), "");
}

TEST_F(ParserTest, ModernDialReadsItsOwnKeysAndSkipsTheOriginatesLeg) {
    queries.db["FXSEXTEN/1"] = "804";
    parser.feed(modern("DialBegin",
                       "DestChannel: SIP/801-0001\r\nDestCallerIDNum: 801\r\nDestUniqueid: 1.1\r\n"
                       "DialString: 801\r\n") +
                dialBegin("SIP/801-0001", "801", "1.1", "DAHDI/1-1", "1.2", "1"));
    auto ev = drain();
    ASSERT_EQ(ev.size(), 1u);
    auto dial = as<DialRecord>(ev[0]);
    EXPECT_STREQ(dial.caller, "801");
    EXPECT_STREQ(dial.callee, "804"); // the analogue line's extension, through the session's lookup
    EXPECT_STREQ(dial.kind, "Internal");
    EXPECT_EQ(parser.generation(), Generation::Modern);
}

// No setGeneration here, and the BridgeEnter blocks still give the link first. The hold start and
// stop follow, and the stop names 801.
TEST_F(ParserTest, ModernHoldStartAndStop) {
    parser.feed(enter("b1", "SIP/801-0001", "801", "1.1") + enter("b1", "SIP/802-0002", "802", "1.2") +
                modern("MusicOnHoldStart",
                       "Channel: SIP/802-0002\r\nCallerIDNum: 802\r\nUniqueid: 1.2\r\nClass: default\r\n") +
                modern("MusicOnHoldStop", "Channel: SIP/802-0002\r\nCallerIDNum: 802\r\nUniqueid: 1.2\r\n"));
    auto ev = drain();
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(as<CallLinkRecord>(ev[1]).kind, 2);
    EXPECT_EQ(as<CallLinkRecord>(ev[2]).kind, 3);
    EXPECT_STREQ(as<CallLinkRecord>(ev[2]).number1, "801");
}

struct ParkingEnd {
    const char* event;
    std::vector<int> kinds; // link kinds after the parking, then after the party's hang-up
};
class ModernParkingEnds : public ParserTest, public ::testing::WithParamInterface<ParkingEnd> {};

// Each run parks 801, ends the parking with the given event, then hangs 801 up. callCount of 0
// shows no call is left tracked.
TEST_P(ModernParkingEnds, ParkeeKeysAreReadWhole) {
    parser.setGeneration(Generation::Modern);
    parser.feed(parkee("ParkedCall") + parkee(GetParam().event) + hangup("SIP/801-0001", "801", "1.1"));
    std::vector<int> kinds;
    for (const Event& e : drain()) {
        auto link = as<CallLinkRecord>(e);
        EXPECT_STREQ(link.number1, "801");
        EXPECT_STREQ(link.number2, "");
        kinds.push_back(link.kind);
    }
    EXPECT_EQ(kinds, GetParam().kinds);
    EXPECT_EQ(parser.callCount(), 0u);
}

// After UnParkedCall or ParkedCallTimeOut the parking ends as kind 5 and the later hang-up adds no
// event. After ParkedCallGiveUp, the hang-up gives kind 0 instead.
INSTANTIATE_TEST_SUITE_P(Ends, ModernParkingEnds,
                         ::testing::Values(ParkingEnd{"UnParkedCall", {4, 5}},
                                           ParkingEnd{"ParkedCallTimeOut", {4, 5}},
                                           // The parked party hung up: its hang-up ends it, as on 11.
                                           ParkingEnd{"ParkedCallGiveUp", {4, 0}}));

// In the classic generation UnParkedCall yields no event, so only the ParkedCall's kind 4 appears.
TEST_F(ParserTest, ClassicUnParkedCallStaysIgnored) {
    parser.feed("Event: ParkedCall\r\nExten: 701\r\nChannel: SIP/801-0001\r\nCallerIDNum: 801\r\nUniqueid: "
                "1.1\r\n\r\n"
                "Event: UnParkedCall\r\nExten: 701\r\nChannel: SIP/801-0001\r\nCallerIDNum: 801\r\nUniqueid: "
                "1.1\r\n\r\n");
    auto ev = drain();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(as<CallLinkRecord>(ev[0]).kind, 4);
}

TEST_F(ParserTest, ListingAfterReconnectionDropsOnlyVanishedCalls) {
    parser.feed(kLinked801_802 + bridge("SIP/803-0003", "803", "2.1", "SIP/804-0004", "804", "2.2"));
    drain();
    // Before any reconnection a listing adds, and never drops.
    parser.feed("Event: CoreShowChannelsComplete\r\nEventList: Complete\r\nListItems: 0\r\n\r\n");
    EXPECT_TRUE(drain().empty());
    // reset stands in for a reconnection. The next complete listing that leaves out a stored call
    // ends that call with kind 0 and forgets its channels, while the listed 803/804 call is kept.
    parser.reset();
    parser.feed("Event: CoreShowChannel\r\nChannel: SIP/803-0003\r\nUniqueID: 2.1\r\nCallerIDnum: 803\r\n"
                "BridgedChannel: SIP/804-0004\r\nBridgedUniqueID: 2.2\r\nBridgedCallerIDnum: 804\r\n\r\n"
                "Event: CoreShowChannelsComplete\r\nEventList: Complete\r\nListItems: 1\r\n\r\n");
    auto ev = drain();
    ASSERT_EQ(ev.size(), 1u);
    auto link = as<CallLinkRecord>(ev[0]);
    EXPECT_EQ(link.kind, 0);
    EXPECT_STREQ(link.number1, "801");
    EXPECT_STREQ(link.number2, "802");
    EXPECT_EQ(parser.findChannel("801"), "");
    EXPECT_EQ(parser.findChannel("804"), "SIP/804-0004");
    EXPECT_EQ(parser.bridgeCount(), 1u);
}

// ---- PJSIP endpoints (Asterisk 12 and later; the only SIP channel from 21) ----

TEST_F(ParserTest, PjsipChannelsAreFoundByExtension) {
    parser.setGeneration(Generation::Modern);
    parser.feed(dialBegin("PJSIP/801-00000001", "801", "1.1", "PJSIP/802-00000002", "1.2", "802") +
                enter("b1", "PJSIP/802-00000002", "802", "1.2") +
                enter("b1", "PJSIP/801-00000001", "801", "1.1"));
    drain();
    EXPECT_EQ(parser.findChannel("801"), "PJSIP/801-00000001");
    EXPECT_EQ(parser.findChannel("802"), "PJSIP/802-00000002");
}

TEST_F(ParserTest, RepliesGoToTheSinkInOrderAndEventsDoNot) {
    std::vector<std::string> replies;
    parser.setReplySink([&](std::string_view r) { replies.emplace_back(r); });
    const std::string text = "Response: Success\r\nMessage: Originate successfully queued\r\n\r\n" +
                             extStatus("801", "SIP/801", 1) +
                             "Response: Follows\r\nPrivilege: Command\r\nNo such command 'x'\n"
                             "--END COMMAND--\r\n\r\n"
                             "Response: Error\r\nMessage: No such channel\r\n\r\n";
    // Fed one byte at a time, all three replies reach the sink whole and in order, including the
    // Follows reply whose body ends in --END COMMAND--. The ExtensionStatus between them goes only
    // to the queue.
    for (char c : text) // cut at every byte
        parser.feed(std::string_view(&c, 1));
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_TRUE(replies[0].starts_with("Response: Success"));
    EXPECT_TRUE(replies[1].find("No such command") != std::string::npos);
    EXPECT_TRUE(replies[2].starts_with("Response: Error"));
    EXPECT_EQ(drain().size(), 1u);
}
