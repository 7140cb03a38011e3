/*
 * Unit tests for the callvex text helpers that read a telephony manager's replies. They check
 * where a message ends, how values are looked up, how console output is taken from older "Follows"
 * replies and newer "Output:" lines, and how hint listing lines become extension, technology,
 * device and state. They also cover the generation named by a greeting, refused replies, endpoint
 * reachability, and the conference channels of a caller number. Each expectation is the helper's
 * contract as the code under test must keep it.
 */
#include "AmiText.h"
#include "EngineRig.h"

#include <gtest/gtest.h>

#include <vector>

using namespace callvex;

TEST(AmiText, MessageEndsAtItsEmptyLine) {
    std::string buf = "Response: Success\r\nMessage: ok\r\n\r\nEvent: X\r\n";
    // The first message ends just past its "\r\n\r\n", which is where "Event" begins. A message
    // with no empty line after it gives npos.
    EXPECT_EQ(messageEnd(buf, 0), buf.find("Event"));
    EXPECT_EQ(messageEnd(buf, buf.find("Event")), std::string::npos);
}

TEST(AmiText, OlderCommandReplyEndsAtEndMarkerDespiteEmptyLinesInside) {
    // The empty lines inside a "Follows" reply do not end it; the end comes after the end marker
    // and its empty line. The first 40 characters cover the two header lines and a bare line feed
    // but no marker, so they give npos.
    std::string reply = "Response: Follows\r\nPrivilege: Command\r\n\n\r\n\r\nline\n--END COMMAND--\r\n\r\n";
    EXPECT_EQ(messageEnd(reply + "Event: A\r\n\r\n", 0), reply.size());
    EXPECT_EQ(messageEnd(reply.substr(0, 40), 0), std::string::npos);
}

TEST(AmiText, ValueIsFirstOccurrenceUpToLineEnd) {
    std::string block = "Event: CoreShowChannel\r\nBridgedChannel: B\r\nChannel: A\r\n";
    // findValue takes the first match anywhere, even inside a longer key, so "BridgedChannel: B"
    // matches ahead of the real Channel line.
    EXPECT_EQ(findValue(block, "Channel: "), "B"); // first match anywhere wins
    EXPECT_EQ(findValue(block, "Missing: "), "");
    char field[4];
    // A 4-byte buffer holds three characters and the terminator, so "123456" is read as "123".
    readValue("Key: 123456\r\n", "Key: ", field, sizeof field);
    EXPECT_STREQ(field, "123");
}

TEST(AmiText, OverlongValueIsCutToTheReaderLimit) {
    std::string block = "Key: " + std::string(5000, 'x') + "\r\n";
    // A 5000-character value comes back cut to kMaxValueLength.
    EXPECT_EQ(findValue(block, "Key: ").size(), kMaxValueLength);
}

TEST(AmiText, ConsoleTextOfBothGenerations) {
    std::string text;
    // An older reply keeps its raw lines ("abc\n"). A newer reply joins its Output: values, each
    // ending in "\n". An Error response gives the Error kind.
    EXPECT_EQ(consoleText("Response: Follows\r\nPrivilege: Command\r\nabc\n--END COMMAND--\r\n\r\n", text),
              CommandReplyKind::Output);
    EXPECT_NE(text.find("abc\n"), std::string::npos);
    EXPECT_EQ(consoleText("Response: Success\r\nMessage: Command output follows\r\nOutput: one\r\nOutput: "
                          "two\r\n\r\n",
                          text),
              CommandReplyKind::Output);
    EXPECT_EQ(text, "one\ntwo\n");
    EXPECT_EQ(consoleText("Response: Error\r\nMessage: Permission denied\r\n\r\n", text),
              CommandReplyKind::Error);
}

namespace {
std::vector<HintLine> hints(const std::string& text) {
    std::vector<HintLine> out;
    // The callback collects each line it is given and returns true for each one.
    parseHintLines(text, [&](const HintLine& l) {
        out.push_back(l);
        return true;
    });
    return out;
}
} // namespace

// One hint line with the extension, technology, device and state number it must parse to.
struct HintCase {
    const char* line;
    const char* exten;
    const char* tech;
    const char* device;
    int status;
};

class HintLineCases : public ::testing::TestWithParam<HintCase> {};

TEST_P(HintLineCases, ParsesExtensionTechDeviceAndState) {
    const HintCase& c = GetParam();
    auto lines = hints(c.line);
    // Each case must yield exactly one line. The line itself is streamed into the failure message.
    ASSERT_EQ(lines.size(), 1u) << c.line;
    EXPECT_EQ(lines[0].exten, c.exten);
    EXPECT_EQ(lines[0].tech, c.tech);
    EXPECT_EQ(lines[0].device, c.device);
    EXPECT_EQ(lines[0].status, c.status);
}

// The expected states are Idle 0, InUse 1, Busy 2, Unavailable 4, Ringing 8, Hold 16 and an
// unknown word 0. A DAHDI device is reported as "FXS" with state 0 even when Unavailable.
// "SIP&IAX2" devices are reported as "SIP/IAX".
INSTANTIATE_TEST_SUITE_P(
    Layouts, HintLineCases,
    ::testing::Values(
        HintCase{"                   801@default             : SIP/801               State:Idle            "
                 "Watchers  0\n",
                 "801", "SIP", "SIP/801", 0},
        HintCase{"   802@default : SIP/802&IAX2/802 State:InUse  Watchers 0\n", "802", "SIP/IAX",
                 "SIP/802&IAX2/802", 1},
        HintCase{"   803@default : DAHDI/1 State:Unavailable  Watchers 0\n", "803", "FXS", "DAHDI/1", 0},
        HintCase{"   804@default : IAX2/804 State:Unavailable  Watchers 0\n", "804", "IAX", "IAX2/804", 4},
        HintCase{"   805@default : SIP/805 State:Ringing  Watchers 0\n", "805", "SIP", "SIP/805", 8},
        HintCase{"   806@default : SIP/806 State:Hold  Watchers 0\n", "806", "SIP", "SIP/806", 16},
        HintCase{"   807@default : SIP/807 State:Busy  Watchers 0\n", "807", "SIP", "SIP/807", 2},
        HintCase{"   808@default : SIP/808 State:Weird  Watchers 0\n", "808", "SIP", "SIP/808", 0},
        // The newer layout starts the extension at the line start.
        HintCase{"809@default          : SIP/809              State:Idle            Presence:not_set         "
                 "Watchers  0\n",
                 "809", "SIP", "SIP/809", 0}));

TEST(AmiText, HintListingLinesInOrderWithBareLineFeeds) {
    // The banner, the separator and the count line give no entries. Lines with or without leading
    // blanks give one entry each, in listing order.
    std::string text = "\n    -= Registered Asterisk Dial Plan Hints =-\n"
                       "   801@default : SIP/801 State:Idle  Watchers 0\n"
                       "802@default : SIP/802 State:InUse  Watchers 0\n"
                       "   803@default : SIP/803 State:Busy  Watchers 0\n"
                       "----------------\n- 3 hints registered\n";
    auto lines = hints(text);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].exten, "801");
    EXPECT_EQ(lines[1].exten, "802");
    EXPECT_EQ(lines[2].exten, "803");
}

TEST(AmiText, MalformedHintLineStopsParsingWithoutReadingPastTheText) {
    // Cut-off lines yield nothing. The last case only bounds the count, since what matters is not
    // reading past the text.
    EXPECT_TRUE(hints("801@default").empty());
    EXPECT_TRUE(hints("801@default : SIP/801").empty());
    EXPECT_TRUE(hints("801@default : SIP/801 Sta").empty());
    EXPECT_TRUE(hints("@default : /x State:").size() <= 1);
}

TEST(AmiText, LineValueMatchesOnlyWholeKeys) {
    // lineValue matches a key only at a line start, so "DestChannel: " does not answer "Channel:
    // ". hasLine uses the same whole-key test.
    const std::string block = "Event: DialBegin\r\nDestChannel: SIP/802-2\r\nChannel: SIP/801-1\r\n";
    EXPECT_EQ(findValue(block, "Channel: "), "SIP/802-2"); // the older reader, kept for the older events
    EXPECT_EQ(lineValue(block, "Channel: "), "SIP/801-1");
    EXPECT_EQ(lineValue(block, "Event: "), "DialBegin");
    EXPECT_EQ(lineValue(block, "Uniqueid: "), "");
    EXPECT_TRUE(hasLine(block, "DestChannel: "));
    EXPECT_FALSE(hasLine(block, "Uniqueid: "));
}

TEST(AmiText, GenerationOfGreeting) {
    // Version 1.x gives Classic and 2 or above gives Modern, with or without a line end. A
    // greeting with no version, or some other greeting, gives Unknown.
    const std::pair<const char*, Generation> cases[] = {
        {"Asterisk Call Manager/1.1\r\n", Generation::Classic},
        {"Asterisk Call Manager/1.3", Generation::Classic},
        {"Asterisk Call Manager/2.10.6\r\n", Generation::Modern},
        {"Asterisk Call Manager/9.0.0\r\n", Generation::Modern},
        {"Asterisk Call Manager/\r\n", Generation::Unknown},
        {"SSH-2.0-OpenSSH_9.6\r\n", Generation::Unknown}};
    for (const auto& [greeting, generation] : cases)
        EXPECT_EQ(generationOfGreeting(greeting), generation) << greeting;
}

TEST(AmiText, PjsipHintLinesReportTechSip) {
    // PJSIP devices report the technology "SIP", and "SIP/IAX" when IAX2 is joined to them. The
    // Unavailable state is still 4.
    auto lines =
        hints("801@default          : PJSIP/801            State:Idle            Presence:not_set    "
              "     Watchers  0\n"
              "802@default          : PJSIP/802&IAX2/802   State:Unavailable     Presence:not_set    "
              "     Watchers  0\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].tech, "SIP");
    EXPECT_EQ(lines[0].device, "PJSIP/801");
    EXPECT_EQ(lines[1].tech, "SIP/IAX");
    EXPECT_EQ(lines[1].status, 4);
}

TEST(AmiText, RefusedRepliesOfBothGenerations) {
    struct Case {
        const char* reply;
        bool refused;
    };
    // Every Error response counts as refused. A "Follows" reply counts as refused when "No such
    // command" comes before its end marker, even after an ActionID line. An empty "Follows" reply,
    // a success text, and a Success reply whose Output says "No such command" do not count.
    const Case cases[] = {
        {"Response: Error\r\nMessage: No such channel\r\n\r\n", true},
        {"Response: Error\r\nMessage: Command output follows\r\nOutput: No such command 'meetme kick 1 all' "
         "(type 'core show help meetme kick' for other possible commands)\r\n\r\n",
         true},
        // the older generation refuses a console command inside a "Follows" reply
        {"Response: Follows\r\nPrivilege: Command\r\nNo such command 'meetme kick 1 all' (type 'core show "
         "help meetme kick' for other possible commands)\n--END COMMAND--\r\n\r\n",
         true},
        {"Response: Follows\r\nPrivilege: Command\r\nActionID: 7\r\nNo such command 'x'\n--END "
         "COMMAND--\r\n\r\n",
         true},
        {"Response: Follows\r\nPrivilege: Command\r\n--END COMMAND--\r\n\r\n", false},
        {"Response: Follows\r\nPrivilege: Command\r\nChannel 'SIP/802-1' successfully redirected to "
         "dial-auto-answer,900,1\n--END COMMAND--\r\n\r\n",
         false},
        {"Response: Success\r\nMessage: Command output follows\r\nOutput: No such command 'x'\r\n\r\n",
         false},
        {"Response: Success\r\nMessage: Originate successfully queued\r\n\r\n", false},
        {"Response: Goodbye\r\n\r\n", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(refusedReply(c.reply), c.refused) << c.reply;
}

TEST(AmiText, PjsipReachabilityFromTheEndpointListing) {
    struct Case {
        std::string listing;
        PjsipReach reach;
    };
    // Reachable is expected when any contact is Reachable. Unreachable is expected for unreachable
    // or unqualified contacts, or for none at all. An error reply or an empty event list gives
    // Unknown.
    const Case cases[] = {
        {rig::pjsipEndpointListing({"Reachable"}), PjsipReach::Reachable},
        {rig::pjsipEndpointListing({"Unreachable", "Reachable"}), PjsipReach::Reachable},
        {rig::pjsipEndpointListing({"Unreachable"}), PjsipReach::Unreachable},
        {rig::pjsipEndpointListing({"NonQualified"}), PjsipReach::Unreachable},
        {rig::pjsipEndpointListing({}), PjsipReach::Unreachable}, // no contact at all
        {"Response: Error\r\nMessage: Unable to retrieve endpoint 899\r\n\r\n", PjsipReach::Unknown},
        {"Response: Success\r\nEventList: start\r\n\r\nEvent: EndpointDetailComplete\r\nListItems: 0\r\n\r\n",
         PjsipReach::Unknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pjsipReachability(c.listing), c.reach) << c.listing;
}

TEST(AmiText, PjsipEndpointOfADeviceString) {
    // The endpoint is taken from the PJSIP part of an "&" list, wherever that part stands. A part
    // that only contains "PJSIP/" after another prefix does not count.
    EXPECT_EQ(pjsipEndpointOf("PJSIP/801"), "801");
    EXPECT_EQ(pjsipEndpointOf("PJSIP/801&IAX2/801"), "801");
    EXPECT_EQ(pjsipEndpointOf("IAX2/801&PJSIP/phone-801"), "phone-801");
    EXPECT_EQ(pjsipEndpointOf("SIP/801"), "");
    EXPECT_EQ(pjsipEndpointOf("Local/PJSIP/801"), "");
}

TEST(AmiText, ConfbridgeChannelsOfACallerNumber) {
    const std::string listing =
        "Response: Success\r\nEventList: start\r\nMessage: Confbridge user list will follow\r\n\r\n"
        "Event: ConfbridgeList\r\nConference: 300\r\nCallerIDNum: 801\r\nCallerIDName: conference-300\r\n"
        "Channel: Local/801@dial-auto-answer-00000001;1\r\nAdmin: No\r\n\r\n"
        "Event: ConfbridgeList\r\nConference: 300\r\nCallerIDNum: 8012\r\nChannel: "
        "PJSIP/8012-00000004\r\n\r\n"
        "Event: ConfbridgeList\r\nConference: 300\r\nCallerIDNum: 801\r\nChannel: PJSIP/801-00000007\r\n\r\n"
        "Event: ConfbridgeListComplete\r\nEventList: Complete\r\nListItems: 3\r\n\r\n";
    // Callers are matched by their whole CallerIDNum, so 8012 is left out and "80" or an empty
    // number finds nothing. Channels come back in listing order, including a Local channel.
    EXPECT_EQ(confbridgeChannelsOf(listing, "801"),
              (std::vector<std::string>{"Local/801@dial-auto-answer-00000001;1", "PJSIP/801-00000007"}));
    EXPECT_TRUE(confbridgeChannelsOf(listing, "80").empty());
    EXPECT_TRUE(confbridgeChannelsOf(listing, "").empty());
    EXPECT_TRUE(
        confbridgeChannelsOf("Response: Error\r\nMessage: No active conferences.\r\n\r\n", "801").empty());
}
