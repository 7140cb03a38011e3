// The queue of events waiting for the client (lock "PbxEventDataMutexInit"), with the
// ways to wait for it: a blocking take and a readiness handle for the client's own loop.
#pragma once

#include "Socket.h"
#include "callvex.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace callvex {

class EventQueue {
public:
    // What an event is about (extension and caller numbers). A held place (reserve)
    // holds back every later event that shares a tag with it, so the records of one call
    // or one extension keep their order; events without a common tag pass it.
    using Tags = std::vector<std::string>;
    using Ticket = std::uint64_t;

    EventQueue() = default;
    EventQueue(const EventQueue&) = delete;
    EventQueue& operator=(const EventQueue&) = delete;
    ~EventQueue();

    // Appends a copy of the payload (length bytes plus one zero byte). When the
    // buffer cannot be allocated the event is queued with a null data pointer.
    void push(int type, const void* payload, int length, Tags tags = {});
    void pushText(int type, const char* text);

    // Holds a place at the tail for an event whose payload a lookup still has to
    // complete; fill() puts the payload in. Nothing is delivered from a held place
    // before it is filled.
    Ticket reserve(int type, Tags tags);
    void fill(Ticket ticket, const void* payload, int length);

    // Moves the oldest deliverable event into a new PbxEvent owned by the caller (free
    // with releaseEvent). Null when none is deliverable or the record cannot be allocated
    // (the event then stays queued).
    PbxEvent* take();
    // As take(), waiting up to timeoutMs (negative: without limit) for an event.
    PbxEvent* wait(int timeoutMs);
    // Moves the deliverable events, oldest first, into buffer while they fit, each as a
    // CallvexEventEntry, its data and a zero byte, padded to a multiple of 8 bytes. Returns
    // how many were moved; *used is the bytes written or, when the oldest did not fit, the
    // bytes it needs (0 when none is deliverable).
    int takeInto(char* buffer, std::size_t capacity, std::size_t* used);
    static std::size_t entrySize(int length);

    // While a batch is open, pushes wake no waiter and leave the handle as it is; closing it
    // wakes them once for all it queued (and every kAnnounceEvery pushes before that), so a
    // burst read in one go costs the client one wake-up, not one per event.
    void beginBatch();
    void endBatch();
    static constexpr int kAnnounceEvery = 256;
    class Batch {
    public:
        explicit Batch(EventQueue& queue) : queue_(queue) { queue_.beginBatch(); }
        ~Batch() { queue_.endBatch(); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        EventQueue& queue_;
    };
    // A signal that is set exactly while an event is deliverable (made on first use and
    // kept for the life of the queue); net::kNoSignal when the platform gave none.
    net::Signal handle();

    std::size_t size() const; // held places included
    void clear();
    // The session is closed: empties the queue, and every waiter returns null, now and later.
    void close();

    static void releaseEvent(PbxEvent* event);

private:
    struct Entry {
        int type;
        char* data;
        int length;
        Tags tags;
        Ticket held; // 0 once the payload is there
    };
    using Entries = std::deque<Entry>;
    static char* copyPayload(const void* payload, int length);
    Entries::iterator firstDeliverable();
    PbxEvent* takeLocked();
    void updateReadiness(); // caller holds the lock
    void announce();        // caller does not hold the lock

    mutable std::mutex pbxEventDataMutex_;
    std::condition_variable deliverable_;
    Entries entries_;
    std::size_t heldCount_ = 0;
    Ticket nextTicket_ = 1;
    net::Signal signal_ = net::kNoSignal;
    bool signalMade_ = false;
    bool closed_ = false;
    bool ready_ = false; // an event is deliverable (and the signal is set)
    bool batching_ = false;
    int unannounced_ = 0; // pushes of the open batch not announced yet
};

} // namespace callvex
