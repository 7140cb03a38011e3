// Pure text helpers for AMI traffic: message framing, key values, console output and
// the hint listing. No I/O, so every case is a test on a string.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace callvex {

// Longest value the value reader takes before cutting it to a field.
inline constexpr std::size_t kMaxValueLength = 1024;

// Skips the empty lines that may stand between two messages.
std::size_t skipLineEnds(std::string_view buf, std::size_t pos);

// End (one past the terminator) of the message that starts at begin, or npos while it
// is incomplete. A message ends at its empty line; the older console-command reply
// ("Response: Follows") ends at "--END COMMAND--" and the line ends right behind it,
// because its console text may hold empty lines of its own.
std::size_t messageEnd(std::string_view buf, std::size_t begin);

// The value of key (with its ": "): the first occurrence anywhere in block, up to the
// first CR, LF or NUL, at most kMaxValueLength characters. Empty when the key is absent.
std::string_view findValue(std::string_view block, std::string_view key);

// The value of key (with its ": ") on the first line that starts with it, up to the
// line end, at most kMaxValueLength characters. The newer switches send keys that end
// in the older names ("DestChannel: ", "ParkeeChannel: "), so their events are read
// this way. Empty when no line starts with the key.
std::string_view lineValue(std::string_view block, std::string_view key);
// True when a line of block starts with key.
bool hasLine(std::string_view block, std::string_view key);

// The manager-interface generation of the switch.
enum class Generation {
    Unknown,
    Classic, // manager interface 1.x (Asterisk 1.8 to 11): Bridge, Dial, MusicOnHold, masquerades
    Modern   // manager interface 2.0 and newer (Asterisk 12 to 20 and later): bridges, DialBegin
};
// From the greeting line "Asterisk Call Manager/<major>.<minor>...": 1.x is Classic,
// 2 and above Modern, anything else Unknown.
Generation generationOfGreeting(std::string_view greeting);

// findValue cut to width - 1 characters and stored NUL-terminated in field[width].
void readValue(std::string_view block, std::string_view key, char* field, std::size_t width);

// Copies text cut to width - 1 characters into field[width], NUL-terminated.
void copyField(char* field, std::size_t width, std::string_view text);

// True when text starts with prefix.
inline bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}
inline bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != text.npos;
}

// The reply to a console command ("Action: Command"), in either generation's form.
enum class CommandReplyKind {
    Output, // console text follows ("Response: Follows", or "Command output follows")
    Error,  // "Response: Error"
    Other   // some other response
};
// Classifies a complete reply message and gives its console text: the older form as
// it stands, the newer form's "Output: " values joined with LF line ends.
CommandReplyKind consoleText(std::string_view message, std::string& text);

// True when a reply to an action says the switch refused it: "Response: Error" in either
// generation, or the older console reply ("Response: Follows") whose text says the
// command does not exist, which is how that generation refuses a console command.
bool refusedReply(std::string_view message);

// What the switch says about a PJSIP endpoint in its answer to PJSIPShowEndpoint (the
// reply and the detail events up to EndpointDetailComplete, joined).
enum class PjsipReach {
    Unknown,     // refused, or no endpoint of that name
    Unreachable, // the endpoint exists and none of its contacts is reachable
    Reachable    // at least one contact answers ("Status: Reachable")
};
PjsipReach pjsipReachability(std::string_view listing);

// The channels of the participants of a ConfBridge conference whose caller number is
// callerNum, from the answer to ConfbridgeList (the reply and its ConfbridgeList events).
std::vector<std::string> confbridgeChannelsOf(std::string_view listing, std::string_view callerNum);

// The endpoint a PJSIP device string names ("PJSIP/801", "PJSIP/801&IAX2/801"), or empty.
std::string_view pjsipEndpointOf(std::string_view device);

// One line of the switch's hint listing.
struct HintLine {
    std::string exten;  // at most 15 characters
    std::string tech;   // "SIP" (also for PJSIP devices), "IAX", "FXS", "SIP/IAX", ..., at most 7 characters
    std::string device; // the device string, at most 63 characters
    int status = 0;
};

// Parses every hint line of context "default" in text, in order, calling onLine for
// each; parsing stops when onLine returns false or a line is malformed. Accepts the
// older layout (blanks before the extension) and the newer one (extension at the
// start of the line), LF or CR LF line ends.
void parseHintLines(std::string_view text, const std::function<bool(const HintLine&)>& onLine);

// State word of the hint listing to state value.
int hintStateValue(std::string_view word, std::string_view tech);

// Wraps a console command into the AMI "Command" action (256 bytes in all).
void consoleAction(char (&action)[256], const char* command);

} // namespace callvex
