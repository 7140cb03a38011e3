// Orders of events seen on a live Asterisk 22 under SIPp load (scripts/live-load.sh) that
// the library got wrong, replayed on the fake switch with the switch's own keys and values.
#include "EngineRig.h"

using namespace rig;
using namespace std::chrono_literals;

namespace {

// One CoreShowChannel of Asterisk 22 (the keys the library reads, values of the live run).
std::string listedChannel(const std::string& channel, const std::string& number, const std::string& uniqueId,
                          const std::string& linkedId, const std::string& bridgeId) {
    return "Event: CoreShowChannel\r\nChannel: " + channel + "\r\nChannelState: 6\r\nChannelStateDesc: Up\r\n"
           "CallerIDNum: " + number + "\r\nContext: load-in\r\nExten: \r\nPriority: 1\r\nUniqueid: " + uniqueId +
           "\r\nLinkedid: " + linkedId + "\r\nApplication: Dial\r\nBridgeId: " + bridgeId + "\r\n\r\n";
}

std::string bridgeEnter(const std::string& bridgeId, const std::string& channel, const std::string& number,
                        const std::string& uniqueId, const std::string& linkedId) {
    return "Event: BridgeEnter\r\nBridgeUniqueid: " + bridgeId + "\r\nBridgeType: basic\r\nBridgeNumChannels: 2\r\n"
           "Channel: " + channel + "\r\nCallerIDNum: " + number + "\r\nUniqueid: " + uniqueId +
           "\r\nLinkedid: " + linkedId + "\r\n\r\n";
}

} // namespace

// Live: a call that came up while the library was reconnecting (after "core restart now", when
// the switch counts unique ids from 0 again) was listed with caller 1797220449.9 and callee
// 1797220449.11. The pair was ordered by comparing the unique ids as byte strings, so ".11"
// counted as older than ".9" and the link (and later the unlink) named the callee first:
// (97516, 5516) instead of (5516, 97516). The listing says who called: the caller's Linkedid is
// its own Uniqueid, the callee's is the caller's.
TEST(LiveLoadFaults, ListedCallNamesItsCallerFirstWhateverTheUniqueIdDigits) {
    Rig r;
    r.server.greeting = "Asterisk Call Manager/11.0.0\r\n";
    r.server.coreShowChannels = {
        listedChannel("PJSIP/loadgen-00000009", "5516", "1797220449.9", "1797220449.9", "bd1bf1ac"),
        listedChannel("PJSIP/loadsink-0000000b", "97516", "1797220449.11", "1797220449.9", "bd1bf1ac"),
    };
    ASSERT_EQ(r.start(), 0);
    Event link;
    ASSERT_TRUE(waitEvent(r.engine->queue(), EV_CALL_LINK, &link));
    auto rec = link.as<CallLinkRecord>();
    EXPECT_EQ(rec.kind, 1);
    EXPECT_STREQ(rec.number1, "5516");
    EXPECT_STREQ(rec.number2, "97516");
}

// Live: every call of a trunk-like endpoint is named PJSIP/<endpoint>-<sequence>. The listen-in
// cut the channel at its last "-" and handed the switch "PJSIP/loadgen", which ChanSpy matches
// against every call of that endpoint: 37 of 47 listen-ins on the live switch listened to
// another call than the one asked for (the oldest of the endpoint's calls), and moved on to yet
// another when that one ended.
TEST(LiveLoadFaults, ListenInNamesOnlyTheCallAskedFor) {
    Rig r;
    r.server.greeting = "Asterisk Call Manager/11.0.0\r\n";
    ASSERT_EQ(r.start(), 0);
    const std::string other = "PJSIP/loadgen-00000008";
    ASSERT_TRUE(r.server.pushToMain(
        bridgeEnter("b1", "PJSIP/loadsink-0000000a", "97521", "1797220449.10", "1797220449.8") +
        bridgeEnter("b1", other, "5521", "1797220449.8", "1797220449.8") +
        bridgeEnter("b2", "PJSIP/loadsink-0000000b", "97516", "1797220449.11", "1797220449.9") +
        bridgeEnter("b2", "PJSIP/loadgen-00000009", "5516", "1797220449.9", "1797220449.9")));
    ASSERT_TRUE(waitEvent(r.engine->queue(), EV_CALL_LINK));
    ASSERT_TRUE(waitEvent(r.engine->queue(), EV_CALL_LINK));
    EXPECT_EQ(r.engine->spyCall("5516", "8990", 1), 0);
    ASSERT_TRUE(r.server.waitForAction("Originate"));
    const std::string prefix = r.server.actionsNamed("Originate")[0].value("Variable");
    ASSERT_EQ(prefix.rfind("SPYCHANNELPREFIX=", 0), 0u) << prefix;
    const std::string spied = prefix.substr(std::strlen("SPYCHANNELPREFIX="));
    EXPECT_EQ(std::string("PJSIP/loadgen-00000009").rfind(spied, 0), 0u) << spied;
    EXPECT_NE(other.rfind(spied, 0), 0u) << "the prefix " << spied << " also names " << other;
}
