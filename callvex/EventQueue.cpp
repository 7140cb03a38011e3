#include "EventQueue.h"

#include <cstdlib>
#include <cstring>

namespace callvex {

EventQueue::~EventQueue() {
    clear();
}

void EventQueue::push(int type, const void* payload, int length) {
    if (length < 0) length = 0;
    char* data = static_cast<char*>(std::calloc(static_cast<std::size_t>(length) + 1, 1));
    if (data && payload && length > 0) std::memcpy(data, payload, static_cast<std::size_t>(length));
    std::lock_guard<std::mutex> lock(pbxEventDataMutex_);
    entries_.push_back({type, data, length});
}

void EventQueue::pushText(int type, const char* text) {
    push(type, text, static_cast<int>(std::strlen(text)));
}

PbxEvent* EventQueue::take() {
    std::lock_guard<std::mutex> lock(pbxEventDataMutex_);
    if (entries_.empty()) return nullptr;
    auto* event = static_cast<PbxEvent*>(std::malloc(sizeof(PbxEvent)));
    if (!event) return nullptr;
    const Entry& head = entries_.front();
    event->type = head.type;
    event->data = head.data;
    event->length = head.length;
    entries_.pop_front();
    return event;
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
}

void EventQueue::releaseEvent(PbxEvent* event) {
    if (!event) return;
    std::free(event->data);
    std::free(event);
}

} // namespace callvex
