// The bridge list and the call list: what the events of bridges, holds, parking, hang-ups
// and the channel listing make of the calls in progress.
#include "EventParser.h"

#include "AmiText.h"
#include "EventParserHelpers.h"

#include <algorithm>
#include <string_view>

namespace callvex {

using namespace eventparser;

namespace {

bool sharesUniqueId(const LinkNode& node, const std::string& uniqueId) {
    return node.side1.uniqueId == uniqueId || node.side2.uniqueId == uniqueId;
}

// A unique id is "<seconds>.<sequence>" (maybe behind a system name and "-"); the sequence
// starts again at 0 when the switch restarts and grows in digits, so text order is not age
// order (".11" < ".9"). Compared as two numbers; text order only when an id is not of that form
// or both are equal as numbers, so the order stays total.
bool splitUniqueId(std::string_view id, unsigned long long& seconds, unsigned long long& sequence) {
    if (std::size_t dash = id.rfind('-'); dash != std::string_view::npos) id.remove_prefix(dash + 1);
    const std::size_t dot = id.find('.');
    if (dot == std::string_view::npos) return false;
    auto number = [](std::string_view digits, unsigned long long& out) {
        if (digits.empty() || digits.size() > 19) return false;
        out = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return false;
            out = out * 10 + static_cast<unsigned>(c - '0');
        }
        return true;
    };
    return number(id.substr(0, dot), seconds) && number(id.substr(dot + 1), sequence);
}

bool olderUniqueId(const std::string& a, const std::string& b) {
    unsigned long long aSeconds = 0, aSequence = 0, bSeconds = 0, bSequence = 0;
    if (splitUniqueId(a, aSeconds, aSequence) && splitUniqueId(b, bSeconds, bSequence) &&
        (aSeconds != bSeconds || aSequence != bSequence))
        return aSeconds != bSeconds ? aSeconds < bSeconds : aSequence < bSequence;
    return a < b;
}

} // namespace

void EventParser::queueLink(int kind, const std::string& number1, const std::string& number2) {
    CallLinkRecord rec{};
    rec.kind = kind;
    copyField(rec.number1, sizeof rec.number1, number1);
    copyField(rec.number2, sizeof rec.number2, number2);
    queue_.push(EV_CALL_LINK, &rec, sizeof rec, numberTags({number1, number2}));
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

void EventParser::onMusicOnHold(const std::string& channel, const std::string& uniqueId, bool start) {
    if (channel.empty() || uniqueId.empty()) return;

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

void EventParser::onParked(ChannelSide side) {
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
    ChannelSide side = makeSide(value(block, "Channel: "), value(block, "CallerIDNum: ").substr(0, 31),
                                value(block, "Uniqueid: ").substr(0, 31));
    forgetChannel(side.uniqueId);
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

void EventParser::onParkingEnded(std::string_view block) {
    ChannelSide side = makeSide(lineValue(block, "ParkeeChannel: "), lineValue(block, "ParkeeCallerIDNum: "),
                                lineValue(block, "ParkeeUniqueid: "));
    if (side.uniqueId.empty()) return;
    {
        std::lock_guard<std::mutex> lock(bridgeMutex_);
        side = resolveLocal(side);
    }
    std::lock_guard<std::mutex> lock(callMutex_);
    for (auto it = calls_.begin(); it != calls_.end();) {
        if (it->state == 4 && it->side1.uniqueId == side.uniqueId) {
            queueLink(CALLVEX_LINK_PARK_ENDED, it->side1.callerId, "");
            it = calls_.erase(it);
        } else {
            ++it;
        }
    }
}

void EventParser::pairUp(const ChannelSide& a, const ChannelSide& b, const std::string& aLinkedId,
                         const std::string& bLinkedId) {
    // Caller first: the channel that dialled the other; without a dial seen (calls up
    // before the session), the one the call's linked id names (the caller's linked id is
    // its own unique id, the callee's the caller's), else the older unique id.
    const bool aNamed = !a.uniqueId.empty() && (aLinkedId == a.uniqueId || bLinkedId == a.uniqueId);
    const bool bNamed = !b.uniqueId.empty() && (bLinkedId == b.uniqueId || aLinkedId == b.uniqueId);
    bool aFirst = aNamed != bNamed ? aNamed : olderUniqueId(a.uniqueId, b.uniqueId);
    for (const auto& [from, to] : dialLegs_) {
        if (from == a.uniqueId && to == b.uniqueId) aFirst = true;
        if (from == b.uniqueId && to == a.uniqueId) aFirst = false;
    }
    const ChannelSide& first = aFirst ? a : b;
    const ChannelSide& second = aFirst ? b : a;
    {
        // A pair already known the other way round (from the listing, then from the
        // bridge) is the same pair.
        std::lock_guard<std::mutex> lock(bridgeMutex_);
        for (const LinkNode& n : bridges_)
            if (n.side1 == second && n.side2 == first) return;
    }
    onBridge(first, second);
}

void EventParser::onBridgeEnter(std::string_view block) {
    // A conference room is a bridge of its own kind (mixing, made by the conference
    // application): its members are not linked to one another, however many there are.
    if (lineValue(block, "BridgeCreator: ") == "ConfBridge" || lineValue(block, "BridgeTechnology: ") == "softmix")
        return;
    const std::string bridgeId(lineValue(block, "BridgeUniqueid: ").substr(0, 127));
    const ChannelSide side = makeSide(lineValue(block, "Channel: "), lineValue(block, "CallerIDNum: "),
                                      lineValue(block, "Uniqueid: "));
    if (bridgeId.empty() || anyEmpty(side)) return;
    auto it = bridgeMembers_.find(bridgeId);
    if (it == bridgeMembers_.end()) {
        if (bridgeMembers_.size() >= kMaxTrackedBridges) bridgeMembers_.erase(bridgeMembers_.begin());
        it = bridgeMembers_.emplace(bridgeId, std::vector<ChannelSide>{}).first;
    }
    std::vector<ChannelSide>& members = it->second;
    for (const ChannelSide& m : members)
        if (m.uniqueId == side.uniqueId) return;
    members.push_back(side);
    // Two parties make a call; a third (a conference) links nobody new.
    if (members.size() == 2) pairUp(members[0], members[1]);
}

void EventParser::onBridgeLeave(std::string_view block) {
    // The call itself ends with a hang-up, as on the older generation; a channel moved
    // on (a redirect) keeps its unique id and links again in its new bridge.
    auto it = bridgeMembers_.find(std::string(lineValue(block, "BridgeUniqueid: ").substr(0, 127)));
    if (it == bridgeMembers_.end()) return;
    const std::string_view uniqueId = lineValue(block, "Uniqueid: ").substr(0, 31);
    std::erase_if(it->second, [&](const ChannelSide& m) { return m.uniqueId == uniqueId; });
    if (it->second.empty()) bridgeMembers_.erase(it);
}

void EventParser::forgetChannel(const std::string& uniqueId) {
    if (uniqueId.empty()) return;
    std::erase_if(dialLegs_,
                  [&](const auto& leg) { return leg.first == uniqueId || leg.second == uniqueId; });
    for (auto it = bridgeMembers_.begin(); it != bridgeMembers_.end();) {
        std::erase_if(it->second, [&](const ChannelSide& m) { return m.uniqueId == uniqueId; });
        it = it->second.empty() ? bridgeMembers_.erase(it) : std::next(it);
    }
}

void EventParser::onCoreShowChannel(std::string_view block) {
    if (!hasLine(block, "BridgeId: ") &&
        (generation_.load() != Generation::Modern || contains(block, "BridgedChannel: "))) {
        ChannelSide own = makeSide(findValue(block, "Channel: "), findValue(block, "CallerIDnum: "),
                                   findValue(block, "UniqueID: "));
        ChannelSide bridged =
            makeSide(findValue(block, "BridgedChannel: "), findValue(block, "BridgedCallerIDnum: "),
                     findValue(block, "BridgedUniqueID: "));
        if (listedUniqueIds_.size() < kMaxListedChannels) {
            if (!own.uniqueId.empty()) listedUniqueIds_.insert(own.uniqueId);
            if (!bridged.uniqueId.empty()) listedUniqueIds_.insert(bridged.uniqueId);
        }
        // A pair reported from both of its channels is recorded once, the older channel first.
        if (olderUniqueId(own.uniqueId, bridged.uniqueId))
            onBridge(own, bridged);
        else
            onBridge(bridged, own);
        return;
    }
    // The newer listing names each channel's bridge; two channels of one bridge are a pair.
    const ChannelSide side = makeSide(lineValue(block, "Channel: "), lineValue(block, "CallerIDNum: "),
                                      lineValue(block, "Uniqueid: "));
    if (!side.uniqueId.empty() && listedUniqueIds_.size() < kMaxListedChannels)
        listedUniqueIds_.insert(side.uniqueId);
    const std::string bridgeId(lineValue(block, "BridgeId: ").substr(0, 127));
    if (bridgeId.empty() || anyEmpty(side)) return;
    if (lineValue(block, "Application: ") == "ConfBridge") return; // a room, as in onBridgeEnter
    if (listedBridges_.size() >= kMaxTrackedBridges) return;
    std::vector<ChannelSide>& listed = listedBridges_[bridgeId];
    for (const ChannelSide& m : listed)
        if (m.uniqueId == side.uniqueId) return;
    listed.push_back(side);
    const std::string linkedId(lineValue(block, "Linkedid: ").substr(0, 31));
    if (listed.size() == 1) listedLinkedIds_[bridgeId] = linkedId;
    std::vector<ChannelSide>& members = bridgeMembers_[bridgeId];
    if (std::none_of(members.begin(), members.end(),
                     [&](const ChannelSide& m) { return m.uniqueId == side.uniqueId; }))
        members.push_back(side);
    if (listed.size() == 2) pairUp(listed[0], listed[1], listedLinkedIds_[bridgeId], linkedId);
}

void EventParser::onChannelListComplete() {
    if (listingDropsDeadCalls_) {
        // The first listing after a reconnection: calls that ended while the session was
        // away are dropped, so the client's picture and the commands match the switch.
        listingDropsDeadCalls_ = false;
        auto gone = [&](const ChannelSide& s) {
            return !s.uniqueId.empty() && !listedUniqueIds_.count(s.uniqueId);
        };
        {
            std::lock_guard<std::mutex> lock(bridgeMutex_);
            bridges_.remove_if([&](const LinkNode& n) { return gone(n.side1) || gone(n.side2); });
        }
        std::erase_if(dialLegs_, [&](const auto& leg) {
            return !listedUniqueIds_.count(leg.first) || !listedUniqueIds_.count(leg.second);
        });
        for (auto it = bridgeMembers_.begin(); it != bridgeMembers_.end();) {
            std::erase_if(it->second, gone);
            it = it->second.empty() ? bridgeMembers_.erase(it) : std::next(it);
        }
        std::lock_guard<std::mutex> lock(callMutex_);
        for (auto it = calls_.begin(); it != calls_.end();) {
            if (gone(it->side1) || gone(it->side2)) {
                queueLink(CALLVEX_LINK_ENDED, it->side1.callerId, it->side2.callerId);
                it = calls_.erase(it);
            } else {
                ++it;
            }
        }
    }
    listedUniqueIds_.clear();
    listedBridges_.clear();
    listedLinkedIds_.clear();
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
