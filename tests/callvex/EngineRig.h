// A library instance wired to a fake switch, with helpers to wait for its events.
#pragma once

#include "Engine.h"
#include "FakeAmiServer.h"
#include "trace.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace rig {

// Owned copy of one queued event, so a test can still inspect it after the queue's record has been
// released.
struct Event {
    int type = 0;
    std::string data;
    // A size mismatch only records a failure, and the copy is bounded by the smaller of the two
    // sizes. So a short payload leaves the rest of rec zeroed and a long one is cut.
    template <class T> T as() const {
        T rec{};
        EXPECT_EQ(data.size(), sizeof(T));
        std::memcpy(&rec, data.data(), std::min(sizeof(T), data.size()));
        return rec;
    }
};

// snprintf cuts each string to its field and terminates it, so an overlong host, user or secret is
// shortened to fit.
inline CallvexLoginInfo loginInfo(int port, const char* secret = "secret", const char* host = "127.0.0.1",
                                  const char* user = "admin") {
    CallvexLoginInfo info{};
    info.port = port;
    std::snprintf(info.host, sizeof info.host, "%s", host);
    std::snprintf(info.user, sizeof info.user, "%s", user);
    std::snprintf(info.secret, sizeof info.secret, "%s", secret);
    return info;
}

// Quick waits so that tests do not spend the switch's real pauses.
inline callvex::Timing fastTiming() {
    // Only these four waits are shortened, and every other Timing field keeps its default.
    callvex::Timing t;
    t.reconnectMs = 200;
    t.initWatchMs = 3000;
    t.listingPauseMs = 5;
    t.recordPauseMs = 5;
    return t;
}

class TraceFile {
public:
    // mkstemp replaces XXXXXX with a unique suffix and creates the file, so the path exists before
    // the library is pointed at it. Only the path is passed on, which is why the descriptor is
    // closed here.
    TraceFile() {
        char name[] = "/tmp/callvex_trace_XXXXXX";
        int fd = ::mkstemp(name);
        ::close(fd);
        path_ = name;
        callvex::setTracePath(path_.c_str());
    }
    // Tracing is cleared before the file is removed, so the library no longer holds this path once
    // it is gone.
    ~TraceFile() {
        callvex::setTracePath(nullptr);
        std::remove(path_.c_str());
    }
    // Reopens the file on every call, so it sees everything written so far. getline strips the
    // newline from each line.
    std::vector<std::string> lines() const {
        std::ifstream in(path_);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);)
            out.push_back(l);
        return out;
    }
    std::string text() const {
        std::ifstream in(path_);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

private:
    std::string path_;
};

// Takes every event already queued without waiting and copies each payload before releasing the
// record. A null payload becomes an empty string.
inline std::vector<Event> drain(callvex::EventQueue& q) {
    std::vector<Event> out;
    while (PbxEvent* e = q.take()) {
        out.push_back({e->type, e->data ? std::string(e->data, static_cast<std::size_t>(e->length)) : ""});
        callvex::EventQueue::releaseEvent(e);
    }
    return out;
}

// Takes events until one of the type arrives; the ones before it are appended to seen.
inline bool waitEvent(callvex::EventQueue& q, int type, Event* found = nullptr,
                      std::vector<Event>* seen = nullptr,
                      std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    // Polls, sleeping 1 ms after each empty take, until the deadline passes. Events of other types
    // are consumed and not put back, so a caller that needs them must pass seen.
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (PbxEvent* e = q.take()) {
            Event ev{e->type, std::string(e->data, static_cast<std::size_t>(e->length))};
            callvex::EventQueue::releaseEvent(e);
            if (ev.type == type) {
                if (found) *found = ev;
                return true;
            }
            if (seen) seen->push_back(ev);
            continue;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

inline std::string bridge(const std::string& ch1, const std::string& cid1, const std::string& u1,
                          const std::string& ch2, const std::string& cid2, const std::string& u2) {
    return "Event: Bridge\r\nPrivilege: call,all\r\nBridgestate: Link\r\nChannel1: " + ch1 +
           "\r\nChannel2: " + ch2 + "\r\nUniqueid1: " + u1 + "\r\nUniqueid2: " + u2 +
           "\r\nCallerID1: " + cid1 + "\r\nCallerID2: " + cid2 + "\r\n\r\n";
}

inline std::string extStatus(const std::string& exten, const std::string& hint, int status) {
    return "Event: ExtensionStatus\r\nPrivilege: call,all\r\nExten: " + exten +
           "\r\nContext: default\r\nHint: " + hint + "\r\nStatus: " + std::to_string(status) + "\r\n\r\n";
}

// Imitates one row of the switch's hint listing. The extension is right-aligned in 20 columns,
// context and device are left-aligned and cut at 20 characters, state is cut at 15, and the
// watcher count is always 0.
inline std::string hintLine(const std::string& exten, const std::string& device, const std::string& state) {
    char line[256];
    std::snprintf(line, sizeof line, "   %20s@%-20.20s: %-20.20s  State:%-15.15s Watchers %2d\n",
                  exten.c_str(), "default", device.c_str(), state.c_str(), 0);
    return line;
}

// The footer count is the number of rows given, so two rows give "- 2 hints registered".
inline std::string hintListing(const std::vector<std::string>& lines) {
    std::string out = "\n    -= Registered Asterisk Dial Plan Hints =-\n";
    for (const auto& l : lines)
        out += l;
    out += "----------------\n- " + std::to_string(lines.size()) + " hints registered\n";
    return out;
}

// The answer to PJSIPShowEndpoint for endpoint 801 with one contact per status given.
inline std::string pjsipEndpointListing(const std::vector<std::string>& contactStatuses,
                                        const std::string& endpoint = "801") {
    // Sends one endpoint block and one AOR block, then one ContactStatusDetail block per status,
    // then the list-complete block. ListItems in that last block stays 3 however many contacts
    // there are.
    std::string out =
        "Response: Success\r\nEventList: start\r\nMessage: Following are Events for each object "
        "associated with the Endpoint\r\n\r\n"
        "Event: EndpointDetail\r\nObjectType: endpoint\r\nObjectName: " +
        endpoint +
        "\r\nDeviceState: Unavailable\r\n\r\nEvent: AorDetail\r\nObjectType: aor\r\n"
        "ObjectName: " +
        endpoint + "\r\n\r\n";
    for (const std::string& status : contactStatuses)
        out += "Event: ContactStatusDetail\r\nAOR: " + endpoint + "\r\nURI: sip:" + endpoint +
               "@127.0.0.1:5062\r\nUserAgent: \r\nStatus: " + status +
               "\r\nRoundtripUsec: 0\r\nEndpointName: " + endpoint + "\r\n\r\n";
    return out + "Event: EndpointDetailComplete\r\nEventList: Complete\r\nListItems: 3\r\n\r\n";
}

// A started library instance on a fake switch.
struct Rig {
    fakeami::FakeAmiServer server;
    TraceFile trace;
    std::unique_ptr<callvex::Engine> engine;

    // Replaces any earlier engine, then logs in to the fake server's port with the default host,
    // user and secret. init's result is returned for the test to check.
    int start(callvex::Timing timing = fastTiming()) {
        engine = std::make_unique<callvex::Engine>(timing);
        CallvexLoginInfo info = loginInfo(server.port());
        return engine->init(&info);
    }
    // Reports the call 801 <-> 802 and waits until the library has linked it.
    void link801And802() {
        // ASSERT_* in a void helper returns only from the helper, so the calling test carries on
        // unless it checks for a fatal failure.
        ASSERT_TRUE(server.pushToMain(
            bridge("SIP/801-00000001", "801", "1700000000.1", "SIP/802-00000002", "802", "1700000000.2")));
        ASSERT_TRUE(waitEvent(engine->queue(), EV_CALL_LINK));
    }
    // The body stops the engine before any member is destroyed. Members then go in reverse order:
    // the engine, then the trace file, then the server.
    ~Rig() {
        if (engine) engine->stop();
    }
};

} // namespace rig
