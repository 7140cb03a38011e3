// The queries on temporary connections: peer and endpoint states, the device behind an
// extension, the switch's database, and the extension list.
#include "AmiText.h"
#include "Engine.h"
#include "trace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace callvex {

namespace {

// How much a reply may take, with the events in front of it, counted in full reads; a
// listing longer than that is cut.
constexpr std::size_t kListingBytes = 256 * AmiConnection::kReadSize;
// Caps both a single read and the whole text a listing gathers, which listing checks before each
// append.
constexpr std::size_t kQueryBytes = 128 * AmiConnection::kReadSize;
constexpr int kQueryMessages = 128; // messages passed over while a database value is awaited
// Only output containing this header counts as a hint listing.
constexpr std::string_view kHintsHeader = "-= Registered Asterisk Dial Plan Hints =-";

// Reads the reply to a console command; false when none came or it was not console text.
bool readConsoleReply(AmiConnection& conn, std::size_t maxBytes, std::string& text) {
    std::string message;
    if (conn.nextMessage(message, maxBytes, kReplyWait) != AmiConnection::ReadStatus::Message) return false;
    // Any reply kind other than Output, such as an error reply, counts as no reply.
    return consoleText(message, text) == CommandReplyKind::Output;
}

} // namespace

// Sends "iax2 show peer <exten>" as a console command. It keeps the text after the exact "Status
// :" label up to the line end, at most 63 characters, with leading spaces kept: "Status       : OK
// (5 ms)" gives " OK (5 ms)". It returns false on a failed send, no reply or no Status line.
bool Engine::peerCheck(AmiConnection& conn, const std::string& exten, std::string& status) {
    char command[64];
    std::snprintf(command, sizeof command, "iax2 show peer %s", exten.c_str());
    char action[256];
    consoleAction(action, command);
    std::string text;
    if (conn.sendText(action) != 0 || !readConsoleReply(conn, kQueryBytes, text)) return false;
    constexpr std::string_view kStatus = "Status       :";
    std::size_t at = text.find(kStatus);
    if (at == std::string::npos) return false;
    std::size_t begin = at + kStatus.size();
    std::size_t end = text.find('\n', begin);
    status = text.substr(
        begin, std::min<std::size_t>(end == std::string::npos ? text.size() - begin : end - begin, 63));
    return true;
}

// Gathers the reply and then the list's events, for example Response: Success, EndpointDetail
// events, then EndpointDetailComplete. It returns true on the completing event or on a refusal, so
// callers must check the text. It returns false on a failed send, no message in time, or text that
// would pass kQueryBytes.
bool Engine::listing(AmiConnection& conn, const char* action, std::string_view completeEvent,
                     std::string& text) {
    if (conn.sendText(action) != 0) return false;
    // The reply, then the list's events up to the one that completes it; a refusal ends it.
    text.clear();
    bool replied = false;
    // Until the reply arrives, events are passed over so that unrelated events are not taken for
    // the list. After it, every message is accepted.
    auto wanted = [&](std::string_view m) { return replied || !AmiConnection::isEvent(m); };
    for (;;) {
        std::string message;
        if (conn.nextMessage(message, kQueryBytes, kReplyWait, wanted) != AmiConnection::ReadStatus::Message)
            return false;
        if (text.size() + message.size() > kQueryBytes) return false;
        text.append(message);
        if (!replied) {
            if (!startsWith(message, "Response: Success")) return true; // refused: the reply says why
            replied = true;
        } else if (startsWith(message, "Event: ") && lineValue(message, "Event: ") == completeEvent) {
            return true;
        }
    }
}

bool Engine::pjsipCheck(AmiConnection& conn, const std::string& endpoint, PjsipReach& reach) {
    char action[256];
    std::snprintf(action, sizeof action, "Action: PJSIPShowEndpoint\r\nEndpoint: %s\r\n\r\n",
                  endpoint.c_str());
    std::string text;
    // A refused reply also returns true from listing and is handed to pjsipReachability as it
    // came.
    if (!listing(conn, action, "EndpointDetailComplete", text)) return false;
    reach = pjsipReachability(text);
    return true;
}

// Returns -1 with no connection at all, and 1 only for a reachable endpoint. A refused login, a
// failed query or any other reachability gives 0.
int Engine::pjsipEndpointReachable(const std::string& endpoint) {
    std::unique_ptr<AmiConnection> conn;
    LoginResult r = openTemporary(conn);
    if (r == LoginResult::NoConnection) return -1;
    if (r == LoginResult::Refused) return 0;
    PjsipReach reach = PjsipReach::Unknown;
    bool ok = pjsipCheck(*conn, endpoint, reach);
    conn->logoff();
    return ok && reach == PjsipReach::Reachable ? 1 : 0;
}

// width counts a terminator, so at most width - 1 characters are kept: width 32 keeps 31. The
// Success reply is read as one of the 128 messages, and the value's event must come within that
// count.
bool Engine::dbLookup(AmiConnection& conn, const std::string& family, const std::string& key,
                      std::string& value, std::size_t width) {
    if (family.empty() || key.empty()) return false;
    char action[256];
    std::snprintf(action, sizeof action, "Action: DBGet\r\nFamily: %s\r\nKey: %s\r\n\r\n", family.c_str(),
                  key.c_str());
    if (conn.sendText(action) != 0) return false;
    // The value comes as an event behind the reply; other events are passed over.
    auto wanted = [](std::string_view m) {
        return !AmiConnection::isEvent(m) || startsWith(m, "Event: DBGetResponse");
    };
    for (int messages = 0; messages < kQueryMessages; ++messages) {
        std::string message;
        if (conn.nextMessage(message, kQueryBytes, kReplyWait, wanted) != AmiConnection::ReadStatus::Message)
            return false;
        if (startsWith(message, "Response: Error")) return false;
        if (startsWith(message, "Event: DBGetResponse")) {
            // A DBGetResponse without a "Val: " line is treated as no value, and value is left
            // untouched.
            if (!contains(message, "Val: ")) return false;
            value.assign(findValue(message, "Val: ").substr(0, width - 1));
            return true;
        }
    }
    return false;
}

// Sends "core show hint <exten>" and waits listingPauseMs before reading. The parse stops at the
// first line whose extension equals exten exactly, and other extensions' lines are skipped.
std::optional<Engine::Device> Engine::deviceLookup(AmiConnection& conn, const std::string& exten) {
    char command[128];
    std::snprintf(command, sizeof command, "core show hint %s", exten.c_str());
    char action[256];
    consoleAction(action, command);
    if (conn.sendText(action) != 0) return std::nullopt;
    sleepFor(timing_.listingPauseMs);
    std::string text;
    if (!readConsoleReply(conn, kListingBytes, text)) return std::nullopt;
    std::optional<Device> found;
    parseHintLines(text, [&](const HintLine& line) {
        if (line.exten != exten) return true;
        found = Device{line.tech, line.device, line.status};
        return false;
    });
    return found;
}

// Returns -1 with no connection, 0 for a refused login or a failed peer check, and 1 with status
// filled.
int Engine::iaxPeerStatus(const std::string& exten, std::string& status) {
    std::unique_ptr<AmiConnection> conn;
    LoginResult r = openTemporary(conn);
    if (r == LoginResult::NoConnection) return -1;
    if (r == LoginResult::Refused) return 0;
    bool ok = peerCheck(*conn, exten, status);
    conn->logoff();
    return ok ? 1 : 0;
}

// Any login failure gives 0 here, not -1, so it cannot be told apart from a key with no value.
int Engine::databaseGet(const std::string& family, const std::string& key, std::string& value) {
    std::unique_ptr<AmiConnection> conn;
    if (openTemporary(conn) != LoginResult::LoggedIn) return 0;
    bool ok = dbLookup(*conn, family, key, value, 32);
    conn->logoff();
    return ok ? 1 : 0;
}

// Returns 0 on every path, so success shows only through *list and *count. *list is set only when
// at least one line was parsed and the block was allocated. The block comes from calloc and is
// released with free.
int Engine::getExtensionsStatus(ExtensionStatusRecord** list, int32_t* count) {
    if (!list || !count) {
        fail(CALLVEX_FAIL_ARGUMENT, "list or count is NULL");
        return 0;
    }
    std::unique_ptr<AmiConnection> conn;
    if (openTemporary(conn) != LoginResult::LoggedIn) return 0;
    char action[256];
    consoleAction(action, "core show hints");
    if (conn->sendText(action) != 0) {
        fail(CALLVEX_FAIL_NETWORK, "the action could not be sent");
        conn->logoff();
        return 0;
    }
    sleepFor(timing_.listingPauseMs);

    std::string text;
    if (!readConsoleReply(*conn, kListingBytes, text)) {
        // A listing cut off by a silent switch still delivers the lines that came, in
        // either generation's form.
        if (consoleText(conn->pending(), text) != CommandReplyKind::Output || !contains(text, kHintsHeader)) {
            fail(CALLVEX_FAIL_TIMEOUT, "the switch did not list its hints in time");
            conn->logoff();
            return 0;
        }
    }
    // Also catches a normal reply that is console output but no hint listing.
    if (!contains(text, kHintsHeader)) {
        fail(CALLVEX_FAIL_REFUSED, "the switch refused to list its hints");
        conn->logoff();
        return 0;
    }

    std::vector<HintLine> lines;
    parseHintLines(text, [&](const HintLine& line) {
        lines.push_back(line);
        return true;
    });
    *count = static_cast<int32_t>(lines.size());
    if (!lines.empty()) {
        auto* block =
            static_cast<ExtensionStatusRecord*>(std::calloc(lines.size(), sizeof(ExtensionStatusRecord)));
        if (!block) {
            *count = 0;
        } else {
            // The last line parsed comes first.
            for (std::size_t i = 0; i < lines.size(); ++i) {
                // Lines a, b, c fill the block as c, b, a.
                const HintLine& line = lines[lines.size() - 1 - i];
                ExtensionStatusRecord& rec = block[i];
                copyField(rec.exten, sizeof rec.exten, line.exten);
                copyField(rec.tech, sizeof rec.tech, line.tech);
                copyField(rec.hint, sizeof rec.hint, line.device);
                rec.status = line.status;
            }
            for (int32_t i = 0; i < *count; ++i) {
                ExtensionStatusRecord& rec = block[i];
                // peerCheck runs for every IAX or SIP/IAX record, whatever its status. Only a
                // record with status 4 whose peer status contains "OK" is changed to 0.
                if (std::strcmp(rec.tech, "IAX") != 0 && std::strcmp(rec.tech, "SIP/IAX") != 0) continue;
                std::string peer;
                if (peerCheck(*conn, rec.exten, peer) && rec.status == 4 && contains(peer, "OK"))
                    rec.status = 0;
            }
            // A PJSIP endpoint with a reachable contact counts as an IAX peer that answers.
            for (int32_t i = 0; i < *count; ++i) {
                ExtensionStatusRecord& rec = block[i];
                const std::string_view endpoint = pjsipEndpointOf(rec.hint);
                // This pass runs after the IAX pass, so a record already set to 0 there is not
                // queried again. The endpoint comes from the record's hint text, cut to the hint
                // field's size.
                if (rec.status != 4 || endpoint.empty()) continue;
                PjsipReach reach = PjsipReach::Unknown;
                if (pjsipCheck(*conn, std::string(endpoint), reach) && reach == PjsipReach::Reachable)
                    rec.status = 0;
            }
            *list = block;
        }
    }
    conn->logoff();
    return 0;
}

} // namespace callvex
