// The queue of events waiting for the client (lock "PbxEventDataMutexInit").
#pragma once

#include "callvex.h"

#include <cstddef>
#include <deque>
#include <mutex>

namespace callvex {

class EventQueue {
public:
    EventQueue() = default;
    EventQueue(const EventQueue&) = delete;
    EventQueue& operator=(const EventQueue&) = delete;
    ~EventQueue();

    // Appends a copy of the payload (length bytes plus one zero byte). When the
    // buffer cannot be allocated the event is queued with a null data pointer.
    void push(int type, const void* payload, int length);
    void pushText(int type, const char* text);

    // Moves the oldest event into a new PbxEvent owned by the caller (free with
    // releaseEvent). Null when the queue is empty or the record cannot be allocated
    // (the event then stays queued).
    PbxEvent* take();

    std::size_t size() const;
    void clear();

    static void releaseEvent(PbxEvent* event);

private:
    struct Entry {
        int type;
        char* data;
        int length;
    };
    mutable std::mutex pbxEventDataMutex_;
    std::deque<Entry> entries_;
};

} // namespace callvex
