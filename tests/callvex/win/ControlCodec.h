// The control line protocol between the Windows test driver and the fake switch's host
// program: one request line, one answer line, words separated by one blank. Texts that
// may hold blanks, line ends or other bytes travel encoded: every byte outside '!'..'~',
// and the backslash itself, becomes "\xHH".
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace ctlcodec {

inline std::string encode(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        if (c > ' ' && c <= '~' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

// False when the text holds a broken escape.
inline bool decode(std::string_view text, std::string& out) {
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (i + 3 >= text.size()) return false;
        if (text[i + 1] != 'x') return false;
        int hi = digit(text[i + 2]), lo = digit(text[i + 3]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 3;
    }
    return true;
}

inline std::vector<std::string> words(std::string_view line) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos <= line.size()) {
        std::size_t end = line.find(' ', pos);
        if (end == std::string_view::npos) end = line.size();
        if (end > pos) out.emplace_back(line.substr(pos, end - pos));
        pos = end + 1;
    }
    return out;
}

} // namespace ctlcodec
