// Arbitrary bytes from the switch on the main connection, cut into two chunks; the second
// byte picks the generation, and the second chunk may come after a lost connection (so the
// channel listing that follows a reconnection is fuzzed too).
#include "EventParser.h"

#include <cstdint>
#include <string_view>

namespace {
struct Queries : callvex::PbxQueries {
    int iaxPeerStatus(const std::string&, std::string& status) override {
        status = " OK";
        return 1;
    }
    int databaseGet(const std::string&, const std::string&, std::string& value) override {
        value = "803";
        return 1;
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Queries queries;
    callvex::EventQueue queue;
    callvex::EventParser parser(queue, &queries);
    std::string_view in(reinterpret_cast<const char*>(data), size);
    std::size_t cut = size ? data[0] % (size + 1) : 0;
    const std::uint8_t mode = size > 1 ? data[1] : 0;
    parser.setGeneration(static_cast<callvex::Generation>(mode % 3));
    parser.feed(in.substr(0, cut));
    if (mode & 4) parser.reset();
    parser.feed(in.substr(cut));
    parser.findChannel("801");
    while (PbxEvent* e = queue.take())
        callvex::EventQueue::releaseEvent(e);
    return 0;
}
