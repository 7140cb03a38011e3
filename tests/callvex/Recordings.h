// The recordings of real switches in fixtures/ami-traces-11 and -20 (README there): one file
// per flow and generation, holding every byte one AMI session received.
#pragma once

#include "AmiText.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace recordings {

inline std::string read(const std::string& generation, const std::string& flow) {
    const std::string path =
        std::string(ZV_FIXTURE_DIR) + "/ami-traces-" + generation + "/" + flow + "-" + generation + ".txt";
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Asterisk 22's phones and trunk are PJSIP endpoints: its texts with "PJSIP/" read as
// chan_sip's "SIP/", to compare with what 11 and 20 give for the same flow.
inline std::string asChanSip(std::string text) {
    for (std::size_t at; (at = text.find("PJSIP/")) != std::string::npos;)
        text.erase(at, 2);
    return text;
}

// The greeting line with its line end.
inline std::string greetingOf(const std::string& recording) {
    return recording.substr(0, recording.find('\n') + 1);
}

// The session behind the greeting, cut where the switch answered an action: the login
// reply first, then one piece per action in the order the recording session sent them, the
// logoff's goodbye last. A piece runs up to the next reply, so the events the switch sent
// in between travel behind the reply before them; greeting and pieces joined give the
// recording again.
inline std::vector<std::string> replies(const std::string& recording) {
    std::vector<std::string> pieces;
    const std::size_t first = recording.find('\n') + 1;
    std::size_t pieceStart = first;
    std::size_t pos = first;
    for (;;) {
        const std::size_t begin = callvex::skipLineEnds(recording, pos);
        if (begin >= recording.size()) break;
        const std::size_t end = callvex::messageEnd(recording, begin);
        if (end == std::string::npos) break;
        const bool reply = !callvex::startsWith(std::string_view(recording).substr(begin), "Event:");
        if (reply && begin > pieceStart && pos > first) {
            pieces.push_back(recording.substr(pieceStart, begin - pieceStart));
            pieceStart = begin;
        }
        pos = end;
    }
    pieces.push_back(recording.substr(pieceStart));
    return pieces;
}

} // namespace recordings
