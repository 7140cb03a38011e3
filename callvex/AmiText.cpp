/*
 * Parses AMI text. It frames messages within a byte buffer, looks up "Key: value" lines, and reads
 * particular replies: console command output, refused commands, PJSIP reachability, confbridge
 * channels and hint listings. messageEnd ends a message at its first empty line, except "Response:
 * Follows", which runs to the "--END COMMAND--" marker; nextMessage in AmiConnection relies on it
 * returning npos while a message is incomplete. Values come back as string_views into the caller's
 * buffer, so they stay valid only while that buffer is unchanged.
 */
#include "AmiText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace callvex {

// Returns buf.size() when only line ends remain from pos.
std::size_t skipLineEnds(std::string_view buf, std::size_t pos) {
    while (pos < buf.size() && (buf[pos] == '\r' || buf[pos] == '\n'))
        ++pos;
    return pos;
}

std::size_t messageEnd(std::string_view buf, std::size_t begin) {
    std::string_view msg = buf.substr(begin);
    // Command output can contain empty lines, so this kind of message ends at the marker rather
    // than at a blank line.
    if (startsWith(msg, "Response: Follows")) {
        constexpr std::string_view kEnd = "--END COMMAND--";
        std::size_t end = msg.find(kEnd);
        if (end == msg.npos) return msg.npos;
        end += kEnd.size();
        for (int i = 0; i < 2; ++i) { // the line end of the marker and the empty line
            if (msg.substr(end, 2) == "\r\n")
                end += 2;
            else if (msg.substr(end, 1) == "\n")
                end += 1;
        }
        return begin + end;
    }
    // The first empty line: LF, an optional CR, LF (so CR LF CR LF, or bare LF LF).
    for (std::size_t i = msg.find('\n'); i != msg.npos; i = msg.find('\n', i + 1)) {
        std::size_t j = i + 1;
        if (j < msg.size() && msg[j] == '\r') ++j;
        // For "A: b\r\n\r\n", i is 5, j moves over the CR at 6 to the LF at 7, and 8 is returned,
        // just past the empty line.
        if (j < msg.size() && msg[j] == '\n') return begin + j + 1;
    }
    return msg.npos;
}

std::string_view findValue(std::string_view block, std::string_view key) {
    // The key may match anywhere, even in the middle of a line; lineValue restricts matches to
    // line starts.
    std::size_t at = block.find(key);
    if (at == block.npos) return {};
    std::string_view rest = block.substr(at + key.size());
    std::size_t end = 0;
    // The value runs to a CR, LF or NUL, or to kMaxValueLength characters, whichever comes first.
    while (end < rest.size() && end < kMaxValueLength && rest[end] != '\r' && rest[end] != '\n' &&
           rest[end] != '\0')
        ++end;
    return rest.substr(0, end);
}

std::string_view lineValue(std::string_view block, std::string_view key) {
    for (std::size_t at = 0; at < block.size();) {
        // findValue is given the block from this line on, so it finds this same occurrence at
        // offset 0.
        if (block.compare(at, key.size(), key) == 0) return findValue(block.substr(at), key);
        std::size_t eol = block.find('\n', at);
        if (eol == block.npos) break;
        at = eol + 1;
    }
    return {};
}

bool hasLine(std::string_view block, std::string_view key) {
    // True when the key opens the first line, or any line that follows an LF.
    if (startsWith(block, key)) return true;
    for (std::size_t eol = block.find('\n'); eol != block.npos; eol = block.find('\n', eol + 1))
        if (block.compare(eol + 1, key.size(), key) == 0) return true;
    return false;
}

Generation generationOfGreeting(std::string_view greeting) {
    constexpr std::string_view kBanner = "Asterisk Call Manager/";
    std::size_t at = greeting.find(kBanner);
    if (at == greeting.npos) return Generation::Unknown;
    std::size_t pos = at + kBanner.size();
    int major = 0;
    bool digits = false;
    // "/2.10" gives major 2 and Modern, and "/1.1" gives Classic. Accumulating stops once major
    // reaches 1000, so it cannot overflow.
    while (pos < greeting.size() && greeting[pos] >= '0' && greeting[pos] <= '9' && major < 1000) {
        major = major * 10 + (greeting[pos++] - '0');
        digits = true;
    }
    if (!digits || major == 0) return Generation::Unknown;
    return major == 1 ? Generation::Classic : Generation::Modern;
}

void copyField(char* field, std::size_t width, std::string_view text) {
    if (width == 0) return;
    // Room is kept for the NUL. With width 16, a 20-character text copies 15 characters and then
    // the NUL.
    std::size_t n = std::min(text.size(), width - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

void readValue(std::string_view block, std::string_view key, char* field, std::size_t width) {
    copyField(field, width, findValue(block, key));
}

// A Follows reply is returned whole, headers included. A "Command output follows" reply collects
// the text of each "Output: " line, one per line. An Error reply gives Error with empty text, and
// anything else gives Other.
CommandReplyKind consoleText(std::string_view message, std::string& text) {
    text.clear();
    if (startsWith(message, "Response: Follows")) {
        text.assign(message);
        return CommandReplyKind::Output;
    }
    if (startsWith(message, "Response: Error")) return CommandReplyKind::Error;
    if (!contains(message, "Message: Command output follows")) return CommandReplyKind::Other;
    constexpr std::string_view kOutput = "Output: ";
    std::size_t pos = 0;
    while (pos < message.size()) {
        std::size_t eol = message.find('\n', pos);
        std::string_view line = message.substr(pos, eol == message.npos ? message.npos : eol - pos);
        // The CR is removed so that "Output: x\r" gives "x".
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (startsWith(line, kOutput)) {
            text.append(line.substr(kOutput.size()));
            text.push_back('\n');
        } else if (line == "Output:") {
            text.push_back('\n');
        }
        if (eol == message.npos) break;
        pos = eol + 1;
    }
    return CommandReplyKind::Output;
}

bool refusedReply(std::string_view message) {
    if (startsWith(message, "Response: Error")) return true;
    if (!startsWith(message, "Response: Follows")) return false;
    // The console text begins behind the reply's own header lines.
    std::size_t pos = 0;
    while (pos < message.size()) {
        std::string_view line = message.substr(pos);
        // The first line that is not a header decides: the reply counts as refused only if that
        // line begins with "No such command". A reply made only of header lines is not refused.
        if (!startsWith(line, "Response: ") && !startsWith(line, "Privilege: ") &&
            !startsWith(line, "ActionID: "))
            return startsWith(line, "No such command");
        std::size_t eol = message.find('\n', pos);
        if (eol == message.npos) break;
        pos = eol + 1;
    }
    return false;
}

PjsipReach pjsipReachability(std::string_view listing) {
    // A listing without EndpointDetail is Unknown. Otherwise it is Reachable if any contact block
    // says Reachable, and Unreachable if none does or there are no contacts.
    if (!startsWith(listing, "Response: Success") || !contains(listing, "Event: EndpointDetail\r\n"))
        return PjsipReach::Unknown;
    std::size_t pos = 0;
    constexpr std::string_view kContact = "Event: ContactStatusDetail\r\n";
    while ((pos = listing.find(kContact, pos)) != listing.npos) {
        // Each block ends at the next empty line, so lineValue sees only this contact's lines.
        std::size_t end = listing.find("\r\n\r\n", pos);
        std::string_view block = listing.substr(pos, end == listing.npos ? listing.npos : end - pos);
        if (lineValue(block, "Status: ") == "Reachable") return PjsipReach::Reachable;
        pos += kContact.size();
    }
    return PjsipReach::Unreachable;
}

std::vector<std::string> confbridgeChannelsOf(std::string_view listing, std::string_view callerNum) {
    std::vector<std::string> channels;
    // An empty number returns nothing, so entries without a CallerIDNum never match.
    if (!startsWith(listing, "Response: Success") || callerNum.empty()) return channels;
    constexpr std::string_view kItem = "Event: ConfbridgeList\r\n";
    std::size_t pos = 0;
    while ((pos = listing.find(kItem, pos)) != listing.npos) {
        std::size_t end = listing.find("\r\n\r\n", pos);
        std::string_view block = listing.substr(pos, end == listing.npos ? listing.npos : end - pos);
        if (lineValue(block, "CallerIDNum: ") == callerNum) {
            std::string_view channel = lineValue(block, "Channel: ");
            if (!channel.empty()) channels.emplace_back(channel);
        }
        pos += kItem.size();
    }
    return channels;
}

std::string_view pjsipEndpointOf(std::string_view device) {
    constexpr std::string_view kTech = "PJSIP/";
    std::size_t at = device.find(kTech);
    // "PJSIP/" must open the device or follow '&'. "SIP/1&PJSIP/200&IAX2/3" gives "200", while
    // "XPJSIP/2" gives empty.
    if (at == device.npos || (at > 0 && device[at - 1] != '&')) return {};
    std::string_view name = device.substr(at + kTech.size());
    return name.substr(0, name.find('&'));
}

int hintStateValue(std::string_view word, std::string_view tech) {
    if (word == "Idle") return 0;
    if (word == "InUse") return 1;
    if (word == "Busy") return 2;
    if (word == "Ringing") return 8;
    if (word == "Hold") return 16;
    // Unavailable counts as idle for FXS and as 4 for every other tech; unknown words give 0.
    if (word == "Unavailable") return tech == "FXS" ? 0 : 4;
    return 0;
}

// For each "@default", takes the extension back to the blank before it, the device after the next
// ": ", the tech before its '/', and the word after "State:". It stops at the first entry missing
// any of these, or when onLine returns false.
void parseHintLines(std::string_view text, const std::function<bool(const HintLine&)>& onLine) {
    constexpr std::string_view kContext = "@default";
    constexpr std::string_view kState = "State:";
    auto isBlankOrLineStart = [](char c) { return c == ' ' || c == '\n' || c == '\r'; };
    std::size_t pos = 0;
    for (;;) {
        std::size_t at = text.find(kContext, pos);
        if (at == text.npos) return;
        // The extension runs from the blank (or line start) before it to the "@".
        std::size_t start = at;
        while (start > 0 && !isBlankOrLineStart(text[start - 1]))
            --start;
        std::string_view exten = text.substr(start, at - start);

        std::size_t colon = text.find(": ", start);
        if (colon == text.npos) return;
        std::size_t device = colon + 2;
        std::size_t deviceEnd = text.find(' ', device);
        if (deviceEnd == text.npos) return;
        std::size_t slash = text.find('/', device);
        if (slash == text.npos || slash > deviceEnd) return;
        HintLine line;
        line.tech.assign(text.substr(device, slash - device));
        // The device name is taken to have the extension's length. In "SIP/201&IAX2/201" with
        // extension 201, slash is 3 and second is 7, where '&' makes the tech "SIP/IAX".
        std::size_t second = slash + exten.size() + 1;
        if (second < text.size() && text[second] == '&') line.tech = "SIP/IAX";

        std::size_t state = text.find(kState, deviceEnd);
        if (state == text.npos) return;
        std::size_t word = state + kState.size();
        std::size_t wordEnd = word;
        while (wordEnd < text.size() && !isBlankOrLineStart(text[wordEnd]))
            ++wordEnd;

        if (line.tech == "DAHDI")
            line.tech = "FXS";
        else if (line.tech == "PJSIP")
            line.tech = "SIP"; // as the status events name it: a PJSIP endpoint is a SIP phone
        else if (line.tech == "IAX2")
            line.tech = "IAX";
        // Tech is cut to 7 characters, extension to 15 and device to 63.
        line.tech = line.tech.substr(0, 7);
        line.exten.assign(exten.substr(0, 15));
        line.device.assign(text.substr(device, std::min<std::size_t>(deviceEnd - device, 63)));
        // The renamed tech is used, so an Unavailable DAHDI device maps to 0.
        line.status = hintStateValue(text.substr(word, wordEnd - word), line.tech);
        if (!onLine(line)) return;
        // The next search starts after "State:", so the same hint is not found again.
        pos = word;
    }
}

// The action ends with the empty line that closes an AMI action, ready for sendText.
void consoleAction(char (&action)[256], const char* command) {
    std::snprintf(action, sizeof action, "Action: Command\r\ncommand: %s\r\n\r\n", command);
}

} // namespace callvex
