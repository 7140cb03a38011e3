// Turns what the switch sends on the main connection into events and keeps the
// picture of the calls in progress (bridge list and call list).
#pragma once

#include "AmiText.h"
#include "EventQueue.h"

#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace callvex {

// The lookups the parser needs from the switch while an event is parsed (the extension
// of an analogue line, the IAX peer check). The session answers them on temporary
// connections of its own; the parser itself does no I/O, so tests hand it a table.
// A lookup never holds up the parser: the record that needs it keeps its place in the
// queue (queueAfterLookup) while runLater runs the lookup elsewhere.
class PbxQueries {
public:
    virtual ~PbxQueries() = default;
    // Runs job once, later, on a thread of the session's (any order between jobs). The
    // default runs it at once, on the parser's thread.
    virtual void runLater(std::function<void()> job) { job(); }
    // IAX peer check of an extension: 1 with the peer's status text, 0 when the check
    // failed (also after a refused login), -1 when no connection could be made.
    virtual int iaxPeerStatus(const std::string& exten, std::string& status) = 0;
    // Database lookup: 1 with the value, 0 when nothing was found or no connection.
    virtual int databaseGet(const std::string& family, const std::string& key, std::string& value) = 0;
    // Reachability of a PJSIP endpoint (PJSIPShowEndpoint): 1 when one of its contacts is
    // reachable, 0 when none is or the check failed, -1 when no connection could be made.
    virtual int pjsipEndpointReachable(const std::string& endpoint) {
        (void)endpoint;
        return 0;
    }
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
    // The connection the bytes came from is gone: drops an unfinished message, forgets
    // the generation, and makes the next complete channel listing (the answer to the
    // CoreShowChannels sent after the reconnection) authoritative: every known call with
    // a channel missing from it is dropped, with a link-ended event for each.
    void reset();
    // A new session begins: as reset, and every known bridge and call is forgotten silently.
    void forgetAll();
    // The generation the switch's greeting named; Unknown leaves it to the first event
    // forms seen. Both generations' forms are accepted either way.
    void setGeneration(Generation generation);
    Generation generation() const { return generation_.load(); }
    // Handles one event block ("Event: " up to its empty line).
    void handleBlock(std::string_view block);
    // Receives every reply to an action ("Response: ..." message) in the order it came;
    // the session matches them to the actions it sent. Set before the first feed.
    void setReplySink(std::function<void(std::string_view reply)> sink) { replySink_ = std::move(sink); }
    // Sees every event block as it came, before it is handled. Set before the first feed.
    void setEventSink(std::function<void(std::string_view block)> sink) { eventSink_ = std::move(sink); }

    // The channel of the call in which exten is a party; empty when there is none.
    std::string findChannel(std::string_view exten) const;

    std::size_t bridgeCount() const;
    std::size_t callCount() const;
    std::size_t pendingBytes() const { return tail_.size(); }

    // Bounds that keep hostile input from growing memory or looping without end.
    static constexpr std::size_t kMaxPendingBytes = 1 << 20;
    static constexpr int kMaxLocalSteps = 64;

    // Bounds of the modern forms' bookkeeping (bridges by id, dial legs).
    static constexpr std::size_t kMaxTrackedBridges = 4096;
    static constexpr std::size_t kMaxDialLegs = 1024;
    static constexpr std::size_t kMaxListedChannels = 1 << 16;

private:
    void parseBuffer(std::string_view data);
    // Value of key as this switch writes it: the older generation is read by substring
    // as it always was, the newer one by line (its keys contain the older names).
    std::string_view value(std::string_view block, std::string_view key) const;
    void noteGeneration(Generation seen);

    void onExtensionStatus(std::string_view block);
    void onBridge(const ChannelSide& side1, const ChannelSide& side2);
    void onMusicOnHold(const std::string& channel, const std::string& uniqueId, bool start);
    void onParked(ChannelSide side);
    void onParkingEnded(std::string_view block);
    void onHangup(std::string_view block);
    void onCdr(std::string_view block);
    void onDial(const std::string& caller, const std::string& destination, const std::string& fullDialString);
    void onCoreShowChannel(std::string_view block);
    void onChannelListComplete();
    ChannelSide resolveLocal(ChannelSide side) const; // caller holds bridgeMutex_
    void queueLink(int kind, const std::string& number1, const std::string& number2);
    // Queues a record that a lookup on the switch completes: its place is held in the
    // queue (later events with a common tag wait behind it, the others pass), and
    // complete(record) runs through PbxQueries::runLater before the record is put in.
    // Another lookup kind needs only its own complete function.
    template <class Record, class Complete>
    void queueAfterLookup(int type, const Record& record, EventQueue::Tags tags, Complete complete) {
        const EventQueue::Ticket ticket = queue_.reserve(type, std::move(tags));
        std::function<void()> job = [this, ticket, rec = Record(record), complete]() mutable {
            complete(rec);
            queue_.fill(ticket, &rec, static_cast<int>(sizeof rec));
        };
        if (queries_)
            queries_->runLater(std::move(job));
        else
            job();
    }

    // The newer generation reports bridges by id, one channel at a time: two channels in
    // one bridge make a pair, ordered caller first.
    void onBridgeEnter(std::string_view block);
    void onBridgeLeave(std::string_view block);
    void onDialBegin(std::string_view block);
    // The linked ids, when the switch gave them, are those of a and b.
    void pairUp(const ChannelSide& a, const ChannelSide& b, const std::string& aLinkedId = {},
                const std::string& bLinkedId = {});
    void forgetChannel(const std::string& uniqueId);

    EventQueue& queue_;
    PbxQueries* queries_;
    std::function<void(std::string_view)> replySink_;
    std::function<void(std::string_view)> eventSink_;
    std::string tail_;
    std::atomic<Generation> generation_{Generation::Unknown};
    // Dispatch-thread state of the newer forms: channels per bridge id, who dialled whom
    // (unique ids), and the channel listing being read.
    std::map<std::string, std::vector<ChannelSide>> bridgeMembers_;
    std::deque<std::pair<std::string, std::string>> dialLegs_;
    std::map<std::string, std::vector<ChannelSide>> listedBridges_;
    std::map<std::string, std::string> listedLinkedIds_; // bridge id -> its first listed channel's
    std::set<std::string> listedUniqueIds_;
    bool listingDropsDeadCalls_ = false;
    mutable std::mutex bridgeMutex_;
    std::list<LinkNode> bridges_;
    mutable std::mutex callMutex_;
    std::list<LinkNode> calls_;
};

} // namespace callvex
