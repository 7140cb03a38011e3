// Arbitrary console replies: framing, console text and the hint-line parser.
#include "AmiText.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    std::size_t pos = callvex::skipLineEnds(in, 0);
    while (pos < in.size()) {
        std::size_t end = callvex::messageEnd(in, pos);
        // A message end that is missing or not past pos would leave pos unchanged and loop
        // forever, so the walk stops there.
        if (end == std::string_view::npos || end <= pos) break;
        std::string text;
        callvex::consoleText(in.substr(pos, end - pos), text);
        pos = callvex::skipLineEnds(in, end);
    }
    // The callback's answer depends on the extension's length, so both of its answers occur.
    callvex::parseHintLines(in, [](const callvex::HintLine& l) { return l.exten.size() <= 15; });
    return 0;
}
