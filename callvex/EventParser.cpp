#include "EventParser.h"

#include "AmiText.h"

#include <cstdlib>
#include <cstring>

namespace callvex {

namespace {

std::string valueOf(std::string_view block, std::string_view key, std::size_t width) {
    std::string_view v = findValue(block, key);
    return std::string(v.substr(0, width - 1));
}

ChannelSide makeSide(std::string_view channel, std::string_view callerId, std::string_view uniqueId) {
    return {std::string(channel.substr(0, 127)), std::string(callerId.substr(0, 127)),
            std::string(uniqueId.substr(0, 31))};
}

bool anyEmpty(const ChannelSide& s) {
    return s.channel.empty() || s.callerId.empty() || s.uniqueId.empty();
}

bool sharesUniqueId(const LinkNode& node, const std::string& uniqueId) {
    return node.side1.uniqueId == uniqueId || node.side2.uniqueId == uniqueId;
}

} // namespace

EventParser::EventParser(EventQueue& queue, PbxQueries* queries) : queue_(queue), queries_(queries) {}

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

void EventParser::reset() {
    tail_.clear();
}

void EventParser::parseBuffer(std::string_view data) {
    std::size_t pos = 0;
    for (;;) {
        pos = skipLineEnds(data, pos);
        if (pos >= data.size()) break;
        std::size_t end = messageEnd(data, pos);
        if (end == data.npos) break;
        std::string_view message = data.substr(pos, end - pos);
        std::size_t event = startsWith(message, "Event: ") ? 0 : message.find("\nEvent: ");
        if (event != message.npos) handleBlock(message.substr(event == 0 ? 0 : event + 1));
        pos = end;
    }
    if (data.size() - pos <= kMaxPendingBytes)
        tail_.assign(data.substr(pos));
    else
        tail_.clear(); // no message is that long: what came is not AMI
}

void EventParser::handleBlock(std::string_view block) {
    const std::string name = valueOf(block, "Event: ", 64);
    if (name == "ExtensionStatus") {
        onExtensionStatus(block);
    } else if (name == "Bridge") {
        onBridge(makeSide(findValue(block, "Channel1: "), findValue(block, "CallerID1: "),
                          findValue(block, "Uniqueid1: ")),
                 makeSide(findValue(block, "Channel2: "), findValue(block, "CallerID2: "),
                          findValue(block, "Uniqueid2: ")));
    } else if (name == "MusicOnHold") {
        onMusicOnHold(block);
    } else if (name == "ParkedCall") {
        onParkedCall(block);
    } else if (name == "Hangup") {
        onHangup(block);
    } else if (name == "Cdr") {
        onCdr(block);
    } else if (name == "Reload") {
        queue_.pushText(EV_PBX_RELOAD, "Reload");
    } else if (name == "Dial") {
        onDial(block);
    } else if (name == "CoreShowChannel") {
        ChannelSide own = makeSide(findValue(block, "Channel: "), findValue(block, "CallerIDnum: "),
                                   findValue(block, "UniqueID: "));
        ChannelSide bridged =
            makeSide(findValue(block, "BridgedChannel: "), findValue(block, "BridgedCallerIDnum: "),
                     findValue(block, "BridgedUniqueID: "));
        // A pair reported from both of its channels is recorded once.
        if (std::strcmp(own.uniqueId.c_str(), bridged.uniqueId.c_str()) < 0)
            onBridge(own, bridged);
        else
            onBridge(bridged, own);
    }
    // "UnParkedCall" and every other name are ignored.
}

void EventParser::onExtensionStatus(std::string_view block) {
    if (valueOf(block, "Context: ", 32) != "default") return;
    const std::string exten = valueOf(block, "Exten: ", 32);
    const std::string hint = valueOf(block, "Hint: ", 32);
    const std::string statusText = valueOf(block, "Status: ", 8);

    const char* tech = "";
    if (contains(hint, "&"))
        tech = "SIP/IAX";
    else if (contains(hint, "SIP"))
        tech = "SIP";
    else if (contains(hint, "IAX"))
        tech = "IAX";
    else if (contains(hint, "DAHDI"))
        tech = "FXS";

    int status = std::atoi(statusText.c_str());
    if (status == 4) {
        if (contains(hint, "IAX")) {
            std::string peer;
            int r = queries_ ? queries_->iaxPeerStatus(exten, peer) : -1;
            if (r < 0) return; // no connection for the peer check: the event is dropped
            if (r > 0 && contains(peer, "OK")) status = 0;
        } else if (contains(hint, "DAHDI")) {
            status = 0; // an analogue line is reported unavailable while on hook
        }
    }

    ExtensionStatusRecord rec{};
    copyField(rec.exten, sizeof rec.exten, exten);
    copyField(rec.tech, sizeof rec.tech, tech);
    copyField(rec.hint, sizeof rec.hint, hint);
    rec.status = status;
    queue_.push(EV_EXTEN_STATUS, &rec, sizeof rec);
}

void EventParser::queueLink(int kind, const std::string& number1, const std::string& number2) {
    CallLinkRecord rec{};
    rec.kind = kind;
    copyField(rec.number1, sizeof rec.number1, number1);
    copyField(rec.number2, sizeof rec.number2, number2);
    queue_.push(EV_CALL_LINK, &rec, sizeof rec);
}

ChannelSide EventParser::resolveLocal(ChannelSide side) const {
    for (int step = 0; step < kMaxLocalSteps && contains(side.channel, "Local/"); ++step) {
        std::size_t semi = side.channel.rfind(';');
        if (semi == std::string::npos || semi + 1 >= side.channel.size()) break;
        const char half = side.channel[semi + 1];
        if (half != '1' && half != '2') break;
        std::string other = side.channel;
        other[semi + 1] = half == '1' ? '2' : '1';
        // The other half sits on the side it was reported on; try the usual side first.
        const ChannelSide* taken = nullptr;
        for (const LinkNode& n : bridges_) {
            if ((half == '1' ? n.side1 : n.side2).channel == other) {
                taken = half == '1' ? &n.side2 : &n.side1;
                break;
            }
        }
        if (!taken) {
            for (const LinkNode& n : bridges_) {
                if ((half == '1' ? n.side2 : n.side1).channel == other) {
                    taken = half == '1' ? &n.side1 : &n.side2;
                    break;
                }
            }
        }
        if (!taken) break;
        side = *taken;
    }
    return side;
}

void EventParser::onBridge(const ChannelSide& side1, const ChannelSide& side2) {
    if (anyEmpty(side1) || anyEmpty(side2)) return;
    ChannelSide resolved1, resolved2;
    {
        std::lock_guard<std::mutex> lock(bridgeMutex_);
        bool known = false;
        for (const LinkNode& n : bridges_)
            if (n.side1 == side1 && n.side2 == side2) {
                known = true;
                break;
            }
        if (!known) bridges_.push_back({0, side1, side2});
        resolved1 = resolveLocal(side1);
        resolved2 = resolveLocal(side2);
    }
    if (contains(resolved1.channel, "Local/") || contains(resolved2.channel, "Local/"))
        return; // a half of a local channel whose other half is not bridged yet
    std::lock_guard<std::mutex> lock(callMutex_);
    for (const LinkNode& n : calls_)
        if (n.side1 == resolved1 && n.side2 == resolved2) return;
    calls_.push_back({1, resolved1, resolved2});
    queueLink(CALLVEX_LINK_LINKED, resolved1.callerId, resolved2.callerId);
}

void EventParser::onMusicOnHold(std::string_view block) {
    const std::string channel = valueOf(block, "Channel: ", 128);
    const std::string uniqueId = valueOf(block, "UniqueID: ", 32);
    const std::string state = valueOf(block, "State: ", 32);
    const bool start = state == "Start";
    if ((!start && state != "Stop") || channel.empty() || uniqueId.empty()) return;

    ChannelSide taken;
    bool found = false;
    {
        std::lock_guard<std::mutex> lock(bridgeMutex_);
        for (const LinkNode& n : bridges_) {
            if (n.side1.channel == channel && n.side1.uniqueId == uniqueId) {
                taken = n.side1;
                found = true;
            } else if (n.side2.channel == channel && n.side2.uniqueId == uniqueId) {
                taken = n.side2;
                found = true;
            }
            if (found) break;
        }
        if (found) taken = resolveLocal(taken);
    }
    if (!found) return;

    std::lock_guard<std::mutex> lock(callMutex_);
    if (start) {
        for (LinkNode& n : calls_) {
            if (n.state == 1 && sharesUniqueId(n, taken.uniqueId)) {
                n.state = 2;
                queueLink(CALLVEX_LINK_HOLD_START, n.side1.callerId, "");
                return;
            }
        }
        return;
    }
    for (auto it = calls_.begin(); it != calls_.end();) {
        if (!sharesUniqueId(*it, taken.uniqueId)) {
            ++it;
        } else if (it->state == 2) {
            it->state = 1;
            queueLink(CALLVEX_LINK_HOLD_END, it->side1.callerId, "");
            return;
        } else if (it->state == 4) {
            queueLink(CALLVEX_LINK_PARK_ENDED, it->side1.callerId, "");
            it = calls_.erase(it);
        } else {
            ++it;
        }
    }
}

void EventParser::onParkedCall(std::string_view block) {
    ChannelSide side = makeSide(findValue(block, "Channel: "), valueOf(block, "CallerIDNum: ", 32),
                                valueOf(block, "Uniqueid: ", 32));
    if (side.callerId.empty() || side.uniqueId.empty()) return;
    {
        std::lock_guard<std::mutex> lock(bridgeMutex_);
        side = resolveLocal(side);
    }
    if (side.channel.empty()) return;
    std::lock_guard<std::mutex> lock(callMutex_);
    calls_.push_back({4, side, ChannelSide{}});
    queueLink(CALLVEX_LINK_PARKED, side.callerId, "");
}

void EventParser::onHangup(std::string_view block) {
    ChannelSide side = makeSide(findValue(block, "Channel: "), valueOf(block, "CallerIDNum: ", 32),
                                valueOf(block, "Uniqueid: ", 32));
    {
        std::lock_guard<std::mutex> lock(bridgeMutex_);
        bridges_.remove_if([&](const LinkNode& n) { return sharesUniqueId(n, side.uniqueId); });
        if (anyEmpty(side)) return;
        side = resolveLocal(side);
    }
    std::lock_guard<std::mutex> lock(callMutex_);
    for (auto it = calls_.begin(); it != calls_.end();) {
        if (sharesUniqueId(*it, side.uniqueId)) {
            queueLink(CALLVEX_LINK_ENDED, it->side1.callerId, it->side2.callerId);
            it = calls_.erase(it);
        } else {
            ++it;
        }
    }
}

void EventParser::onCdr(std::string_view block) {
    CdrRecord rec{};
    readValue(block, "AccountCode: ", rec.accountCode, sizeof rec.accountCode);
    readValue(block, "Source: ", rec.source, sizeof rec.source);
    readValue(block, "Destination: ", rec.destination, sizeof rec.destination);
    readValue(block, "Channel: ", rec.channel, sizeof rec.channel);
    readValue(block, "DestinationChannel: ", rec.destinationChannel, sizeof rec.destinationChannel);
    readValue(block, "StartTime: ", rec.startTime, sizeof rec.startTime);
    readValue(block, "AnswerTime: ", rec.answerTime, sizeof rec.answerTime);
    readValue(block, "EndTime: ", rec.endTime, sizeof rec.endTime);
    readValue(block, "Duration: ", rec.duration, sizeof rec.duration);
    readValue(block, "BillableSeconds: ", rec.billableSeconds, sizeof rec.billableSeconds);
    readValue(block, "Disposition: ", rec.disposition, sizeof rec.disposition);
    readValue(block, "UserField: ", rec.userField, sizeof rec.userField);
    if (rec.userField[0] == '\0') copyField(rec.userField, sizeof rec.userField, "Internal");
    queue_.push(EV_CALL_CDR, &rec, sizeof rec);
}

void EventParser::onDial(std::string_view block) {
    if (valueOf(block, "SubEvent: ", 32) != "Begin") return;
    DialRecord rec{};
    copyField(rec.kind, sizeof rec.kind, "Internal");
    const std::string destination = valueOf(block, "Destination: ", 128);
    readValue(block, "CallerIDNum: ", rec.caller, sizeof rec.caller);
    const std::string dialString = valueOf(block, "Dialstring: ", 32);

    std::size_t slash = dialString.rfind('/');
    if (slash != std::string::npos) {
        copyField(rec.kind, sizeof rec.kind, "Outbound");
        copyField(rec.callee, sizeof rec.callee, std::string_view(dialString).substr(slash + 1));
    } else if (contains(destination, "DAHDI")) {
        // A call to an analogue line names the line; the switch's database maps it back.
        std::string exten;
        if (queries_ && queries_->databaseGet("FXSEXTEN", dialString, exten) > 0)
            copyField(rec.callee, sizeof rec.callee, exten);
    } else {
        copyField(rec.callee, sizeof rec.callee, dialString);
    }
    queue_.push(EV_CALL_DIAL, &rec, sizeof rec);
}

std::string EventParser::findChannel(std::string_view exten) const {
    std::lock_guard<std::mutex> lock(callMutex_);
    for (const LinkNode& n : calls_) {
        if (n.side1.callerId == exten) return n.side1.channel.substr(0, 127);
        if (n.side2.callerId == exten) return n.side2.channel.substr(0, 127);
    }
    return {};
}

std::size_t EventParser::bridgeCount() const {
    std::lock_guard<std::mutex> lock(bridgeMutex_);
    return bridges_.size();
}

std::size_t EventParser::callCount() const {
    std::lock_guard<std::mutex> lock(callMutex_);
    return calls_.size();
}

} // namespace callvex
