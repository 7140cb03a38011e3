// Turns what the switch sends on the main connection into events and keeps the
// picture of the calls in progress (bridge list and call list).
#pragma once

#include "EventQueue.h"

#include <cstddef>
#include <list>
#include <mutex>
#include <string>
#include <string_view>

namespace callvex {

// Queries that need a temporary connection of their own while an event is parsed.
class PbxQueries {
public:
    virtual ~PbxQueries() = default;
    // IAX peer check of an extension: 1 with the peer's status text, 0 when the check
    // failed (also after a refused login), -1 when no connection could be made.
    virtual int iaxPeerStatus(const std::string& exten, std::string& status) = 0;
    // Database lookup: 1 with the value, 0 when nothing was found or no connection.
    virtual int databaseGet(const std::string& family, const std::string& key, std::string& value) = 0;
};

// One party of a bridge; texts are cut to 127, 127 and 31 characters.
struct ChannelSide {
    std::string channel;
    std::string callerId;
    std::string uniqueId;
    bool operator==(const ChannelSide&) const = default;
};

struct LinkNode {
    int state = 0; // call list: 1 linked, 2 held, 4 parked
    ChannelSide side1;
    ChannelSide side2;
};

class EventParser {
public:
    EventParser(EventQueue& queue, PbxQueries* queries);
    EventParser(const EventParser&) = delete;
    EventParser& operator=(const EventParser&) = delete;

    // Parses a chunk read from the main connection. A message cut off at the end of
    // the chunk is kept and completed by the next chunk; anything but event blocks
    // (replies to actions) is ignored.
    void feed(std::string_view chunk);
    // Drops an unfinished message (the connection it came from is gone).
    void reset();
    // Handles one event block ("Event: " up to its empty line).
    void handleBlock(std::string_view block);

    // The channel of the call in which exten is a party; empty when there is none.
    std::string findChannel(std::string_view exten) const;

    std::size_t bridgeCount() const;
    std::size_t callCount() const;
    std::size_t pendingBytes() const { return tail_.size(); }

    // Bounds that keep hostile input from growing memory or looping without end.
    static constexpr std::size_t kMaxPendingBytes = 1 << 20;
    static constexpr int kMaxLocalSteps = 64;

private:
    void parseBuffer(std::string_view data);
    void onExtensionStatus(std::string_view block);
    void onBridge(const ChannelSide& side1, const ChannelSide& side2);
    void onMusicOnHold(std::string_view block);
    void onParkedCall(std::string_view block);
    void onHangup(std::string_view block);
    void onCdr(std::string_view block);
    void onDial(std::string_view block);
    ChannelSide resolveLocal(ChannelSide side) const; // caller holds bridgeMutex_
    void queueLink(int kind, const std::string& number1, const std::string& number2);

    EventQueue& queue_;
    PbxQueries* queries_;
    std::string tail_;
    mutable std::mutex bridgeMutex_;
    std::list<LinkNode> bridges_;
    mutable std::mutex callMutex_;
    std::list<LinkNode> calls_;
};

} // namespace callvex
