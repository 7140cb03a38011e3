/*
 * Keeps the client's pending events in one deque guarded by one mutex, and hands them out oldest
 * first through take, wait or takeInto. push copies each payload into a zero-terminated heap
 * buffer. reserve appends a held place that fill completes later, and firstDeliverable skips held
 * places and every later entry that shares a tag with one. After a change under the lock,
 * updateReadiness recomputes ready_, which drives both the wait predicate and the signal made by
 * handle; the condition variable is notified after the lock is released. A batch defers that
 * recomputation and wake-up until endBatch, or until every kAnnounceEvery pushes.
 */
#include "EventQueue.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace callvex {

EventQueue::~EventQueue() {
    clear();
    net::signalClose(signal_);
}

// calloc zeroes length + 1 bytes, so a returned buffer ends in a zero byte; a null payload or zero
// length gives only that byte, and a failed allocation returns null, which callers store as is.
char* EventQueue::copyPayload(const void* payload, int length) {
    char* data = static_cast<char*>(std::calloc(static_cast<std::size_t>(length) + 1, 1));
    if (data && payload && length > 0) std::memcpy(data, payload, static_cast<std::size_t>(length));
    return data;
}

void EventQueue::push(int type, const void* payload, int length, Tags tags) {
    // A negative length is treated as an empty payload.
    if (length < 0) length = 0;
    char* data = copyPayload(payload, length);
    {
        std::lock_guard<std::mutex> lock(pbxEventDataMutex_);
        entries_.push_back({type, data, length, std::move(tags), 0});
        // Inside a batch the push returns here without touching ready_ or the signal; the 256th
        // unannounced push falls through, resets the count and announces.
        if (batching_ && ++unannounced_ < kAnnounceEvery) return;
        unannounced_ = 0;
        updateReadiness();
    }
    deliverable_.notify_one();
}

void EventQueue::beginBatch() {
    std::lock_guard<std::mutex> lock(pbxEventDataMutex_);
    batching_ = true;
}

void EventQueue::endBatch() {
    {
        std::lock_guard<std::mutex> lock(pbxEventDataMutex_);
        batching_ = false;
        // Zero means nothing was pushed since the last announcement, so no wake-up is owed.
        if (unannounced_ == 0) return;
        unannounced_ = 0;
    }
    announce();
}

void EventQueue::announce() {
    {
        std::lock_guard<std::mutex> lock(pbxEventDataMutex_);
        updateReadiness();
    }
    deliverable_.notify_all();
}

void EventQueue::pushText(int type, const char* text) {
    push(type, text, static_cast<int>(std::strlen(text)));
}

// Tickets count from 1, so a held value of 0 marks a filled entry; readiness is unchanged because
// a place at the tail blocks nothing behind it.
EventQueue::Ticket EventQueue::reserve(int type, Tags tags) {
    std::lock_guard<std::mutex> lock(pbxEventDataMutex_);
    const Ticket ticket = nextTicket_++;
    entries_.push_back({type, nullptr, 0, std::move(tags), ticket});
    ++heldCount_;
    return ticket;
}

void EventQueue::fill(Ticket ticket, const void* payload, int length) {
    if (length < 0) length = 0;
    // The copy is made before the lock is taken, so the allocation does not hold up readers.
    char* data = copyPayload(payload, length);
    {
        std::lock_guard<std::mutex> lock(pbxEventDataMutex_);
        auto it =
            std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.held == ticket; });
        if (it == entries_.end()) { // cleared meanwhile
            std::free(data);
            return;
        }
        it->data = data;
        it->length = length;
        it->held = 0;
        --heldCount_;
        updateReadiness();
    }
    // A filled place can free several events that waited behind it.
    deliverable_.notify_all();
}

EventQueue::Entries::iterator EventQueue::firstDeliverable() {
    // With no held places, the front is deliverable, or end() when the deque is empty.
    if (heldCount_ == 0) return entries_.begin();
    // Tags of the held places and of the events held back behind them: a later event
    // with one of them must wait too, or it would overtake a record of its own call.
    std::vector<std::string_view> blocked;
    auto isBlocked = [&](const Entry& e) {
        for (const std::string& t : e.tags)
            if (std::find(blocked.begin(), blocked.end(), t) != blocked.end()) return true;
        return false;
    };
    // Example: [A held, tag x], [B, tag x], [C, tag y]: A adds x, B is blocked by x, and C is
    // returned. The views stay valid because nothing is erased during the scan.
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->held == 0 && !isBlocked(*it)) return it;
        blocked.insert(blocked.end(), it->tags.begin(), it->tags.end());
    }
    return entries_.end();
}

void EventQueue::updateReadiness() {
    const bool ready = firstDeliverable() != entries_.end();
    // The signal is touched only when readiness changes, as signalSet expects.
    if (ready == ready_) return;
    ready_ = ready;
    if (signalMade_) net::signalSet(signal_, ready);
}

PbxEvent* EventQueue::takeLocked() {
    auto it = firstDeliverable();
    if (it == entries_.end()) return nullptr;
    // A failed allocation returns before the erase, so the event stays queued.
    auto* event = static_cast<PbxEvent*>(std::malloc(sizeof(PbxEvent)));
    if (!event) return nullptr;
    event->type = it->type;
    event->data = it->data;
    event->length = it->length;
    // data is not freed: the buffer now belongs to the PbxEvent until releaseEvent.
    entries_.erase(it);
    updateReadiness();
    return event;
}

PbxEvent* EventQueue::take() {
    std::lock_guard<std::mutex> lock(pbxEventDataMutex_);
    return takeLocked();
}

PbxEvent* EventQueue::wait(int timeoutMs) {
    std::unique_lock<std::mutex> lock(pbxEventDataMutex_);
    if (timeoutMs < 0)
        deliverable_.wait(lock, [this] { return ready_ || closed_; });
    else if (!deliverable_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return ready_ || closed_; }))
        return nullptr;
    // After close, every waiter returns null even when woken.
    if (closed_) return nullptr;
    PbxEvent* event = takeLocked();
    // Another waiter may take what is left.
    if (event && ready_) deliverable_.notify_one();
    return event;
}

std::size_t EventQueue::entrySize(int length) {
    const std::size_t bytes = sizeof(CallvexEventEntry) + static_cast<std::size_t>(length) + 1;
    // Rounds up to a multiple of 8: a 21-byte need becomes 28 & ~7 = 24.
    return (bytes + 7) & ~static_cast<std::size_t>(7);
}

int EventQueue::takeInto(char* buffer, std::size_t capacity, std::size_t* used) {
    std::lock_guard<std::mutex> lock(pbxEventDataMutex_);
    std::size_t at = 0;
    int taken = 0;
    // firstDeliverable is called again after each erase because a deque erase invalidates the
    // iterator.
    for (auto it = firstDeliverable(); it != entries_.end(); it = firstDeliverable()) {
        const int length = it->data ? it->length : 0;
        const std::size_t size = entrySize(length);
        // at grows only by sizes that fit, so capacity - at cannot wrap.
        if (size > capacity - at) {
            if (taken == 0) at = size;
            break;
        }
        CallvexEventEntry head{it->type, length};
        std::memcpy(buffer + at, &head, sizeof head);
        char* data = buffer + at + sizeof head;
        if (length > 0) std::memcpy(data, it->data, static_cast<std::size_t>(length));
        // Zeroes the terminating byte and the padding up to the 8-byte boundary.
        std::memset(data + length, 0, size - sizeof head - static_cast<std::size_t>(length));
        std::free(it->data);
        entries_.erase(it);
        at += size;
        ++taken;
    }
    if (taken > 0) updateReadiness();
    *used = at;
    return taken;
}

net::Signal EventQueue::handle() {
    std::lock_guard<std::mutex> lock(pbxEventDataMutex_);
    if (!signalMade_) {
        signal_ = net::signalCreate();
        // A failed create leaves signalMade_ false, so the next call tries again.
        signalMade_ = signal_ != net::kNoSignal;
        // updateReadiness sets the signal only on a change, so an event already deliverable when
        // the signal is made must be set here.
        if (signalMade_ && ready_) net::signalSet(signal_, true);
    }
    return signal_;
}

std::size_t EventQueue::size() const {
    std::lock_guard<std::mutex> lock(pbxEventDataMutex_);
    return entries_.size();
}

void EventQueue::clear() {
    std::lock_guard<std::mutex> lock(pbxEventDataMutex_);
    for (Entry& e : entries_)
        std::free(e.data);
    entries_.clear();
    // Held places go too; a later fill with their ticket frees its copy.
    heldCount_ = 0;
    updateReadiness();
}

void EventQueue::close() {
    clear();
    {
        std::lock_guard<std::mutex> lock(pbxEventDataMutex_);
        // Set under the lock that the wait predicate reads, so no waiter misses it.
        closed_ = true;
    }
    deliverable_.notify_all();
}

void EventQueue::releaseEvent(PbxEvent* event) {
    if (!event) return;
    std::free(event->data);
    std::free(event);
}

} // namespace callvex
