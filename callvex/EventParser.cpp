/*
 * Turns the raw AMI byte stream of one connection into queued records. feed joins any unfinished
 * message left from the last chunk with the new one, and parseBuffer frames whole messages.
 * Replies go to replySink_; events go to eventSink_ and then to handleBlock, which picks a handler
 * by the event name. Each handler fills a fixed-width record and pushes it on queue_, or hands it
 * to queueAfterLookup when a PbxQueries answer may change it. The switch generation decides how
 * keys are read (value); it is learned from events that only one generation sends unless
 * setGeneration gave it first.
 */
#include "EventParser.h"

#include "AmiText.h"
#include "EventParserHelpers.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace callvex {

using namespace eventparser;

namespace {

// Cuts the value as a char field of width bytes holds it, keeping its NUL: width 32 keeps at most
// 31 characters.
std::string valueOf(std::string_view block, std::string_view key, std::size_t width) {
    std::string_view v = findValue(block, key);
    return std::string(v.substr(0, width - 1));
}

} // namespace

EventParser::EventParser(EventQueue& queue, PbxQueries* queries) : queue_(queue), queries_(queries) {}

// A message split across two reads reaches parseBuffer whole, because tail_ holds its first part.
// With no tail the chunk is parsed in place without a copy, and an empty chunk leaves tail_ as it
// is.
void EventParser::feed(std::string_view chunk) {
    if (chunk.empty()) return;
    if (tail_.empty()) {
        parseBuffer(chunk);
        return;
    }
    std::string joined;
    joined.reserve(tail_.size() + chunk.size());
    joined.append(tail_).append(chunk);
    tail_.clear();
    parseBuffer(joined);
}

// Drops only what belongs to one connection (tail, generation, bridge members, dial legs, listing
// sets) and sets listingDropsDeadCalls_ back to true; bridges_ and calls_ are kept.
void EventParser::reset() {
    tail_.clear();
    generation_ = Generation::Unknown;
    bridgeMembers_.clear();
    dialLegs_.clear();
    listedBridges_.clear();
    listedLinkedIds_.clear();
    listedUniqueIds_.clear();
    listingDropsDeadCalls_ = true;
}

// Each lock is released before the next is taken, so this never holds bridgeMutex_ and callMutex_
// together.
void EventParser::forgetAll() {
    reset();
    listingDropsDeadCalls_ = false;
    {
        std::lock_guard<std::mutex> lock(bridgeMutex_);
        bridges_.clear();
    }
    std::lock_guard<std::mutex> lock(callMutex_);
    calls_.clear();
}

void EventParser::setGeneration(Generation generation) {
    generation_ = generation;
}

// The first generation seen wins; a later event of the other generation does not change it, though
// setGeneration still can.
void EventParser::noteGeneration(Generation seen) {
    if (generation_.load() == Generation::Unknown) generation_ = seen;
}

// Modern keys can end in older key names ("DestChannel: " holds "Channel: "), so only line starts
// match there. Unknown and Classic take the first occurrence anywhere.
std::string_view EventParser::value(std::string_view block, std::string_view key) const {
    return generation_.load() == Generation::Modern ? lineValue(block, key) : findValue(block, key);
}

void EventParser::parseBuffer(std::string_view data) {
    std::size_t pos = 0;
    for (;;) {
        pos = skipLineEnds(data, pos);
        if (pos >= data.size()) break;
        std::size_t end = messageEnd(data, pos);
        if (end == data.npos) break;
        std::string_view message = data.substr(pos, end - pos);
        // Offset of the "Event: " line: 0 when the message starts with it, otherwise the position
        // of the LF before it, so that handleBlock gets the block from that line on. A message
        // with neither an Event line nor a leading "Response: " is dropped.
        std::size_t event = startsWith(message, "Event: ") ? 0 : message.find("\nEvent: ");
        if (event != message.npos) {
            if (eventSink_) eventSink_(message);
            handleBlock(message.substr(event == 0 ? 0 : event + 1));
        }
        else if (replySink_ && startsWith(message, "Response: "))
            replySink_(message);
        pos = end;
    }
    // pos is where the first unfinished message starts; at most kMaxPendingBytes of it are kept
    // for the next feed.
    if (data.size() - pos <= kMaxPendingBytes)
        tail_.assign(data.substr(pos));
    else
        tail_.clear(); // no message is that long: what came is not AMI
}

void EventParser::handleBlock(std::string_view block) {
    // At most 63 characters of the name; a longer name matches no handler below.
    const std::string name = valueOf(block, "Event: ", 64);
    // Events only one generation sends tell which one the switch is.
    static constexpr std::string_view kClassicOnly[] = {"Bridge", "Dial", "MusicOnHold", "Masquerade"};
    static constexpr std::string_view kModernOnly[] = {
        "BridgeCreate", "BridgeEnter",      "BridgeLeave",     "BridgeDestroy",   "DialBegin",
        "DialEnd",      "MusicOnHoldStart", "MusicOnHoldStop", "NewConnectedLine"};
    for (std::string_view n : kClassicOnly)
        if (name == n) noteGeneration(Generation::Classic);
    for (std::string_view n : kModernOnly)
        if (name == n) noteGeneration(Generation::Modern);

    if (name == "ExtensionStatus") {
        onExtensionStatus(block);
    } else if (name == "Bridge") {
        // The older Bridge event names both sides in one block with keys numbered 1 and 2.
        onBridge(makeSide(findValue(block, "Channel1: "), findValue(block, "CallerID1: "),
                          findValue(block, "Uniqueid1: ")),
                 makeSide(findValue(block, "Channel2: "), findValue(block, "CallerID2: "),
                          findValue(block, "Uniqueid2: ")));
    } else if (name == "BridgeEnter") {
        onBridgeEnter(block);
    } else if (name == "BridgeLeave") {
        onBridgeLeave(block);
    } else if (name == "BridgeDestroy") {
        // Forgets the member list of a bridge that no longer exists, by its BridgeUniqueid.
        bridgeMembers_.erase(std::string(lineValue(block, "BridgeUniqueid: ")));
    } else if (name == "MusicOnHold") {
        const std::string state = valueOf(block, "State: ", 32);
        // Any other State value gives no call to onMusicOnHold.
        if (state == "Start" || state == "Stop")
            onMusicOnHold(valueOf(block, "Channel: ", 128), valueOf(block, "UniqueID: ", 32),
                          state == "Start");
    } else if (name == "MusicOnHoldStart" || name == "MusicOnHoldStop") {
        // Cut to 127 and 31 characters, the same lengths valueOf gives with widths 128 and 32 on
        // the older event.
        onMusicOnHold(std::string(lineValue(block, "Channel: ").substr(0, 127)),
                      std::string(lineValue(block, "Uniqueid: ").substr(0, 31)), name == "MusicOnHoldStart");
    } else if (name == "ParkedCall") {
        // Only the newer generation sends a ParkeeChannel line, so it is read by line start and
        // the generation is noted as Modern if still unknown.
        if (hasLine(block, "ParkeeChannel: ")) {
            noteGeneration(Generation::Modern);
            onParked(makeSide(lineValue(block, "ParkeeChannel: "),
                              lineValue(block, "ParkeeCallerIDNum: ").substr(0, 31),
                              lineValue(block, "ParkeeUniqueid: ")));
        } else {
            onParked(makeSide(findValue(block, "Channel: "), valueOf(block, "CallerIDNum: ", 32),
                              valueOf(block, "Uniqueid: ", 32)));
        }
    } else if (name == "UnParkedCall" || name == "ParkedCallTimeOut") {
        // The older generation ends parking through its music-on-hold stop; the newer one
        // says so, with the parked party in Parkee* keys.
        if (hasLine(block, "ParkeeUniqueid: ")) onParkingEnded(block);
    } else if (name == "Hangup") {
        onHangup(block);
    } else if (name == "Cdr") {
        onCdr(block);
    } else if (name == "Reload") {
        queue_.pushText(EV_PBX_RELOAD, "Reload");
    } else if (name == "Dial") {
        // Only the start of a dial gives a record; other SubEvent values are ignored.
        if (valueOf(block, "SubEvent: ", 32) == "Begin")
            onDial(valueOf(block, "CallerIDNum: ", 32), valueOf(block, "Destination: ", 128),
                   valueOf(block, "Dialstring: ", 32));
    } else if (name == "DialBegin") {
        onDialBegin(block);
    } else if (name == "CoreShowChannel") {
        onCoreShowChannel(block);
    } else if (name == "CoreShowChannelsComplete") {
        onChannelListComplete();
    }
    // "ParkedCallGiveUp" (the parked party hung up: its Hangup ends the call, as on the
    // older generation) and every other name are ignored.
}

void EventParser::onExtensionStatus(std::string_view block) {
    auto read = [&](std::string_view key, std::size_t width) {
        return std::string(value(block, key).substr(0, width - 1));
    };
    // Only extensions of context "default" are reported.
    if (read("Context: ", 32) != "default") return;
    const std::string exten = read("Exten: ", 32);
    const std::string hint = read("Hint: ", 32);
    const std::string statusText = read("Status: ", 8);

    const char* tech = "";
    // The "&" test comes first, so a hint naming two devices is "SIP/IAX" although it holds "SIP".
    // A PJSIP hint such as "PJSIP/801" holds "SIP" and gets "SIP".
    if (contains(hint, "&"))
        tech = "SIP/IAX";
    else if (contains(hint, "SIP"))
        tech = "SIP";
    else if (contains(hint, "IAX"))
        tech = "IAX";
    else if (contains(hint, "DAHDI"))
        tech = "FXS";

    ExtensionStatusRecord rec{};
    copyField(rec.exten, sizeof rec.exten, exten);
    copyField(rec.tech, sizeof rec.tech, tech);
    copyField(rec.hint, sizeof rec.hint, hint);
    // atoi gives 0 for a status that is not a number.
    rec.status = std::atoi(statusText.c_str());
    // The IAX check comes before the PJSIP one, so "PJSIP/801&IAX2/801" with status 4 is settled
    // by the IAX peer check alone.
    if (rec.status == 4 && contains(hint, "IAX")) {
        // An unavailable IAX peer that answers the peer check is idle. Without an answer
        // (no connection, a failed check) the record keeps the switch's state.
        queueAfterLookup(EV_EXTEN_STATUS, rec, numberTags({exten}), [this, exten](ExtensionStatusRecord& r) {
            // exten is captured by value, because the lambda may run after this call has returned.
            std::string peer;
            if (queries_ && queries_->iaxPeerStatus(exten, peer) > 0 && contains(peer, "OK")) r.status = 0;
        });
        return;
    }
    if (const std::string endpoint(pjsipEndpointOf(hint)); rec.status == 4 && !endpoint.empty()) {
        // An unavailable PJSIP endpoint with a reachable contact is idle, as an IAX peer that
        // answers its check is; without an answer the record keeps the switch's state.
        queueAfterLookup(EV_EXTEN_STATUS, rec, numberTags({exten}),
                         [this, endpoint](ExtensionStatusRecord& r) {
                             if (queries_ && queries_->pjsipEndpointReachable(endpoint) > 0) r.status = 0;
                         });
        return;
    }
    if (rec.status == 4 && contains(hint, "DAHDI"))
        rec.status = 0; // an analogue line is reported unavailable while on hook
    queue_.push(EV_EXTEN_STATUS, &rec, sizeof rec, numberTags({exten}));
}

void EventParser::onCdr(std::string_view block) {
    CdrRecord rec{};
    auto readField = [&](std::string_view key, char* field, std::size_t width) {
        copyField(field, width, value(block, key));
    };
    readField("AccountCode: ", rec.accountCode, sizeof rec.accountCode);
    readField("Source: ", rec.source, sizeof rec.source);
    readField("Destination: ", rec.destination, sizeof rec.destination);
    readField("Channel: ", rec.channel, sizeof rec.channel);
    readField("DestinationChannel: ", rec.destinationChannel, sizeof rec.destinationChannel);
    readField("StartTime: ", rec.startTime, sizeof rec.startTime);
    readField("AnswerTime: ", rec.answerTime, sizeof rec.answerTime);
    readField("EndTime: ", rec.endTime, sizeof rec.endTime);
    readField("Duration: ", rec.duration, sizeof rec.duration);
    readField("BillableSeconds: ", rec.billableSeconds, sizeof rec.billableSeconds);
    readField("Disposition: ", rec.disposition, sizeof rec.disposition);
    readField("UserField: ", rec.userField, sizeof rec.userField);
    // A CDR without a UserField is reported as "Internal".
    if (rec.userField[0] == '\0') copyField(rec.userField, sizeof rec.userField, "Internal");
    queue_.push(EV_CALL_CDR, &rec, sizeof rec, numberTags({rec.source, rec.destination}));
}

// The callee record is built from the dial string. For example, "trunk/5551234" gives Outbound and
// callee "5551234", taken after the last slash. "801" gives Internal and callee "801".
void EventParser::onDial(const std::string& caller, const std::string& destination,
                         const std::string& fullDialString) {
    // Read whole for PJSIP, whose endpoint comes last; cut as it always was otherwise.
    const bool pjsip = startsWith(destination, "PJSIP/");
    // A non-PJSIP string is cut to 31 characters before the slash is searched for.
    const std::string dialString = pjsip ? fullDialString : fullDialString.substr(0, 31);
    DialRecord rec{};
    copyField(rec.kind, sizeof rec.kind, "Internal");
    copyField(rec.caller, sizeof rec.caller, caller);
    // slash is used only in the non-PJSIP branches.
    std::size_t slash = dialString.rfind('/');
    if (pjsip) {
        // PJSIP names its endpoint after the "@" ("number@trunk"), where chan_sip names the
        // peer before a "/" ("trunk/number"); a URI behind the endpoint
        // ("endpoint/sip:user@host") dials an address, as chan_sip's "user@host" does. The
        // same call gives the same record on both.
        const std::size_t firstSlash = dialString.find('/');
        // Trace: "5551234@trunk" gives Outbound, callee "5551234". "801/sip:user@host" stays
        // Internal with callee "user@host", because the first slash is tested before the "@".
        const std::size_t at = dialString.find('@');
        if (firstSlash != std::string::npos) {
            std::string_view uri = std::string_view(dialString).substr(firstSlash + 1);
            for (std::string_view scheme : {"sip:", "sips:"})
                if (startsWith(uri, scheme)) uri.remove_prefix(scheme.size());
            copyField(rec.callee, sizeof rec.callee, uri);
        } else if (at != std::string::npos) {
            copyField(rec.kind, sizeof rec.kind, "Outbound");
            copyField(rec.callee, sizeof rec.callee, std::string_view(dialString).substr(0, at));
        } else {
            copyField(rec.callee, sizeof rec.callee, dialString);
        }
    } else if (slash != std::string::npos) {
        copyField(rec.kind, sizeof rec.kind, "Outbound");
        copyField(rec.callee, sizeof rec.callee, std::string_view(dialString).substr(slash + 1));
    } else if (contains(destination, "DAHDI")) {
        // A call to an analogue line names the line; the switch's database maps it back.
        // Nothing found: the callee stays empty.
        queueAfterLookup(EV_CALL_DIAL, rec, numberTags({caller}), [this, dialString](DialRecord& r) {
            std::string exten;
            if (queries_ && queries_->databaseGet("FXSEXTEN", dialString, exten) > 0)
                copyField(r.callee, sizeof r.callee, exten);
        });
        return;
    } else {
        copyField(rec.callee, sizeof rec.callee, dialString);
    }
    queue_.push(EV_CALL_DIAL, &rec, sizeof rec, numberTags({rec.caller, rec.callee}));
}

// The newer generation's DialBegin is read by line start, then passed on as the older Dial would
// be, so both give the same record.
void EventParser::onDialBegin(std::string_view block) {
    // The originate's own dial has no calling channel and gives no record.
    const std::string_view channel = lineValue(block, "Channel: ");
    if (channel.empty()) return;
    const std::string uniqueId(lineValue(block, "Uniqueid: ").substr(0, 31));
    const std::string destUniqueId(lineValue(block, "DestUniqueid: ").substr(0, 31));
    // A leg pair is kept only when both ids are present. The list is bounded by kMaxDialLegs,
    // dropping the oldest pair first.
    if (!uniqueId.empty() && !destUniqueId.empty()) {
        if (dialLegs_.size() >= kMaxDialLegs) dialLegs_.pop_front();
        dialLegs_.emplace_back(uniqueId, destUniqueId);
    }
    // The newer dial string is taken up to 127 characters, but onDial still cuts it to 31 unless
    // the destination is PJSIP.
    onDial(std::string(lineValue(block, "CallerIDNum: ").substr(0, 31)),
           std::string(lineValue(block, "DestChannel: ").substr(0, 127)),
           std::string(lineValue(block, "DialString: ").substr(0, 127)));
}

} // namespace callvex
