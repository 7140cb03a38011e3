// Helpers the event parser's files share: one side of a bridge read from an event, and
// the numbers a record is about.
#pragma once

#include "EventParser.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace callvex::eventparser {

inline ChannelSide makeSide(std::string_view channel, std::string_view callerId, std::string_view uniqueId) {
    return {std::string(channel.substr(0, 127)), std::string(callerId.substr(0, 127)),
            std::string(uniqueId.substr(0, 31))};
}

inline bool anyEmpty(const ChannelSide& s) {
    return s.channel.empty() || s.callerId.empty() || s.uniqueId.empty();
}

// Records are tagged with the numbers they are about, so that a record waiting for a
// lookup holds back only the later records of the same parties.
inline EventQueue::Tags numberTags(std::initializer_list<std::string_view> numbers) {
    EventQueue::Tags tags;
    for (std::string_view n : numbers)
        if (!n.empty()) tags.emplace_back(n);
    return tags;
}

} // namespace callvex::eventparser
