// Call commands: on the main connection, or on a connection of their own.
#include "AmiText.h"
#include "Engine.h"
#include "trace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <utility>
#include <vector>

namespace callvex {

namespace {

// How much a recording's reply may take, with the events in front of it, in full reads.
constexpr std::size_t kRecordBytes = 8 * AmiConnection::kReadSize;

bool empty(const char* text) {
    return !text || text[0] == '\0';
}

// True when every text is given; otherwise the calling thread's failure names the first missing.
bool given(std::initializer_list<std::pair<const char*, const char*>> args) {
    for (const auto& [name, value] : args)
        if (empty(value)) {
            fail(CALLVEX_FAIL_ARGUMENT, std::string(name) + " is empty or NULL");
            return false;
        }
    return true;
}

// The channel of exten's call; empty, with the reason, when there is none.
std::string channelOf(const EventParser& parser, const char* exten) {
    std::string channel = parser.findChannel(exten);
    if (channel.empty()) fail(CALLVEX_FAIL_NO_CALL, std::string("extension ") + exten + " is in no known call");
    return channel;
}

} // namespace

// Looks up the caller's device on a temporary connection, then sends the Originate on the main
// connection. Only null is refused for number, so an empty number is passed on as it is. A failed
// login or a missing device returns -1 before anything is originated.
int Engine::originateCall(const char* caller, const char* number, const char* ip) {
    if (!given({{"caller", caller}})) return -1;
    if (!number) {
        fail(CALLVEX_FAIL_ARGUMENT, "number is NULL");
        return -1;
    }
    std::unique_ptr<AmiConnection> conn;
    if (openTemporary(conn) != LoginResult::LoggedIn) return -1;
    std::optional<Device> device = deviceLookup(*conn, caller);
    // The temporary connection is logged off right after the lookup, so it is not held while the
    // originate runs on the main connection.
    conn->logoff();
    if (!device || device->device.empty()) {
        fail(CALLVEX_FAIL_ARGUMENT, std::string("extension ") + caller + " has no device on the switch");
        return -1;
    }

    // Only the first '&' splits the device text. "A&B" originates A and then B, while "A&B&C"
    // gives first "A" and second "B&C".
    std::string devices = device->device.substr(0, 127);
    std::string first = devices, second;
    if (std::size_t amp = devices.find('&'); amp != std::string::npos) {
        first = devices.substr(0, amp);
        second = devices.substr(amp + 1);
    }
    auto originate = [&](const std::string& dev) {
        char action[256];
        // With no ip, the call goes into the caller's own context, so caller 201 uses
        // DLPN_DialPlan201. With an ip, it goes to dial-ip-call and the address is handed over as
        // DIALIP.
        if (empty(ip))
            std::snprintf(action, sizeof action,
                          "Action: Originate\r\nChannel: %s\r\nContext: DLPN_DialPlan%s\r\nExten: %s\r\n"
                          "Priority: 1\r\nCallerid: %s\r\nAsync: true\r\n\r\n",
                          dev.c_str(), caller, number, caller);
        else
            std::snprintf(action, sizeof action,
                          "Action: Originate\r\nChannel: %s\r\nContext: dial-ip-call\r\nExten: %s\r\n"
                          "Priority: 1\r\nCallerid: %s\r\nVariable: DIALIP=%s\r\nAsync: true\r\n\r\n",
                          dev.c_str(), number, caller, ip);
        return commandOnMain(action);
    };
    // If the first device's originate fails, its result is returned and the second device is never
    // tried.
    if (int r = originate(first); r != 0) return r;
    if (!second.empty()) return originate(second);
    return 0;
}

// Rings the listener through dial-auto-answer into the listener's own dial-plan context. The Exten
// there is the mode's word followed by the spied extension, so mode 3 on extension 201 dials
// "barge201".
int Engine::spyCall(const char* exten, const char* listener, int mode) {
    if (!given({{"exten", exten}, {"listener", listener}})) return -1;
    const char* word = mode == 1 ? "wormal" : mode == 2 ? "whisper" : mode == 3 ? "barge" : nullptr;
    if (!word) {
        fail(CALLVEX_FAIL_ARGUMENT, "mode must be 1, 2 or 3");
        return -1;
    }
    // The channel is looked up only after the arguments and mode pass. A bad mode therefore fails
    // as an argument error even when exten is in no call.
    const std::string channel = channelOf(parser_, exten);
    if (channel.empty()) return -1;
    char context[64];
    std::snprintf(context, sizeof context, "DLPN_DialPlan%s", listener);
    char target[64];
    std::snprintf(target, sizeof target, "%s%s", word, exten);
    // The dial plan's ChanSpy takes a channel-name prefix. The whole name of the call's channel:
    // its device cut off at the last "-" would also match the device's other calls (a trunk or
    // shared endpoint carries many), and ChanSpy would listen to the oldest of them.
    const std::string prefix = channel.substr(0, 127);
    char action[256];
    std::snprintf(
        action, sizeof action,
        "Action: Originate\r\nChannel: Local/%s@dial-auto-answer/n\r\nContext: %s\r\nExten: %s\r\n"
        "Priority: %d\r\nCallerid: MonitorChannel\r\nVariable: SPYCHANNELPREFIX=%s\r\nAsync: true\r\n\r\n",
        listener, context, target, 1, prefix.c_str());
    return commandOnMain(action);
}

// consoleAction wraps the console command in an action held in the 256-byte buffer; the reply is
// then awaited on the main connection.
int Engine::sendConsoleOnMain(const char* command) {
    char action[256];
    consoleAction(action, command);
    return commandOnMain(action);
}

// Sends the console command "channel redirect <channel> dial-auto-answer,<destination>,1". The
// call's channel is moved to priority 1 of destination in that context.
int Engine::redirectCall(const char* exten, const char* destination) {
    if (!given({{"exten", exten}, {"destination", destination}})) return -1;
    const std::string channel = channelOf(parser_, exten);
    if (channel.empty()) return -1;
    char command[256];
    std::snprintf(command, sizeof command, "channel redirect %s %s,%s,%d", channel.c_str(),
                  "dial-auto-answer", destination, 1);
    return sendConsoleOnMain(command);
}

int Engine::sendDtmf(const char* exten, const char* digits) {
    if (!given({{"exten", exten}, {"digits", digits}})) return -1;
    // The switch plays one tone per PlayDTMF; anything else is refused before a tone is sent,
    // so that a caller never gets half a number.
    for (const char* d = digits; *d; ++d)
        if (!std::strchr("0123456789*#ABCDabcd", *d)) {
            fail(CALLVEX_FAIL_ARGUMENT, std::string("not a DTMF digit: '") + *d + "'");
            return -1;
        }
    // The channel is looked up only after every digit passed. Bad digits are reported even for an
    // extension in no call.
    const std::string channel = channelOf(parser_, exten);
    if (channel.empty()) return -1;
    // In order, each after the switch accepted the one before; the first refusal ends it.
    for (const char* d = digits; *d; ++d) {
        char action[256];
        std::snprintf(action, sizeof action, "Action: PlayDTMF\r\nChannel: %s\r\nDigit: %c\r\n\r\n",
                      channel.c_str(), *d);
        if (int r = commandOnMain(action); r != 0) return r;
    }
    return 0;
}

int Engine::hangupCall(const char* exten) {
    if (!given({{"exten", exten}})) return -1;
    const std::string channel = channelOf(parser_, exten);
    if (channel.empty()) return -1;
    char action[256];
    std::snprintf(action, sizeof action, "Action: Hangup\r\nChannel: %s\r\n\r\n", channel.c_str());
    return commandOnMain(action);
}

// Shared by start and stop recording. It reads one message of at most kRecordBytes within
// kReplyWait and returns -3 when none comes. Only the first 511 characters are examined. "No such
// channel" gives -4 even beside "Response: Success", and any other refusal gives -5.
int Engine::recordReply(AmiConnection& conn) {
    sleepFor(timing_.recordPauseMs);
    std::string reply;
    if (conn.nextMessage(reply, kRecordBytes, kReplyWait) != AmiConnection::ReadStatus::Message) {
        fail(CALLVEX_FAIL_TIMEOUT, "the switch did not answer within the time limit");
        return -3;
    }
    std::string_view head = std::string_view(reply).substr(0, 511);
    if (contains(head, "Response: Success") && !contains(head, "No such channel")) return 0;
    noteRefusal("Action: MixMonitor", reply);
    return contains(head, "No such channel") ? -4 : -5;
}

// fileName must hold 128 bytes. It first gets the full path without an extension, and the action
// records to that path plus ".wav_alaw". Only on success is it rewritten to the base name: exten
// 201, label x and time 1000 give ".../monitor/201/auto-1000-201-x", then "auto-1000-201-x.wav".
int Engine::startRecordCall(const char* exten, const char* label, char* fileName) {
    if (!given({{"exten", exten}, {"label", label}})) return -1;
    if (!fileName) {
        fail(CALLVEX_FAIL_ARGUMENT, "fileName is NULL");
        return -1;
    }
    std::unique_ptr<AmiConnection> conn;
    if (openTemporary(conn) != LoginResult::LoggedIn) return -1;
    // The login comes first, so a login failure returns -1 even for an extension in no call. The
    // channel comes from the shared parser, not from this connection.
    const std::string channel = channelOf(parser_, exten);
    if (channel.empty()) {
        conn->logoff();
        return -1;
    }
    const long t = static_cast<long>(std::time(nullptr));
    std::snprintf(fileName, 128, "/persistent/var/lib/asterisk/sounds/monitor/%s/auto-%ld-%s-%s", exten, t,
                  exten, label);
    char action[256];
    std::snprintf(action, sizeof action, "Action: MixMonitor\r\nChannel: %s\r\nFile: %s.wav_alaw\r\n\r\n",
                  channel.c_str(), fileName);
    const bool sent = conn->sendText(action) == 0;
    if (!sent) fail(CALLVEX_FAIL_NETWORK, "the action could not be sent");
    // -2 marks an action that could not be sent; otherwise recordReply's codes pass through.
    int result = sent ? recordReply(*conn) : -2;
    if (result == 0) std::snprintf(fileName, 128, "auto-%ld-%s-%s.wav", t, exten, label);
    conn->logoff();
    return result;
}

int Engine::stopRecordCall(const char* exten, const char* label) {
    if (!given({{"exten", exten}, {"label", label}})) return -1;
    std::unique_ptr<AmiConnection> conn;
    LoginResult login = openTemporary(conn);
    // Unlike startRecordCall, a refused login still goes on to the channel check. A missing call
    // is therefore reported as -1 ahead of the refusal's -2.
    if (login == LoginResult::NoConnection) return -1;
    const std::string channel = channelOf(parser_, exten);
    if (channel.empty()) {
        if (conn) conn->logoff();
        return -1;
    }
    if (login == LoginResult::Refused) return -2; // a refused login is no connection to send on
    char action[256];
    std::snprintf(action, sizeof action, "Action: StopMixMonitor\r\nChannel: %s\r\n\r\n", channel.c_str());
    const bool sent = conn->sendText(action) == 0;
    if (!sent) fail(CALLVEX_FAIL_NETWORK, "the action could not be sent");
    int result = sent ? recordReply(*conn) : -2;
    conn->logoff();
    return result;
}

// Only null is refused here, not empty text. Mode 2 passes option "m", mode 3 passes "t", and any
// other mode passes none. Room 800 with exten 201 rings 201 and shows caller id
// "conference-800<201>".
int Engine::joinConference(const char* room, const char* exten, int mode) {
    if (!room || !exten) {
        fail(CALLVEX_FAIL_ARGUMENT, "room or exten is NULL");
        return -1;
    }
    const char* option = mode == 2 ? "m" : mode == 3 ? "t" : "";
    char action[256];
    std::snprintf(
        action, sizeof action,
        "Action: Originate\r\nChannel: Local/%s@dial-auto-answer/n\r\nContext: conferences\r\nExten: %s\r\n"
        "Priority: 1\r\nCallerid: conference-%s<%s>\r\nVariable: MEETMEEXTENOPT=%s\r\nAsync: true\r\n\r\n",
        exten, room, room, exten, option);
    return commandOnMain(action);
}

// The answer is cached per main connection: it is reused only while mainConnection_ holds the same
// value and the cache is not Unknown. conferenceMutex_ is held throughout and mainMutex_ only
// briefly inside it, so the lock order is conference, then main.
ConferenceApp Engine::conferenceApp() {
    std::lock_guard<std::mutex> lock(conferenceMutex_);
    std::uint64_t connection;
    {
        std::lock_guard<std::mutex> main(mainMutex_);
        connection = mainConnection_;
    }
    if (conferenceConnection_ == connection && conferenceApp_ != ConferenceApp::Unknown)
        return conferenceApp_;
    // ModuleCheck answers Success for a loaded module and Error otherwise.
    auto loaded = [&](const char* module, bool& known) {
        char action[256];
        std::snprintf(action, sizeof action, "Action: ModuleCheck\r\nModule: %s\r\n\r\n", module);
        std::string reply;
        // known says whether the query got a reply at all. A reply that is not Success still
        // counts as known and means not loaded.
        known = awaitMain(action, reply) == 0;
        return known && startsWith(reply, "Response: Success");
    };
    bool known = false;
    ConferenceApp app = ConferenceApp::MeetMe;
    // app_confbridge is asked only when app_meetme was answered as not loaded. known then reflects
    // that second query. ConfBridge wins only when both answers came and the second was Success;
    // otherwise MeetMe stays.
    if (!loaded("app_meetme", known) && known && loaded("app_confbridge", known))
        app = ConferenceApp::ConfBridge;
    // When a query got no reply, MeetMe is returned without being stored, so the modules are
    // queried again on the next call.
    if (!known) return ConferenceApp::MeetMe; // asked again next time
    conferenceApp_ = app;
    conferenceConnection_ = connection;
    CVX_TRACE(Notice, kUnitAmi,
              app == ConferenceApp::ConfBridge ? "conferences use ConfBridge (app_meetme not loaded)\n"
                                               : "conferences use MeetMe\n");
    return app;
}

// The participant list is read on a temporary connection, which is logged off before the kicks go
// out on the main connection. A number matching two channels gives two ConfbridgeKick actions.
// Every kick is tried, and the first non-zero result is returned.
int Engine::kickConfBridge(const char* room, const char* participant) {
    auto kick = [&](const std::string& channel) {
        char action[256];
        std::snprintf(action, sizeof action,
                      "Action: ConfbridgeKick\r\nConference: %s\r\nChannel: %s\r\n\r\n", room,
                      channel.c_str());
        return commandOnMain(action);
    };
    // "all" and channel names go as they are; a caller number is looked up in the
    // conference's participant list.
    if (std::strcmp(participant, "all") == 0 || std::strchr(participant, '/')) return kick(participant);
    std::unique_ptr<AmiConnection> conn;
    if (openTemporary(conn) != LoginResult::LoggedIn) return -1;
    char action[256];
    std::snprintf(action, sizeof action, "Action: ConfbridgeList\r\nConference: %s\r\n\r\n", room);
    std::string text;
    const bool listed = listing(*conn, action, "ConfbridgeListComplete", text);
    conn->logoff();
    if (!listed) {
        fail(CALLVEX_FAIL_TIMEOUT, "the switch did not list the conference's participants in time");
        return -1;
    }
    // listing returns true for a refused reply too, so the reply text itself must be checked here.
    if (refusedReply(text)) {
        noteRefusal(action, text);
        return -1;
    }
    const std::vector<std::string> channels = confbridgeChannelsOf(text, participant);
    if (channels.empty()) {
        fail(CALLVEX_FAIL_ARGUMENT, std::string(participant) + " is not in conference " + room);
        return -1;
    }
    int result = 0;
    for (const std::string& channel : channels)
        if (int r = kick(channel); r != 0 && result == 0) result = r;
    return result;
}

// The main connection must be up before conferenceApp sends its ModuleCheck queries. Only the
// ConfBridge path refuses empty room or participant text. The MeetMe path sends "meetme kick
// <room> <participant>" as given.
int Engine::kickConferenceParticipants(const char* room, const char* participant) {
    if (!room || !participant) {
        fail(CALLVEX_FAIL_ARGUMENT, "room or participant is NULL");
        return -1;
    }
    if (!mainConnected()) {
        fail(CALLVEX_FAIL_NETWORK, "not connected to the switch");
        return -1;
    }
    if (conferenceApp() == ConferenceApp::ConfBridge) {
        if (!given({{"room", room}, {"participant", participant}})) return -1;
        return kickConfBridge(room, participant);
    }
    char command[256];
    std::snprintf(command, sizeof command, "meetme kick %s %s", room, participant);
    return sendConsoleOnMain(command);
}

// Goes through the kick path with "all": ConfBridge passes it straight to ConfbridgeKick, and
// MeetMe sends "meetme kick <room> all".
int Engine::closeConference(const char* room) {
    return kickConferenceParticipants(room, "all");
}

} // namespace callvex
